/*
 * Splits input into tokens and gives parsers the helpers to consume them. Bytes come through Read
 * into a fixed window, and NextToken leaves the token kind and its value in members that Accept,
 * Expect and the Read functions then test and step past. A refill moves the window's content, so
 * positions are kept relative to the token start or to the cursor. Errors are counted and reported
 * while parsing goes on, and a helper that finds the wrong token leaves it in place.
 */
#include "app/doc/tokenizer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Class table: the low three bits give the class, bit 3 says the byte may
// continue a word that starts with a letter or '_'.
constexpr std::uint8_t kWhite = 0;
constexpr std::uint8_t kLineEnd = 1;
constexpr std::uint8_t kSingle = 2;
constexpr std::uint8_t kLetter = 3;
constexpr std::uint8_t kContinuesWord = 8;

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // The default covers punctuation and all bytes from 128 up, so outside strings and
        // comments each of those is scanned as a single character.
        std::uint8_t e = kSingle;
        if (b <= 32) e = kWhite;
        // Has to come after the white-space test, which also matches 10 and 13; otherwise line
        // ends would be skipped as blanks and not counted.
        if (b == 10 || b == 13) e = kLineEnd;
        // 26 & 7 is 2, a single character, and bit 3 is set as well. So a digit does not start a
        // word but may continue one: "a1" is one identifier.
        if (b >= '0' && b <= '9') e = 26;
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) e = 11;
        if (b == '_') e = 27;
        t[b] = e;
    }
    return t;
}
constexpr auto kClasses = MakeClasses();

std::uint8_t Entry(char c) {
    // Plain char may be signed; without the cast a byte from 128 up would give an index outside
    // the table.
    return kClasses[static_cast<std::uint8_t>(c)];
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Value of a digit of any base up to 36; 99 for everything else.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is above every base, so the test d < base fails for '_' and other non-digits without a
    // separate check.
    return 99;
}

int HexValue(char c) {
    const int v = DigitValue(c);
    return v < 16 ? v : -1;
}

// One more than the largest positive value, because the sign is a separate token: for -2147483648
// the scanner sees 2147483648, which must not yet count as too large.
constexpr std::int64_t kInt32Limit = std::int64_t{1} << 31;  // |INT32_MIN|
// Decimal magnitudes saturate here: far above every 32-bit value, far below
// the 64-bit limit, so the accumulation can never overflow.
constexpr std::int64_t kMagnitudeCap = std::int64_t{1} << 52;

std::int32_t ClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

c_Lexic::c_Lexic() = default;

std::string c_Lexic::ErrorText(int number) {
    switch (number) {
        case ERR_EXPECTING_DIGITS:
            return "expecting digits";
        case ERR_GARBAGE_IN_DIGITS:
            return "extra garbadge on line (collecting digits)";
        case ERR_STRING_TOO_LARGE:
            return "string too large";
        case ERR_STRING_EXCEEDS_LINES:
            return "string exceeds lines";
        case ERR_SYMBOL_EXPECTED:
            return "some symbol expected";
        case ERR_DESCRIPTION:
            return "error in description";
        case ERR_ALREADY_DEFINED:
            return "this value is already defined";
        case ERR_EXPECTING_T_OR_F:
            return "expecting T or F";
        case ERR_EMPTY_STRING:
            return "expecting non empty string";
        case ERR_CHARACTER_CONST:
            return "expecting character const";
        case ERR_INTEGER_TOO_LARGE:
            return "integer constant too large";
        case ERR_EOF_EXPECTED:
            return "extra garbage (EOF expected)";
        case ERR_UNIMPLEMENTED:
            return "unimplemented";
        default:
            return {};
    }
}

