// Process-wide settings of a library (each library keeps its own): the
// number formats, the resource folder with the language texts and field
// rules, and the registry path below which forms keep their positions.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/format_settings.h"

namespace common {

class TLanguage;
class TValuesChecker;

// The format of every CSV line, grid number, JSON date and SQL text of the
// business objects: '.' decimal point, ',' thousands, "yyyy-mm-dd",
// "hh:mm:ss".  Never follows the user's locale.
const platform::FormatSettings& EnUsFormatSettings();

// The user's format (separators and date and time patterns of the locale
// named by the environment, LC_ALL, else LC_NUMERIC, else LANG), read once;
// the fixed format for the C locale or one the system does not know.
const platform::FormatSettings& LocalFormatSettings();

// The user's format with '.' as decimal point and ',' for thousands.
const platform::FormatSettings& DotFormatSettings();

// Builds a format from a locale name ("de_DE.UTF-8"); the fixed format for
// "C", "POSIX", "C.*" and locales the system does not know.
platform::FormatSettings FormatSettingsOfLocale(const char* localeName);

// The folder of Language.ini and Types.ini, with its trailing separator.
const std::string& ResourcePath();
void SetResourcePath(std::string_view path);

// The HKCU path below which forms keep their window positions.
const std::string& ResourceRegistryPath();
void SetResourceRegistryPath(std::string_view path);

TLanguage& TheLanguage();
TValuesChecker& TheValuesChecker();

}  // namespace common
