/*
 * Derives the number, date and time formats from the C library's locale data and holds the
 * library's process-wide objects and paths. UserLocaleName picks a name from the environment,
 * FormatSettingsOfLocale translates that locale's patterns, LocalFormatSettings keeps the result
 * and DotFormatSettings alters a copy of it. The shared values are function-local statics made on
 * first use, so a later change of the environment does not reach the formats.
 */
#include "common/globals.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "common/language.h"
#include "common/values_checker.h"

namespace common {

namespace {

// strftime patterns of the C library to the pattern letters of
// FormatDateTime.  Conversions without an equivalent are left out.
std::string PatternOfStrftime(std::string_view format) {
    std::string pattern;
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' at the very end has no conversion letter after it and is copied as a plain
        // character, so the read-ahead below stays inside the text.
        if (format[i] != '%' || i + 1 == format.size()) {
            const char c = format[i];
            // Letters would read as pattern letters; quote them.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                pattern += '"';
                pattern += c;
                pattern += '"';
            } else {
                pattern += c;
            }
            continue;
        }
        // The increment consumes the conversion letter together with its '%': "%d.%m.%Y" becomes
        // "dd.mm.yyyy".
        switch (format[++i]) {
            case 'd':
                pattern += "dd";
                break;
            case 'e':
                pattern += "d";
                break;
            case 'm':
                pattern += "mm";
                break;
            case 'Y':
                pattern += "yyyy";
                break;
            case 'y':
                pattern += "yy";
                break;
            case 'H':
                pattern += "hh";
                break;
            case 'M':
                pattern += "nn";
                break;
            case 'S':
                pattern += "ss";
                break;
            case 'D':
                pattern += "mm/dd/yy";
                break;
            case 'T':
                pattern += "hh:nn:ss";
                break;
            case 'R':
                pattern += "hh:nn";
                break;
            case 'F':
                pattern += "yyyy-mm-dd";
                break;
            case '%':
                pattern += '%';
                break;
            default:
                break;
        }
    }
    return pattern;
}

// In the patterns the date and time separators stand as '/' and ':' and the
// settings say what they become; the locale's own separators go there.
char SeparatorIn(const std::string& pattern, std::string_view letters, char fallback) {
    // Looks for the first pattern letter followed by something else. In "dd.mm.yyyy" the second
    // 'd' is followed by '.', which is returned. A quote does not count, as it opens a quoted
    // letter.
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (letters.find(pattern[i]) != std::string_view::npos &&
            letters.find(pattern[i + 1]) == std::string_view::npos && pattern[i + 1] != '"') {
            return pattern[i + 1];
        }
    }
    return fallback;
}

std::string WithSeparator(std::string pattern, char separator, char placeholder) {
    // Each occurrence is replaced: "dd.mm.yyyy" with '.' and '/' gives "dd/mm/yyyy".
    for (auto& c : pattern) {
        if (c == separator) c = placeholder;
    }
    return pattern;
}

// The locale the user chose through the environment, as the C library
// resolves it for numbers.
const char* UserLocaleName() {
    // The first variable that is set and not empty wins, and its name decides the date and time
    // patterns as well as the numbers.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

std::string& ResourcePathStore() {
    static std::string path;
    return path;
}

std::string& ResourceRegistryPathStore() {
    static std::string path;
    return path;
}

}  // namespace

const platform::FormatSettings& EnUsFormatSettings() {
    return platform::InvariantFormatSettings();
}

platform::FormatSettings FormatSettingsOfLocale(const char* localeName) {
    platform::FormatSettings settings = platform::InvariantFormatSettings();
    // The C locale is the absence of a user's choice, not a choice of
    // American dates.
    const std::string_view name = localeName == nullptr ? "" : localeName;
    // Null has become the empty name by now. It must not go on to newlocale, which reads an empty
    // name as the environment's locale.
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) return settings;
    // A locale object of its own leaves the process's current locale untouched.
    locale_t locale = ::newlocale(LC_ALL_MASK, localeName, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return settings;
    const char* point = ::nl_langinfo_l(RADIXCHAR, locale);
    const char* thousands = ::nl_langinfo_l(THOUSEP, locale);
    // Single-byte separators only; a multi-byte one (a narrow no-break space)
    // becomes a plain blank.
    if (point != nullptr && std::strlen(point) == 1) settings.decimalSeparator = point[0];
    // An empty separator fits neither branch and keeps the fixed format's character.
    if (thousands != nullptr && std::strlen(thousands) == 1) {
        settings.thousandSeparator = thousands[0];
    } else if (thousands != nullptr && std::strlen(thousands) > 1) {
        settings.thousandSeparator = ' ';
    }
    // The strings of nl_langinfo_l belong to the locale object, so they are turned into own
    // strings before it is freed.
    const std::string date = PatternOfStrftime(::nl_langinfo_l(D_FMT, locale));
    const std::string time = PatternOfStrftime(::nl_langinfo_l(T_FMT, locale));
    // Separator and patterns change together or not at all. "dd.mm.yyyy" gives the separator '.'
    // and the stored pattern "dd/mm/yyyy".
    if (date.find('d') != std::string::npos && date.find('y') != std::string::npos) {
        settings.dateSeparator = SeparatorIn(date, "dmy", '/');
        settings.shortDateFormat = WithSeparator(date, settings.dateSeparator, '/');
        settings.longDateFormat = settings.shortDateFormat;
    }
    // A time format such as "%r" has no equivalent and leaves an empty pattern, so the fixed time
    // format stays.
    if (time.find('h') != std::string::npos && time.find('n') != std::string::npos) {
        settings.timeSeparator = SeparatorIn(time, "hns", ':');
        settings.longTimeFormat = WithSeparator(time, settings.timeSeparator, ':');
        settings.shortTimeFormat = settings.longTimeFormat;
    }
    ::freelocale(locale);
    return settings;
}

const platform::FormatSettings& LocalFormatSettings() {
    static const platform::FormatSettings settings = FormatSettingsOfLocale(UserLocaleName());
    return settings;
}

const platform::FormatSettings& DotFormatSettings() {
    static const platform::FormatSettings settings = [] {
        platform::FormatSettings dot = LocalFormatSettings();
        dot.decimalSeparator = '.';
        dot.thousandSeparator = ',';
        return dot;
    }();
    return settings;
}

const std::string& ResourcePath() {
    return ResourcePathStore();
}
void SetResourcePath(std::string_view path) {
    // Only stores the text. TheLanguage keeps a folder of its own, which is set through its own
    // SetResourcePath.
    ResourcePathStore() = path;
}

const std::string& ResourceRegistryPath() {
    return ResourceRegistryPathStore();
}
void SetResourceRegistryPath(std::string_view path) {
    ResourceRegistryPathStore() = path;
}

TLanguage& TheLanguage() {
    static TLanguage language;
    return language;
}

TValuesChecker& TheValuesChecker() {
    static TValuesChecker checker;
    return checker;
}

}  // namespace common
