// The YAML texts the design host passes to the kernel service library: the
// member form (YAML dialog), the list form (system dialog) and the
// measurement list.  Any bytes must be read to the end without a crash or a
// hang; a number that is not one may only raise the scanner's own error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/aufmass.h"
#include "kernel/yaml_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    oskel::TYamlScanner scanner;
    size_t members = 0;
    scanner.Execute(oskel::TYamlScannerCallBack1([&](const std::string&, const std::string&,
                                                     const std::string&) { ++members; }),
                    text);
    scanner.Execute(
        oskel::TYamlScannerCallBack2([&](const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) { ++members; }),
        text);
    oskel::TAAAufmassList list;
    try {
        list.SetAsYAML(text);
    } catch (const oskel::EYamlConvertError&) {
    }
    for (int i = 0; i < list.Count(); ++i) {
        const std::string stream = list[i].PntsSaveToStream();
        list[i].PntsLoadFromStream(stream);
    }
    return 0;
}
