// Text conversions between the encodings the program meets: UTF-8 inside,
// UTF-16 at the boundaries of the old interfaces, Windows-1252 in files
// written by older peers.  Everything here is locale-free.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 (bad lead or continuation bytes, overlong forms, surrogates,
// code points above U+10FFFF) becomes U+FFFD, one per maximal bad sequence.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Appends the UTF-8 form of one code point (the caller passes a valid one).
void AppendUtf8(std::string& out, char32_t cp);

// Characters Windows-1252 cannot hold become '?'.  Invalid UTF-8 input bytes
// also become '?'.  U+0081, U+008D, U+008F, U+0090 and U+009D map to the
// bytes of the same value, the five bytes the code page leaves undefined, so
// that every byte string survives Cp1252ToUtf8 followed by Utf8ToCp1252.
std::string Utf8ToCp1252(std::string_view utf8);

// Every byte maps to one character; the five undefined bytes map to the C1
// control characters of the same value.
std::string Cp1252ToUtf8(std::string_view cp1252);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).  An empty text is valid.
bool IsValidUtf8(std::string_view bytes);

// IsValidUtf8 for a text that arrives in pieces (a file read a piece at a
// time), where a character may be split between two pieces.
class Utf8Check {
public:
    // Takes the next piece; false from the first piece on that makes the
    // text invalid.
    bool Feed(std::string_view piece);
    // True when the pieces so far are valid UTF-8 and end on a whole character.
    bool Valid() const { return valid_ && pending_.empty(); }

private:
    std::string pending_;  // the start of a character the last piece cut off
    bool valid_ = true;
};

// Reads a text file's bytes: a leading UTF-8 byte-order mark is dropped, then
// the bytes are taken as UTF-8 when they are valid UTF-8 and as Windows-1252
// otherwise.  The result is always valid UTF-8.
std::string DecodeText(std::string_view bytes);

// ASCII-only case helpers: bytes outside A-Z / a-z (including every byte of
// a multi-byte UTF-8 character) are left alone, whatever the locale.
char ToLowerAscii(char c);
char ToUpperAscii(char c);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, comparing bytes after folding A-Z to a-z.
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
// Folds A-Z and the upper-case Latin-1 letters (U+00C0..U+00DE but the
// multiplication sign, written in UTF-8) to lower case: names of registry
// keys and INI sections compare like this, so "ÄNDERUNG" finds "änderung".
std::string FoldCaseLatin1(std::string_view s);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);

// The text on one line (for a log or trace line): CR dropped, each line
// break folded into one blank.
std::string OneLine(std::string_view text);

}  // namespace platform
