// The scanner behind the project text file and its presettings and viewer
// variants.  c_Lexic turns a byte stream into tokens through a sliding window
// of 256 bytes, counts lines and reports errors with a number, the line and a
// text.  Subclasses say where the bytes come from (Read) and what happens to
// an error (ReportError).  The scanner knows nothing of the file's grammar.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The token codes.  The numbers are part of the error numbers that
// ExpectError reports (10000 + code), so they never change.
class c_Token {
public:
    enum Symbol : int {
        SY_NONE = 0,  // a character that starts no token
        SY_IDENT = 1,
        SY_STRING = 2,
        SY_INTEGER = 3,
        SY_REAL = 4,
        SY_LPAREN = 5,
        SY_RPAREN = 6,
        SY_LBRACE = 7,
        SY_RBRACE = 8,
        SY_LBRACKET = 9,
        SY_RBRACKET = 10,
        SY_COMMA = 11,
        SY_SEMICOLON = 12,
        SY_EQUAL = 13,
        SY_PLUS = 14,
        SY_MINUS = 15,
        SY_COLON = 16,
        SY_PERIOD = 17,
        SY_EOF = 18,
    };
    virtual ~c_Token() = default;
};

class c_Lexic : public c_Token {
public:
    static constexpr int kWindowSize = 256;
    static constexpr std::size_t kMaxIdentifier = 255;

    // Error numbers of the scanner and of the readers built on it.
    enum ErrorNumber : int {
        ERR_EXPECTING_DIGITS = 1,
        ERR_GARBAGE_IN_DIGITS = 2,
        ERR_STRING_TOO_LARGE = 3,
        ERR_STRING_EXCEEDS_LINES = 4,
        ERR_SYMBOL_EXPECTED = 5,
        ERR_DESCRIPTION = 6,
        ERR_ALREADY_DEFINED = 7,
        ERR_EXPECTING_T_OR_F = 8,
        ERR_EMPTY_STRING = 9,
        ERR_CHARACTER_CONST = 10,
        ERR_INTEGER_TOO_LARGE = 11,
        ERR_EOF_EXPECTED = 999,
        ERR_UNIMPLEMENTED = 1000,
        ERR_EXPECTING_BASE = 10000,  // + token code
    };

    c_Lexic();
    ~c_Lexic() override = default;
    c_Lexic(const c_Lexic&) = delete;
    c_Lexic& operator=(const c_Lexic&) = delete;

    // Advances to the next token and returns its code (also Token()).  After
    // the end of the input it keeps returning SY_EOF.
    int NextToken();
    // Advances past the current token when it has the code; otherwise reports
    // "Expecting ..." (Expect only) and stays.
    bool Expect(int token);
    bool Accept(int token);

    // An optional '-' and an integer.  Anything else: ExpectError(SY_INTEGER),
    // result 0, no advance.  "-2147483648" gives INT32_MIN exactly; a value
    // outside 32 bits counts error 11 and saturates.
    std::int32_t ReadInteger();
    // An optional '-' and an integer or real.  Anything else:
    // ExpectError(SY_REAL), result 0.0 (-0.0 after '-'), no advance.
    double ReadReal();
    // The first byte of a string token (0 for an empty one, error 9; error 10
    // for two or more bytes); advances past the string in each case.  Any
    // other token: ExpectError(SY_STRING), result 0, no advance.
    char ReadCharacter();
    // "[n]" gives n; any other token gives 0 without advancing.
    std::int32_t ReadBracketCount();
    // Raw pairs of hexadecimal digits from the first byte of the current
    // token on, one byte per pair.  At most `count` bytes are kept (further
    // pairs are read and dropped); `count` becomes the number kept.  The data
    // end at the first byte that is no hex digit (a lone digit before it is
    // dropped); the scanner stays on that byte, so call NextToken afterwards.
    std::vector<std::uint8_t> ReadHexBytes(int& count);

