// Plain text onto the clipboard of the running program, through the user
// interface framework's backend.
#pragma once

#include <string_view>

// Puts the text (UTF-8) on the clipboard; false and message 258 ("Cannot
// open the Clipboard") when the program has no clipboard to hold it.
bool PutTextOnClipboard(std::string_view text);