std::string c_Lexic::TokenName(int token) {
    switch (token) {
        case SY_IDENT:
            return "identifier";
        case SY_STRING:
            return "string constant";
        case SY_INTEGER:
            return "integer constant";
        case SY_REAL:
            return "real constant";
        case SY_LPAREN:
            return "'('";
        case SY_RPAREN:
            return "')'";
        case SY_LBRACE:
            return "'{'";
        case SY_RBRACE:
            return "'}'";
        case SY_LBRACKET:
            return "'['";
        case SY_RBRACKET:
            return "']'";
        case SY_COMMA:
            return "','";
        case SY_SEMICOLON:
            return "';'";
        case SY_EQUAL:
            return "'='";
        case SY_PLUS:
            return "'+'";
        case SY_MINUS:
            return "'-'";
        case SY_COLON:
            return "':'";
        case SY_PERIOD:
            return "'.'";
        case SY_EOF:
            return "EOF";
        default:
            return "(??? sy = " + std::to_string(token) + ")";
    }
}

// m_lineCount holds the line ends already passed, so the current line is one more. The count rises
// whatever ReportError does with the message.
void c_Lexic::Error(int number) {
    ReportError(number, m_lineCount + 1, ErrorText(number));
    ++m_errorCount;
}

// Adds the token kind to a base number, which gives each expected token its own error number. The
// current token is not consumed.
void c_Lexic::ExpectError(int token) {
    ReportError(ERR_EXPECTING_BASE + token, m_lineCount + 1, "Expecting " + TokenName(token));
    ++m_errorCount;
}

void c_Lexic::ReportError(int, int, const std::string&) {}

// Moves the bytes from the token start to the front and reads more behind them. With token start
// 90, cursor 95 and end 100, the token start becomes 0, the cursor 5, the end 10, and the window
// offset grows by 90. Bytes before the token start are lost, and any index a caller has saved is
// stale afterwards.
bool c_Lexic::FillWindow() {
    if (m_endOfInput) return false;
    if (m_tokenStart > 0) {
        const std::size_t start = std::min(m_tokenStart, m_windowEnd);
        std::memmove(m_window, m_window + start, m_windowEnd - start);
        m_windowEnd -= start;
        m_cursor = m_cursor > start ? m_cursor - start : 0;
        m_windowOffset += start;
        m_tokenStart = 0;
    }
    // A token that fills the whole window leaves no room. This is not the end of the input, so
    // m_endOfInput stays clear and a later call with a later token start can read on.
    if (m_windowEnd >= static_cast<std::size_t>(kWindowSize)) return false;
    const int wanted = kWindowSize - static_cast<int>(m_windowEnd);
    const int got = Read(m_window + m_windowEnd, wanted);
    if (got > 0) {
        m_windowEnd += static_cast<std::size_t>(std::min(got, wanted));
        return true;
    }
    // Once Read has given nothing, it is not asked again.
    m_endOfInput = true;
    return false;
}

// Gives up everything before the cursor, which lets comments, strings and hex blocks be longer
// than the window. What is still needed has to be copied out first.
bool c_Lexic::FillFromCursor() {
    m_tokenStart = m_cursor;
    return FillWindow();
}

// Makes the byte at this distance from the token start available. The distance stays valid when a
// refill moves the window. It loops because one Read may deliver fewer bytes than are needed.
bool c_Lexic::HaveAt(std::size_t offset) {
    while (m_tokenStart + offset >= m_windowEnd) {
        if (!FillWindow()) return false;
    }
    return true;
}

// Scans only what the window holds. The second result says that the scan reached the window's end,
// so the word may go on in bytes not read yet; NextToken then refills and scans again.
c_Lexic::Scan c_Lexic::ScanWord() {
    while (m_cursor < m_windowEnd && (Entry(m_window[m_cursor]) & 7) == kWhite) ++m_cursor;
    m_tokenStart = m_cursor;
    if (m_cursor >= m_windowEnd) return {kWhite, true};
    const int cls = Entry(m_window[m_cursor]) & 7;
    ++m_cursor;
    if (cls == kLetter) {
        while (m_cursor < m_windowEnd && (Entry(m_window[m_cursor]) & kContinuesWord)) ++m_cursor;
    }
    m_lastClass = static_cast<std::uint8_t>(cls);
    return {cls, m_cursor >= m_windowEnd};
}

