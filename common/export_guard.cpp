/*
 * Turns the C text an export receives into a checked string and words exceptions that carry no
 * message of their own.
 */
#include "common/export_guard.h"

#include <cstdlib>
#include <memory>

#include "common/exception.h"
#include "platform/base/text.h"

namespace common {

std::string ArgText(const char* utf8) {
    if (utf8 == nullptr) return {};
    std::string text(utf8);
    if (!platform::IsValidUtf8(text)) throw Exception("text argument is not valid UTF-8");
    return text;
}

std::string UnknownExceptionText() {
    std::string text = "Unexpected exception";
    const std::type_info* type = abi::__cxa_current_exception_type();
    // Null when no exception is being handled, so call this from a catch block.
    if (type == nullptr) return text;
    int status = 0;
    // The demangler allocates with malloc, hence std::free.
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    text += " of type ";
    text += status == 0 && name ? name.get() : type->name();
    return text;
}

}  // namespace common
