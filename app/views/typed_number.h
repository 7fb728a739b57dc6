// Numbers typed into the editors' forms: read with a decimal comma or
// point, refused with the framework's message when they are no finite
// number or too large to be a length of the model.
#pragma once

#include <optional>
#include <string_view>

// The largest length in metres a form takes: its millimetres still fit a
// 32-bit integer (lengths in millimetres are rounded as floor(v * 1000 +
// 0.5) into one), and no wall or scaffold comes near it.
inline constexpr double kTypedLengthLimit = 2147483.0;

// The number in a field's text; nothing, after the message (the parse
// message for a text that is no finite number, the range message naming
// -limit and limit for a larger one), otherwise.
std::optional<double> TypedNumber(std::string_view text, double limit = kTypedLengthLimit);
