/*
 * Hands out one shared, read-only settings object, constructed on the first call.
 */
#include "platform/base/format_settings.h"

namespace platform {

const FormatSettings& InvariantFormatSettings() {
    static const FormatSettings settings;
    return settings;
}

}  // namespace platform