int c_Lexic::NextToken() {
    for (;;) {
        m_token = SY_NONE;
        Scan scan = ScanWord();
        // A word cut by the window's end, such as "con" of "contour", is scanned again from its
        // start after each refill, until it ends inside the window or no more bytes can be had.
        while (scan.touchesEnd) {
            if (!FillWindow()) break;
            m_cursor = m_tokenStart;
            scan = ScanWord();
        }
        // With white space only and no refill possible, the input is finished. Both positions are
        // set to the window's end, so further calls give SY_EOF again.
        if (scan.touchesEnd && scan.cls == kWhite) {
            m_tokenStart = m_cursor = m_windowEnd;
            m_tokenOffset = m_windowOffset + m_windowEnd;
            return m_token = SY_EOF;
        }
        // The token's place in the whole input: the bytes already moved out of the window plus its
        // position in it.
        m_tokenOffset = m_windowOffset + m_tokenStart;
        const char first = m_window[m_tokenStart];

        if (scan.cls == kLineEnd) {
            // A CR at the window's end has already caused a refill above, so an LF following it is
            // visible here and the pair counts as one line.
            if (first == '\r' && m_cursor < m_windowEnd && m_window[m_cursor] == '\n') ++m_cursor;
            ++m_lineCount;
            continue;
        }
        if (scan.cls == kLetter) {
            // Longer words are cut to kMaxIdentifier, but the cursor stands behind the whole word,
            // so the rest does not appear as a token of its own.
            const std::size_t length = std::min(m_cursor - m_tokenStart, kMaxIdentifier);
            m_textValue.assign(m_window + m_tokenStart, length);
            return m_token = SY_IDENT;
        }
        switch (first) {
            case '"':
            case '\'':
                ReadString(first);
                return m_token;
            case '(':
                return m_token = SY_LPAREN;
            case ')':
                return m_token = SY_RPAREN;
            case '{':
                return m_token = SY_LBRACE;
            case '}':
                return m_token = SY_RBRACE;
            case '[':
                return m_token = SY_LBRACKET;
            case ']':
                return m_token = SY_RBRACKET;
            case ',':
                return m_token = SY_COMMA;
            case ';':
                return m_token = SY_SEMICOLON;
            case '=':
                return m_token = SY_EQUAL;
            case '+':
                return m_token = SY_PLUS;
            case '-':
                return m_token = SY_MINUS;
            case ':':
                return m_token = SY_COLON;
            case '.':
                return m_token = SY_PERIOD;
            case '/':
                if (m_cursor < m_windowEnd && m_window[m_cursor] == '/') {
                    SkipComment();
                    continue;
                }
                // A lone '/' or an unknown byte is consumed as SY_NONE without counting an error;
                // that is left to the parser, which will not find the token it expects.
                return m_token = SY_NONE;
            default:
                if (first == '$' || IsDigit(first)) {
                    ReadNumber();
                    return m_token;
                }
                return m_token = SY_NONE;
        }
    }
}

// From the second '/' to the end of the line; the line end is counted once
// (CR LF as one).  Comments of any length pass through the window.
void c_Lexic::SkipComment() {
    for (;;) {
        while (m_cursor < m_windowEnd && m_window[m_cursor] != '\r' && m_window[m_cursor] != '\n')
            ++m_cursor;
        if (m_cursor < m_windowEnd) break;
        if (!FillFromCursor()) return;  // the input ends inside the comment
    }
    const char end = m_window[m_cursor++];
    ++m_lineCount;
    if (end == '\r') {
        // The LF may still be unread. Without this refill NextToken would meet it later as a line
        // end of its own and count the line twice.
        if (m_cursor >= m_windowEnd && !FillFromCursor()) return;
        if (m_cursor < m_windowEnd && m_window[m_cursor] == '\n') ++m_cursor;
    }
}

