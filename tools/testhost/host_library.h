// The design host's side of a companion library: load it, call an export by
// name with UTF-8 texts and 32-bit integers, and fetch the kept result or
// error text through GetData / GetError as the exchange protocol says.
// Used by the testhost program and, as a small class, by tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testhost {

// A library that cannot be loaded, an export that is missing, or a fetch
// that does not keep to the protocol.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A pointer argument passed as it is: a callback of the host or a buffer.
struct Pointer {
    const void* value = nullptr;
    bool operator==(const Pointer&) const = default;
};

// One argument of an export: a text (passed as a zero-terminated UTF-8
// pointer), a signed 32-bit integer or a pointer.
using Arg = std::variant<std::string, int32_t, Pointer>;

// What an export answered: its return value and the text fetched for it
// (the result for a positive value, the error text for a negative one).
struct CallResult {
    int32_t code = 0;
    std::string text;
    bool IsError() const { return code < 0; }
};

class HostLibrary {
public:
    // dlopen with local symbols; throws HostError naming the dlerror text.
    explicit HostLibrary(const std::filesystem::path& file);
    ~HostLibrary();
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    bool HasExport(std::string_view name) const;

    // Calls the export `int32_t name(args...)`.  Throws HostError when the
    // export is missing.
    int32_t Call(std::string_view name, const std::vector<Arg>& args = {}) const;

    // The raw copy exports: at most size bytes into dest, full length back.
    int32_t GetData(char* dest, int32_t size) const;
    int32_t GetError(char* dest, int32_t size) const;
    // The same through any copy export of that form (GetProjectID, ...).
    int32_t CopyWith(std::string_view copyExport, char* dest, int32_t size) const;

    // Fetches the text that code announced: GetData with a buffer of code
    // bytes after a positive code, GetError with -code bytes after a negative
    // one, nothing for 0.  Throws HostError when the library reports another
    // length than it announced.
    std::string Fetch(int32_t code) const;

    // For exports with a buffer of their own: copies length bytes through
    // the copy export named (int32_t name(char*, int32_t)), checking the
    // length it reports.
    std::string FetchWith(std::string_view copyExport, int32_t length) const;

    // For a copy export without a size (int32_t name(char*)), which copies its
    // whole text: fetches with a buffer of length bytes plus guard bytes and
    // throws HostError when the export wrote past length or reported another
    // length.
    std::string FetchWhole(std::string_view copyExport, int32_t length) const;

    // Call followed by Fetch.
    CallResult CallAndFetch(std::string_view name, const std::vector<Arg>& args = {}) const;

private:
    void* Symbol(std::string_view name) const;

    void* handle_ = nullptr;
    std::string file_;
};

// Reads one command-line argument the way the testhost program does: "int:N"
// and "str:TEXT" say the kind; otherwise a decimal number in the 32-bit range
// is an integer and anything else a text.  Throws HostError for "int:" with
// no valid number.
Arg ParseArg(std::string_view text);

}  // namespace testhost
