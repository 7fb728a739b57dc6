/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, validates UTF-8 and compares or folds
 * letters without a locale. The UTF-8 readers step through their input with DecodeUtf8, which
 * moves the index at least one byte even on bad input, so their loops always end. Converters
 * substitute a character for ill-formed input, while validation stops there. Utf8Check applies the
 * same validation to a stream, keeping a cut-off character in pending_ and the verdict in valid_
 * between calls of Feed. DecodeText picks the encoding by the validation result.
 */
#include "platform/base/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at s[i].  On success returns the code point and
// advances i past it; on failure returns nothing usable (ok = false) and
// advances i past the maximal ill-formed prefix (at least one byte), the way
// the Unicode standard recommends counting replacement characters.
char32_t DecodeUtf8(std::string_view s, size_t& i, bool& ok) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    ok = false;
    if (b0 < 0x80) {
        ++i;
        ok = true;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // Narrowing the second byte alone is enough to exclude overlong forms, surrogates and values
    // above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        // 0x80-0xC1 and 0xF5-0xFF cannot start a character; 0xC0 and 0xC1 could only begin
        // overlong forms.
        ++i;
        return kReplacement;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= s.size()) {
            i = j;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(s[j]);
        const unsigned char min = k == 0 ? lo : 0x80;
        const unsigned char max = k == 0 ? hi : 0xBF;
        if (b < min || b > max) {
            // The offending byte is not consumed, as it may start the next character: E2 82 41
            // gives one replacement and then 'A'.
            i = j;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    ok = true;
    return cp;
}

// Bytes 0x80-0x9F of Windows-1252; the five undefined ones keep their value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Outside 0x80-0x9F the byte value is itself the code point.
char32_t Cp1252ToCodePoint(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
    return b;
}

// The byte for a code point, or -1 when Windows-1252 has none.
int CodePointToCp1252(char32_t cp) {
    // Code points 0x80-0x9F must go through the table: U+0081 is found there, but U+0080 is not,
    // since byte 0x80 means the euro sign.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (size_t k = 0; k < kCp1252High.size(); ++k) {
        if (kCp1252High[k] == cp) return static_cast<int>(0x80 + k);
    }
    return -1;
}

}  // namespace

// The caller must pass a code point up to U+10FFFF; neither that limit nor surrogates are checked
// here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit, so this reservation is enough.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        bool ok = false;
        const char32_t cp = DecodeUtf8(utf8, i, ok);
        // ok needs no test, because a failed decode already returns the replacement character.
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair D83D DE00.
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // Only a high surrogate directly followed by a low one forms a character. Any other
        // surrogate becomes one replacement character, and the unit after it is examined on its
        // own.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        bool ok = false;
        const char32_t cp = DecodeUtf8(utf8, i, ok);
        // Ill-formed input and characters without a Windows-1252 byte both end as '?', so this
        // direction can lose text.
        const int b = ok ? CodePointToCp1252(cp) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    // Only an estimate: a byte may grow to three, as 0x80 does for the euro sign.
    out.reserve(cp1252.size() + cp1252.size() / 4);
    for (const char c : cp1252) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII, nearly all of an export of a hundred megabytes, are
        // passed eight bytes at a time.
        while (i + 8 <= bytes.size()) {
            uint64_t word = 0;
            // memcpy allows reading at an unaligned address; the mask is the same for every byte,
            // so byte order does not matter.
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        // The eight-byte steps may have reached the end, and DecodeUtf8 reads its first byte
        // without a bounds check.
        if (i >= bytes.size()) break;
        bool ok = false;
        DecodeUtf8(bytes, i, ok);
        if (!ok) return false;
    }
    return true;
}

namespace {
// The length a lead byte announces (1 for ASCII and for bytes that cannot
// lead, which the check then judges at once).
size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF5) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC2) return 2;
    return 1;
}
}  // namespace

// True means nothing wrong so far; an unfinished character may still wait in pending_. Once a
// piece fails, every later call returns false.
bool Utf8Check::Feed(std::string_view piece) {
    if (!valid_) return false;
    if (!pending_.empty()) {
        // pending_ starts with a lead byte and is shorter than the length that byte announces, so
        // the subtraction below cannot wrap.
        const size_t need = Utf8SequenceLength(static_cast<unsigned char>(pending_[0]));
        const size_t take = std::min(need - pending_.size(), piece.size());
        pending_.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (pending_.size() < need) return true;
        valid_ = IsValidUtf8(pending_);
        pending_.clear();
        if (!valid_) return false;
    }
    // A character cut off at the piece's end waits for the next piece.
    size_t tail = 0;
    // A cut-off character has at most three bytes, so looking back further is pointless. For a
    // piece ending in E2 82, k = 1 is a continuation byte and k = 2 finds a lead announcing three
    // bytes, so tail is 2. Three continuation bytes leave tail at 0 and the validation judges
    // them.
    for (size_t k = 1; k <= std::min<size_t>(3, piece.size()); ++k) {
        const auto c = static_cast<unsigned char>(piece[piece.size() - k]);
        if ((c & 0xC0) == 0x80) continue;
        if (Utf8SequenceLength(c) > k) tail = k;
        break;
    }
    valid_ = IsValidUtf8(piece.substr(0, piece.size() - tail));
    if (valid_) pending_.assign(piece.substr(piece.size() - tail));
    return valid_;
}

std::string DecodeText(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // The mark is dropped before the encoding is chosen, so it is also gone from text then read as
    // Windows-1252.
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    // A single ill-formed sequence makes the whole text count as Windows-1252; the two are never
    // mixed.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

// Bytes from 0x80 up stay as they are, so multi-byte UTF-8 characters survive.
char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ToUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

// Takes UTF-8 and keeps its length. U+00C0 to U+00DE are C3 80 to C3 9E, with the small letter
// 0x20 higher: C3 84 becomes C3 A4. C3 97 is the multiplication sign and has no case.
std::string FoldCaseLatin1(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                out[i + 1] = static_cast<char>(next + 0x20);
            // Steps over the second byte, which has been dealt with together with its lead.
            ++i;
        }
    }
    return out;
}

std::string ToUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToUpperAscii(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Bytes compare as unsigned, so non-ASCII text sorts after ASCII on every platform. Folding to
// lower case puts '_' before the letters, and a text sorts after its own prefix.
int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(ToLowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The length test must come first, as it keeps the subtraction from wrapping; an empty suffix
// matches everything.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string OneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            // A run of breaks gives one space and leading breaks give none: "a\r\n\r\nb" becomes
            // "a b". A break at the end leaves a trailing space.
            if (!line.empty() && line.back() != ' ') line += ' ';
            continue;
        }
        line += c;
    }
    return line;
}

}  // namespace platform