// A string closed by `quote`, of any length: scanned bytes are appended to
// the text value before every refill, so escapes and long texts survive any
// number of refills (a backslash at the window's end simply waits for the
// next byte).
void c_Lexic::ReadString(char quote) {
    m_textValue.clear();
    // Start of the bytes that belong to the text but are not copied yet; flush brings it up to the
    // cursor.
    std::size_t segment = m_cursor;
    auto flush = [&] {
        m_textValue.append(m_window + segment, m_cursor - segment);
        segment = m_cursor;
    };
    auto refill = [&] {
        // Has to come before the refill, which discards the bytes before the cursor. Afterwards
        // the cursor has a new position, so segment is set again.
        flush();
        const bool more = FillFromCursor();
        segment = m_cursor;
        return more;
    };
    for (;;) {
        if (m_cursor >= m_windowEnd) {
            if (!refill()) break;  // the input ends: so does the string
            continue;
        }
        const char b = m_window[m_cursor];
        // Only the opening kind of quote closes the string, so the other kind may stand in it
        // without a backslash.
        if (b == quote) {
            flush();
            ++m_cursor;
            m_token = SY_STRING;
            return;
        }
        if (b == '\\') {
            // Copies the text before the backslash, then restarts the segment behind the escape.
            // For a\tb this appends "a", then a tab, and "b" goes in with the next flush.
            flush();
            ++m_cursor;
            segment = m_cursor;
            // If the input ends right after the backslash, the string ends too and the backslash
            // is dropped.
            if (m_cursor >= m_windowEnd && !refill()) break;
            const char e = m_window[m_cursor++];
            segment = m_cursor;
            switch (e) {
                case '"':
                case '\'':
                case '\\':
                    m_textValue += e;
                    break;
                case '0':
                    break;
                case 'b':
                    m_textValue += '\b';
                    break;
                case 'n':
                    m_textValue += '\n';
                    break;
                case 'r':
                    m_textValue += '\r';
                    break;
                case 't':
                    m_textValue += '\t';
                    break;
                case '\r':
                case '\n':
                    m_textValue += e;
                    Error(ERR_STRING_EXCEEDS_LINES);
                    break;
                default:
                    break;  // unknown escapes are dropped
            }
            continue;
        }
        // The line break counts an error but stays in the text, and reading goes on to the closing
        // quote.
        if (b == '\r' || b == '\n') Error(ERR_STRING_EXCEEDS_LINES);
        ++m_cursor;
    }
    m_token = SY_STRING;
}

// Chooses the base from the prefix: "$" and "0x" are 16, "0o" is 8, "0i" is 2. Anything else is
// decimal, including a lone 0 at the end of the input.
void c_Lexic::ReadNumber() {
    const char first = At(0);
    if (first == '$') {
        ReadPrefixedNumber(16, 1);
        return;
    }
    if (first == '0' && HaveAt(1)) {
        switch (At(1)) {
            case 'x':
            case 'X':
                ReadPrefixedNumber(16, 2);
                return;
            case 'o':
            case 'O':
                ReadPrefixedNumber(8, 2);
                return;
            case 'i':
            case 'I':
                ReadPrefixedNumber(2, 2);
                return;
            default:
                break;
        }
    }
    ReadDecimalNumber();
}

// A base prefix and the run of letters, digits and '_' after it.  The value
// is a 32-bit pattern ("$FFFFFFFF" is -1); more digits than 32 bits hold
// count an error and saturate.
void c_Lexic::ReadPrefixedNumber(int base, std::size_t digitsFrom) {
    m_numberBase = static_cast<std::uint8_t>(base);
    std::uint64_t value = 0;
    int digits = 0;
    bool garbage = false;
    bool overflow = false;
    std::size_t off = digitsFrom;
    // Consumes the whole run even after a wrong character, so its rest is not taken for a new
    // token. "0x1G2" gives 1 with one error: G sets garbage, and the 2 no longer counts. An '_' is
    // garbage here, unlike in decimal numbers.
    while (HaveAt(off) && (Entry(At(off)) & kContinuesWord)) {
        const int d = DigitValue(At(off));
        if (!garbage && d < base) {
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            // Saturating after each digit keeps the next multiplication within 64 bits. For
            // $1FFFFFFFF the ninth digit passes the limit and the value stays at 0xFFFFFFFF.
            if (value > 0xFFFFFFFFu) {
                overflow = true;
                value = 0xFFFFFFFFu;
            }
            ++digits;
        } else {
            garbage = true;
        }
        ++off;
    }
    m_cursor = m_tokenStart + off;
    if (digits == 0) {
        Error(ERR_EXPECTING_DIGITS);
    } else if (garbage) {
        Error(ERR_GARBAGE_IN_DIGITS);
    }
    // Only noted here; ReadInteger counts the error when the value is used.
    m_intOverflow = overflow;
    m_intValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    m_intWide = m_intValue;
    m_token = SY_INTEGER;
}

