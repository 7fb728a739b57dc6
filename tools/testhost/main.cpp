// testhost: stands in for the design host that embeds the companion
// libraries.  Loads a library, calls one export with the arguments given and
// prints what the exchange protocol hands back.
//
//   testhost [--buffer N] [--fetch COPY-EXPORT|none] LIBRARY EXPORT [ARG...]
//
// ARG is "int:N", "str:TEXT", a bare decimal number (an integer) or any other
// bare text.  Output: the export's return value on the first line, then the
// fetched text (the result after a positive value, the error text after a
// negative one).  --buffer N fetches with a buffer of N bytes instead of the
// announced length, printing the bytes copied and the length returned.
// --fetch names the copy export of a result kept in a buffer of its own
// (GetData otherwise), or "none" for an export whose value is the answer.
// Exit status: 0 for a result, 3 for an error text, 2 when the library or
// export cannot be used, 1 for a wrong command line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/testhost/host_library.h"

namespace {

int Usage() {
    std::cerr << "usage: testhost [--buffer N] [--fetch COPY-EXPORT|none] LIBRARY EXPORT "
                 "[int:N|str:TEXT|ARG...]\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    long buffer = -1;
    std::string copyExport = "GetData";
    size_t next = 0;
    while (next < words.size() && words[next].starts_with("--")) {
        if (next + 1 >= words.size()) return Usage();
        const std::string& value = words[next + 1];
        if (words[next] == "--buffer") {
            char* end = nullptr;
            buffer = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || buffer < 0 || buffer > INT32_MAX) return Usage();
        } else if (words[next] == "--fetch") {
            copyExport = value;
        } else {
            return Usage();
        }
        next += 2;
    }
    if (words.size() < next + 2) return Usage();
    try {
        const testhost::HostLibrary library(words[next]);
        std::vector<testhost::Arg> args;
        for (size_t i = next + 2; i < words.size(); ++i) {
            args.push_back(testhost::ParseArg(words[i]));
        }
        const int32_t code = library.Call(words[next + 1], args);
        std::cout << code << '\n';
        const bool error = code < 0;
        if (!error && copyExport == "none") return 0;
        const std::string copy = error ? "GetError" : copyExport;
        if (buffer < 0) {
            std::cout << (error ? library.Fetch(code) : library.FetchWith(copy, code)) << '\n';
        } else if (code != 0) {
            std::string text(static_cast<size_t>(buffer), '\0');
            const auto size = static_cast<int32_t>(buffer);
            const int32_t full = error ? library.GetError(text.data(), size)
                                       : library.CopyWith(copy, text.data(), size);
            text.resize(std::min<size_t>(text.size(), static_cast<size_t>(std::max(full, 0))));
            std::cout << text << '\n' << full << '\n';
        }
        return error ? 3 : 0;
    } catch (const testhost::HostError& e) {
        std::cerr << "testhost: " << e.what() << '\n';
        return 2;
    }
}
