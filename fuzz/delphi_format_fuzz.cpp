// Delphi formats reach the libraries from language files and the host: any
// format with any arguments must give text or a FormatError, never a crash,
// a hang or a runaway allocation.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_format_args.h"
#include "platform/base/format_settings.h"
#include "platform/base/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz_format::Input in = fuzz_format::Split(data, size);
    static const platform::FormatSettings kGerman = [] {
        platform::FormatSettings s;
        s.decimalSeparator = ',';
        s.thousandSeparator = '.';
        return s;
    }();
    for (const platform::FormatSettings* settings :
         {&platform::InvariantFormatSettings(), &kGerman}) {
        try {
            (void)platform::DelphiFormat(*settings, in.format, in.args);
        } catch (const platform::FormatError&) {
            // The documented answer to a format that does not fit.
        }
    }
    for (const auto& arg : in.args) {
        if (arg.kind() == platform::FormatArg::Kind::Float)
            (void)platform::FloatToStr(arg.floatValue(), kGerman);
    }
    return 0;
}