// Reads an integer or a real; '_' between digits is skipped, so 1_000 is 1000. Only a point makes
// a real, and an exponent is looked for only after one: "1e5" becomes the integer 1 and the
// identifier e5.
void c_Lexic::ReadDecimalNumber() {
    m_numberBase = 10;
    std::string text;  // digits, point and exponent without the '_'
    std::int64_t magnitude = 0;
    std::size_t off = 0;
    while (HaveAt(off) && (IsDigit(At(off)) || At(off) == '_')) {
        const char c = At(off);
        if (c != '_') {
            text += c;
            magnitude = std::min(magnitude * 10 + (c - '0'), kMagnitudeCap);
        }
        ++off;
    }
    bool real = false;
    // "1..5" is 1, '.', '.', 5: a point followed by a second point stays out.
    if (HaveAt(off) && At(off) == '.' && !(HaveAt(off + 1) && At(off + 1) == '.')) {
        real = true;
        text += '.';
        ++off;
        while (HaveAt(off) && (IsDigit(At(off)) || At(off) == '_')) {
            if (At(off) != '_') text += At(off);
            ++off;
        }
        // The 'e' belongs to the number only if a sign or digit follows, so "1.5em" gives 1.5 and
        // then the identifier em.
        if (HaveAt(off) && (At(off) == 'e' || At(off) == 'E') && HaveAt(off + 1) &&
            (At(off + 1) == '-' || At(off + 1) == '+' || IsDigit(At(off + 1)))) {
            text += 'e';
            text += At(off + 1);
            off += 2;
            while (HaveAt(off) && IsDigit(At(off))) text += At(off++);
        }
    }
    m_cursor = m_tokenStart + off;
    if (real) {
        double value = 0.0;
        // from_chars does not depend on the locale, so the point is the decimal separator on every
        // system.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            // Only an exponent can leave the range (the window bounds the
            // digits); from_chars leaves the value alone then.
            value = text.find("e-") != std::string::npos ? 0.0
                                                         : std::numeric_limits<double>::infinity();
        }
        m_realValue = value;
        m_token = SY_REAL;
        return;
    }
    // The overflow is reported when the value is used (ReadInteger): a byte
    // block of hex digits may begin with a long run of decimal digits that
    // is scanned as an integer before ReadHexBytes rereads it.
    m_intOverflow = magnitude > kInt32Limit;
    // The wide value goes beyond 32 bits for ReadReal and for the sign. For 3000000000 m_intValue
    // is clamped to 2147483647, while ReadReal still gives 3000000000.
    m_intWide = magnitude;
    m_intValue = ClampToInt32(magnitude);
    m_token = SY_INTEGER;
}

bool c_Lexic::Accept(int token) {
    if (m_token != token) return false;
    NextToken();
    return true;
}

// On failure the token stays, so the parser can continue with it. A loop around Expect therefore
// needs its own exit, or it would repeat at the same token.
bool c_Lexic::Expect(int token) {
    if (Accept(token)) return true;
    ExpectError(token);
    return false;
}

