// The result exchange of the exported functions.  An export never returns a
// text through its return value: it stores the text here and returns its
// length in bytes, positive for a result and negative for an error text; the
// host then copies it with the exports GetData or GetError.
//
// Each shared library links its own copy of this unit (the libraries are
// built with hidden symbols, a version script and -Bsymbolic), so the buffers
// are per library.  A lock guards them; the protocol is unchanged: a text
// stays until the next SetData (SetError) of any export of the library.
#pragma once

#include <cstdint>
#include <string_view>

namespace common {

// Stores the UTF-8 text as the kept result and returns its length in bytes
// (0 for an empty text).  Invalid UTF-8 is stored with U+FFFD in place of the
// bad bytes, so the host always receives well-formed text.  Throws
// common::Exception for a text longer than a 32-bit length can tell.
int32_t SetData(std::string_view text);

// Traces "Error:" + text, stores the text as the kept error text and returns
// minus its length in bytes.  An empty text would return 0 and so read as an
// empty success; it is replaced by kEmptyErrorText, so an error is always
// negative.  Never throws: if even storing fails, a fixed short text is kept.
int32_t SetError(std::string_view text) noexcept;

// The text that replaces an empty error message.
inline constexpr std::string_view kEmptyErrorText = "Unknown error";

// The copies behind the exports: at most size bytes of the kept text go to
// dest, without a terminating zero; nothing is copied when size <= 0, dest is
// null or the text is empty.  Return the full length in bytes.
int32_t CopyData(char* dest, int32_t size) noexcept;
int32_t CopyError(char* dest, int32_t size) noexcept;

// Empties both buffers (the state right after the library loads).
void ClearExchange() noexcept;

}  // namespace common
