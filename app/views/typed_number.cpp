/*
 * Turns the text of a form field into a number or shows the user why it was refused. The parsed
 * value must first be finite, then lie within the limit on either side of zero; each failed test
 * shows one message box and returns nothing, so callers need no message of their own.
 */
#include "app/views/typed_number.h"

#include <cmath>
#include <string>

#include "app/doc/messages.h"
#include "app/doc/number_texts.h"
#include "app/doc/string_table.h"
#include "platform/ui/dialog.h"

namespace {

void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::optional<double> TypedNumber(std::string_view text, double limit) {
    const double v = ParseDecimalComma(text);
    if (!std::isfinite(v)) {
        TranslatedMessageBox(NO_TEXT_NUMBER, platform::GetDataExchangeTexts().parseReal);
        return std::nullopt;
    }
    if (std::fabs(v) > limit) {
        // A copy, so filling in %1 and %2 leaves the framework's stored text intact for the next
        // refusal.
        std::string message = platform::GetDataExchangeTexts().realRange;
        ReplaceAll(message, "%1", FormatLocaleNumberUngrouped(-limit));
        ReplaceAll(message, "%2", FormatLocaleNumberUngrouped(limit));
        TranslatedMessageBox(NO_TEXT_NUMBER, message);
        return std::nullopt;
    }
    return v;
}