    // Builds the text of an error number and reports it (ReportError with
    // the current line), then counts it.
    virtual void Error(int number);
    // Reports "Expecting <name of token>" as error 10000 + token.
    virtual void ExpectError(int token);
    // Where errors go; the base class drops them.
    virtual void ReportError(int number, int line, const std::string& text);
    // Reads up to `count` bytes into `buffer`; returns the number read, 0 (or
    // less) at the end of the input.
    virtual int Read(char* buffer, int count) = 0;

    int Token() const { return m_token; }
    // The current integer token: saturated to 32 bits for decimal literals,
    // the 32-bit pattern for prefixed ones.  IntOverflow tells that digits
    // were lost; ReadInteger reports that as error 11.
    std::int32_t IntValue() const { return m_intValue; }
    bool IntOverflow() const { return m_intOverflow; }
    double RealValue() const { return m_realValue; }
    const std::string& TextValue() const { return m_textValue; }
    int NumberBase() const { return m_numberBase; }
    int LineCount() const { return m_lineCount; }
    int ErrorCount() const { return m_errorCount; }
    // Byte offset in the stream of the current token's first byte.
    std::uint64_t TokenOffset() const { return m_tokenOffset; }

    static std::string ErrorText(int number);
    static std::string TokenName(int token);

private:
    struct Scan {
        int cls;
        bool touchesEnd;
    };

    bool FillWindow();
    // True when the byte at token start + offset is in the window, filling
    // it when needed (the token start may move to index 0).
    bool HaveAt(std::size_t offset);
    std::uint8_t At(std::size_t offset) const { return m_window[m_tokenStart + offset]; }
    // Drops everything before the cursor from the window's bookkeeping so
    // that a refill can make room (used inside long tokens and comments).
    bool FillFromCursor();
    Scan ScanWord();
    void SkipComment();
    void ReadString(char quote);
    void ReadNumber();
    void ReadPrefixedNumber(int base, std::size_t digitsFrom);
    void ReadDecimalNumber();

    std::size_t m_windowEnd = 0;
    std::size_t m_cursor = 0;
    std::size_t m_tokenStart = 0;
    std::uint8_t m_lastClass = 0;
    std::uint8_t m_numberBase = 10;
    bool m_endOfInput = false;
    int m_lineCount = 0;
    int m_errorCount = 0;
    int m_token = SY_NONE;
    bool m_intOverflow = false;
    std::int32_t m_intValue = 0;
    // The integer with its full width: the magnitude of a decimal literal
    // (saturated), or the sign-extended bit pattern of a prefixed one.  Lets
    // "-2147483648" read exactly and reals read integers without wrapping.
    std::int64_t m_intWide = 0;
    double m_realValue = 0.0;
    std::string m_textValue;
    std::uint64_t m_windowOffset = 0;
    std::uint64_t m_tokenOffset = 0;
    char m_window[kWindowSize] = {};
};

// Scans bytes held in memory (undo states, tests, generated text).  A
// `chunk` above 0 limits the bytes handed over per Read.
class c_MemoryLexic : public c_Lexic {
public:
    explicit c_MemoryLexic(std::string_view bytes, int chunk = 0);
    int Read(char* buffer, int count) override;

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
    int m_chunk;
};

// Scans an open file of the program and shows its first two errors in
// message boxes (text 227 with the file's path); later errors are not shown
// but written to the program log (LogNotice: in unattended runs to standard
// error as well), the first 20 of a file each and then their count, so no
// error of a file goes unseen.
class myLexic : public c_Lexic {
public:
    myLexic(std::istream& in, std::string path);
    int Read(char* buffer, int count) override;
    void ReportError(int number, int line, const std::string& text) override;

    const std::string& Path() const { return m_path; }
    // The first error as "Error <number> on line <line>: <text>"; empty while
    // there was none.
    const std::string& FirstError() const { return m_firstError; }

private:
    std::istream& m_in;
    std::string m_path;
    std::string m_firstError;
};
