/*
 * Makes identifier texts with libuuid and checks the form of given ones. The check looks at
 * characters alone, so a text with unusual version bits still passes.
 */
#include "platform/base/guid.h"

#include <uuid/uuid.h>

namespace platform {

std::string NewGuidText(LetterCase letters) {
    uuid_t id;
    uuid_generate(id);
    // 36 characters plus the terminating zero that uuid_unparse writes.
    char text[37];
    if (letters == LetterCase::Upper) {
        uuid_unparse_upper(id, text);
    } else {
        uuid_unparse_lower(id, text);
    }
    return std::string(text, 36);
}

bool IsGuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
