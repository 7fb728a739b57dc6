/*
 * Loads a shared library at run time and calls its exports by name, with libffi building each call
 * from a list of typed arguments. A text answer takes two steps: Call returns a signed number,
 * then Fetch uses its sign to pick the copy export and its size as the buffer length. The copy
 * exports are reached through plain function pointer casts instead of libffi, since their
 * signatures are fixed. Load, lookup and length failures surface as HostError, while a negative
 * code from an export is an ordinary return value.
 */
#include "tools/testhost/host_library.h"

#include <dlfcn.h>
#include <ffi.h>

#include <charconv>
#include <cstdint>
#include <optional>

namespace testhost {

namespace {

using CopyExport = int32_t (*)(char*, int32_t);
using WholeCopyExport = int32_t (*)(char*);

// dlerror clears its message when read, so the text is taken once and kept; a second read would
// give null.
std::string DlError() {
    const char* text = ::dlerror();
    return text == nullptr ? std::string("unknown error") : std::string(text);
}

// The whole text must be one number in range: "-5" gives -5, while "12a", "+5" and "2147483648"
// give nothing.
std::optional<int32_t> ParseInt(std::string_view text) {
    int32_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

HostLibrary::HostLibrary(const std::filesystem::path& file) : file_(file.string()) {
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load instead
    // of a later call.
    handle_ = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw HostError("cannot load " + file_ + ": " + DlError());
}

HostLibrary::~HostLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void* HostLibrary::Symbol(std::string_view name) const {
    ::dlerror();
    // A string_view need not end in a zero, which dlsym requires, hence the temporary string.
    void* symbol = ::dlsym(handle_, std::string(name).c_str());
    if (symbol == nullptr) {
        throw HostError("export " + std::string(name) + " not found in " + file_);
    }
    return symbol;
}

bool HostLibrary::HasExport(std::string_view name) const {
    return ::dlsym(handle_, std::string(name).c_str()) != nullptr;
}

int32_t HostLibrary::Call(std::string_view name, const std::vector<Arg>& args) const {
    void* function = Symbol(name);
    // The texts must live until the call returns; ffi takes pointers to the
    // argument values.
    std::vector<const char*> texts(args.size(), nullptr);
    // All these vectors get their full size up front because values holds addresses of their
    // elements; growing one later would leave those addresses dangling. For the arguments "abc"
    // and 7, values ends up as &texts[0] and &numbers[1].
    std::vector<int32_t> numbers(args.size(), 0);
    std::vector<const void*> pointers(args.size(), nullptr);
    std::vector<ffi_type*> types(args.size());
    std::vector<void*> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (const auto* text = std::get_if<std::string>(&args[i])) {
            texts[i] = text->c_str();
            types[i] = &ffi_type_pointer;
            values[i] = &texts[i];
        } else if (const auto* pointer = std::get_if<Pointer>(&args[i])) {
            pointers[i] = pointer->value;
            types[i] = &ffi_type_pointer;
            values[i] = &pointers[i];
        } else {
            numbers[i] = std::get<int32_t>(args[i]);
            types[i] = &ffi_type_sint32;
            values[i] = &numbers[i];
        }
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(args.size()), &ffi_type_sint32,
                     types.data()) != FFI_OK) {
        throw HostError("cannot prepare the call of " + std::string(name));
    }
    ffi_sarg result = 0;  // a small integer result fills a whole register
    ffi_call(&cif, reinterpret_cast<void (*)()>(function), &result, values.data());
    return static_cast<int32_t>(result);
}

int32_t HostLibrary::CopyWith(std::string_view copyExport, char* dest, int32_t size) const {
    return reinterpret_cast<CopyExport>(Symbol(copyExport))(dest, size);
}

int32_t HostLibrary::GetData(char* dest, int32_t size) const {
    return CopyWith("GetData", dest, size);
}

int32_t HostLibrary::GetError(char* dest, int32_t size) const {
    return CopyWith("GetError", dest, size);
}

std::string HostLibrary::Fetch(int32_t code) const {
    if (code == 0) return {};
    if (code > 0) return FetchWith("GetData", code);
    // -INT32_MIN does not fit in an int32_t, so this code has no usable length.
    if (code == INT32_MIN) throw HostError("error length out of range");
    return FetchWith("GetError", -code);
}

// A length of 0 or less returns an empty text without looking up or calling the export.
std::string HostLibrary::FetchWith(std::string_view copyExport, int32_t length) const {
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    const int32_t full = CopyWith(copyExport, text.data(), length);
    if (full != length) {
        throw HostError("the library announced " + std::to_string(length) + " bytes but " +
                        std::string(copyExport) + " holds " + std::to_string(full));
    }
    return text;
}

CallResult HostLibrary::CallAndFetch(std::string_view name, const std::vector<Arg>& args) const {
    CallResult result;
    result.code = Call(name, args);
    result.text = Fetch(result.code);
    return result;
}

// "42" becomes an integer and "str:42" the text "42". A bare "99999999999" is out of range and
// stays a text, but "int:99999999999" throws.
Arg ParseArg(std::string_view text) {
    if (text.starts_with("str:")) return std::string(text.substr(4));
    if (text.starts_with("int:")) {
        if (auto value = ParseInt(text.substr(4))) return *value;
        throw HostError("not a 32-bit integer: " + std::string(text.substr(4)));
    }
    if (auto value = ParseInt(text)) return *value;
    return std::string(text);
}

std::string HostLibrary::FetchWhole(std::string_view copyExport, int32_t length) const {
    if (length < 0) throw HostError("negative length for " + std::string(copyExport));
    constexpr size_t kGuard = 64;
    constexpr char kGuardByte = '\x5a';
    std::string buffer(static_cast<size_t>(length) + kGuard, kGuardByte);
    const auto copy = reinterpret_cast<WholeCopyExport>(Symbol(copyExport));
    const int32_t reported = copy(buffer.data());
    // With length 10 the buffer has 74 bytes, and bytes 10 to 73 must still hold the guard value.
    // A terminating zero written at byte 10 therefore counts as an overrun too.
    for (size_t i = static_cast<size_t>(length); i < buffer.size(); ++i) {
        if (buffer[i] != kGuardByte) {
            throw HostError(std::string(copyExport) + " wrote past the " + std::to_string(length) +
                            " bytes announced");
        }
    }
    if (reported != length) {
        throw HostError(std::string(copyExport) + " reported " + std::to_string(reported) +
                        " bytes, " + std::to_string(length) + " were announced");
    }
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

}  // namespace testhost
