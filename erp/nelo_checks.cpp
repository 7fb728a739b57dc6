/*
 * Turns missing or malformed arguments into exceptions whose text can go straight to the host. The
 * parameter checks settle on a value first and then share one test for emptiness, and their
 * messages pass through the same JSON wrapper. Number parsing stands apart and throws the plain
 * library exception with unwrapped text.
 */
#include "erp/nelo_checks.h"

#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/numbers.h"

namespace nelo {

std::string ErrorJson(std::string_view message) {
    nlohmann::ordered_json wrapped;
    wrapped["error"]["message"] = std::string(message);
    // Invalid UTF-8, for instance from a file name, is replaced; the default handler would throw
    // here and hide the real error.
    return wrapped.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void RequireParam(std::string_view name, std::string& target, std::string_view value,
                  std::string_view fallback) {
    target = std::string(value);
    if (target.empty()) target = std::string(fallback);
    RequireValue(name, target);
}

void RequireParam2(std::string_view name, std::string& target, std::string_view value) {
    if (target.empty()) target = std::string(value);
    RequireValue(name, target);
}

void RequireValue(std::string_view name, std::string_view value) {
    if (value.empty()) throw ENeloException(ErrorJson(std::string(name) + " is missing"));
}

void RequireFile(std::string_view name, std::string_view fileName) {
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::is_regular_file(std::string(fileName), ec)) {
        throw ENeloException(
            ErrorJson(std::string(name) + ": File \"" + std::string(fileName) + "\" not found"));
    }
}

int32_t StrToInt(std::string_view text) {
    // The range is tested before the cast, which would otherwise change the value: 2147483647
    // passes, 2147483648 throws.
    const auto value = platform::ParseInt(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        throw common::Exception("'" + std::string(text) + "' is not a valid integer value");
    }
    return static_cast<int32_t>(*value);
}

}  // namespace nelo
