// Message texts come from the translated string table and from callers that
// pass texts of files and peers: any format with any arguments must render
// (C rules, bounded), the conversion check must accept a text against
// itself, and a box of such a text must go out whole, unattended.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/doc/message_format.h"
#include "app/doc/messages.h"
#include "fuzz/fuzz_format_args.h"
#include "platform/ui/message_box.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::MessageBoxService::SetUnattended(true);
    platform::MessageBoxService::SetLineSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz_format::Input in = fuzz_format::Split(data, size);
    const std::string text = FormatCText(in.format, in.args, kMaxMessageText);
    if (text.size() > kMaxMessageText) std::abort();
    if (!CheckFormatParameters(in.format, in.format)) std::abort();
    (void)FormatConversions(in.format);
    // The format against a neighbour of itself: one byte dropped.
    if (!in.format.empty()) {
        const std::string_view shorter = in.format.substr(0, in.format.size() - 1);
        (void)CheckFormatParameters(in.format, shorter);
    }
    // Numbers from the table (their German texts) and none (the text as given).
    const std::uint32_t number = size > 0 ? data[size - 1] + 150u : NO_TEXT_NUMBER;
    (void)GetTranslatedStringV(number, in.format, in.args);
    TranslatedMessageBoxV(NO_TEXT_NUMBER, in.format, in.args);
    TranslatedMessageBoxV(number, in.format, in.args);
    return 0;
}
