/*
 * Turns the text of edit boxes into numbers and hours, giving no value for bad input so that the
 * caller can tell it from 0. Both readers work on the text alone and share the digit test.
 */
#include "app/dialogs/section_fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace section_fields_detail {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

// A whole number of digits only; none for anything else or an overflow.
std::optional<int64_t> WholeNumber(std::string_view t) {
    t = TrimBlanks(t);
    if (t.empty()) return std::nullopt;
    // Checking the digits first also rules out a minus sign, which from_chars would accept.
    for (char c : t) {
        if (!IsDigit(c)) return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

}  // namespace section_fields_detail

std::optional<double> ReadSectionNumber(std::string_view text) {
    namespace sf = section_fields_detail;
    // The whole text is checked before any of it is used: "12 kg" is bad, while "12 5" passes and
    // gives 12.
    bool digits = false;
    for (char c : text) {
        if (sf::IsDigit(c)) {
            digits = true;
        } else if (c != ' ' && c != '.' && c != ',') {
            return std::nullopt;
        }
    }
    if (!digits) return 0.0;
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    std::string number;
    bool point = false;
    // Both separators become '.', the only one from_chars knows. "1.234,5" stops at the comma and
    // gives 1.234; ",5" gives 0.5.
    for (char c : t) {
        if (sf::IsDigit(c)) {
            number += c;
        } else if ((c == '.' || c == ',') && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    // Reached by texts such as ". 5", where a blank follows the separator.
    if (number.empty() || number == ".") return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || !std::isfinite(value) || value < 0.0) return std::nullopt;
    (void)end;
    return value;
}

std::optional<double> ReadSectionTime(std::string_view text) {
    namespace sf = section_fields_detail;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // "1:30" gives 1.5. Only the first colon splits, so "1:2:3" fails on its minutes "2:3".
    const auto hours = sf::WholeNumber(text.substr(0, colon));
    const auto minutes = sf::WholeNumber(text.substr(colon + 1));
    if (!hours || !minutes || *minutes > 59 || *hours > 1'000'000) return std::nullopt;
    return static_cast<double>(*hours) + static_cast<double>(*minutes) / 60.0;
}