// Joins the separate minus sign with the number. Without an integer it counts an error, returns 0
// and leaves that token, though a minus before it is already consumed.
std::int32_t c_Lexic::ReadInteger() {
    const bool negative = Accept(SY_MINUS);
    if (m_token != SY_INTEGER) {
        ExpectError(SY_INTEGER);
        return 0;
    }
    const std::int64_t wide = negative ? -m_intWide : m_intWide;
    const std::int32_t value = ClampToInt32(wide);
    // The comparison catches what the flag does not: 2147483648 without a minus is clamped to
    // 2147483647 and counts an error, while with a minus it fits exactly.
    if (m_intOverflow || value != wide) Error(ERR_INTEGER_TOO_LARGE);
    NextToken();
    return value;
}

// Accepts an integer as well, so "2" and "2.0" read alike. Any other token counts an error, gives
// zero and is not consumed.
double c_Lexic::ReadReal() {
    const bool negative = Accept(SY_MINUS);
    double value = 0.0;
    if (m_token == SY_INTEGER) {
        value = static_cast<double>(m_intWide);
    } else if (m_token == SY_REAL) {
        value = m_realValue;
    } else {
        ExpectError(SY_REAL);
        return negative ? -0.0 : 0.0;
    }
    NextToken();
    return negative ? -value : value;
}

// Takes a string of exactly one character. A longer one gives its first character and an empty one
// gives 0, each with an error counted; the string is consumed in both cases.
char c_Lexic::ReadCharacter() {
    if (m_token != SY_STRING) {
        ExpectError(SY_STRING);
        return 0;
    }
    const char c = m_textValue.empty() ? '\0' : m_textValue[0];
    if (m_textValue.empty()) {
        Error(ERR_EMPTY_STRING);
    } else if (m_textValue.size() > 1) {
        Error(ERR_CHARACTER_CONST);
    }
    NextToken();
    return c;
}

// The count is optional: without a '[' it is 0, no error is counted and nothing is consumed.
std::int32_t c_Lexic::ReadBracketCount() {
    if (!Accept(SY_LBRACKET)) return 0;
    const std::int32_t n = ReadInteger();
    Expect(SY_RBRACKET);
    return n;
}

// Goes back to the start of the current token and reads raw hex pairs from there, so a block like
// 12AB, first scanned as the integer 12, is read in full. On return count holds the number of
// bytes kept. m_token still holds the old kind; NextToken goes on behind the block.
std::vector<std::uint8_t> c_Lexic::ReadHexBytes(int& count) {
    const std::size_t keep = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<std::uint8_t> bytes;
    m_cursor = m_tokenStart;
    // The buffer grows with the pairs actually read; the declared count only
    // bounds how many are kept.
    auto haveByte = [&] { return m_cursor < m_windowEnd || FillFromCursor(); };
    for (;;) {
        if (!haveByte()) break;
        const int high = HexValue(m_window[m_cursor]);
        // The first byte that is no hex digit, a blank included, ends the block and stays unread.
        // A single digit left without a partner is consumed but gives no byte.
        if (high < 0) break;
        ++m_cursor;
        if (!haveByte()) break;
        const int low = HexValue(m_window[m_cursor]);
        if (low < 0) break;
        ++m_cursor;
        // Pairs beyond the declared count are read past but not kept: with count 2, "0A1FFF" gives
        // the bytes 10 and 31, and the cursor stands behind FF.
        if (bytes.size() < keep) bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    m_tokenStart = std::min(m_cursor, m_windowEnd);
    count = static_cast<int>(bytes.size());
    return bytes;
}

c_MemoryLexic::c_MemoryLexic(std::string_view bytes, int chunk) : m_bytes(bytes), m_chunk(chunk) {}

// Copies the next part of the bytes. A positive chunk limits each call, which makes the tokenizer
// refill more often. At the end it returns 0, which FillWindow takes as the end of the input.
int c_MemoryLexic::Read(char* buffer, int count) {
    std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), m_bytes.size() - m_pos);
    if (m_chunk > 0) n = std::min(n, static_cast<std::size_t>(m_chunk));
    std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<int>(n);
}
