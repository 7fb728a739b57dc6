/*
 * Keeps the last result text and the last error text until the host fetches them. Storing returns
 * a signed length, and the copy functions hand out the bytes later without emptying the buffer.
 * Result and error are separate, so storing one leaves the other in place. A single mutex covers
 * both, and each public function takes it itself.
 */
#include "common/result_exchange.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/text.h"

namespace common {

namespace {

struct Buffers {
    std::mutex lock;
    std::string data;
    std::string error;
};

Buffers& TheBuffers() {
    // Created on the first call, which C++ makes thread-safe, so no global initialisation order
    // matters.
    static Buffers buffers;
    return buffers;
}

// Well-formed UTF-8 passes unchanged; bad bytes become U+FFFD.
std::string WellFormed(std::string_view text) {
    if (platform::IsValidUtf8(text)) return std::string(text);
    return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
}

// Returns the full length even if fewer bytes were copied, so a call with a null dest asks for the
// size needed. The caller must hold the lock.
int32_t Copy(const std::string& text, char* dest, int32_t size) {
    if (dest != nullptr && size > 0 && !text.empty()) {
        std::memcpy(dest, text.data(), std::min<size_t>(static_cast<size_t>(size), text.size()));
    }
    return static_cast<int32_t>(text.size());
}

// Both store functions keep to this limit, which makes the casts of lengths to int32_t exact.
constexpr size_t kMaxLength = static_cast<size_t>(std::numeric_limits<int32_t>::max());

}  // namespace

int32_t SetData(std::string_view text) {
    std::string stored = WellFormed(text);
    // Measured after the repair, since U+FFFD takes three bytes and can lengthen the text. A throw
    // here leaves the previous result in place.
    if (stored.size() > kMaxLength) throw Exception("result text too long for the exchange");
    auto& buffers = TheBuffers();
    const std::lock_guard guard(buffers.lock);
    buffers.data = std::move(stored);
    return static_cast<int32_t>(buffers.data.size());
}

int32_t SetError(std::string_view text) noexcept {
    auto& buffers = TheBuffers();
    try {
        std::string stored = text.empty() ? std::string(kEmptyErrorText) : WellFormed(text);
        // Cut instead of refused, because this function must not throw.
        if (stored.size() > kMaxLength) stored.resize(kMaxLength);
        try {
            // Sent before the lock is taken, so a slow trace does not hold up other threads.
            TheDebugOutput().SendMsg("Error:" + stored);
        } catch (...) {  // tracing never fails its caller
        }
        const std::lock_guard guard(buffers.lock);
        buffers.error = std::move(stored);
        return -static_cast<int32_t>(buffers.error.size());
    } catch (...) {
        // Out of memory: a text within the string's inline capacity needs no
        // allocation, so the host still learns that the call failed.
        const std::lock_guard guard(buffers.lock);
        // 13 bytes, so the host receives -13.
        buffers.error.assign("Out of memory");
        return -static_cast<int32_t>(buffers.error.size());
    }
}

int32_t CopyData(char* dest, int32_t size) noexcept {
    auto& buffers = TheBuffers();
    const std::lock_guard guard(buffers.lock);
    return Copy(buffers.data, dest, size);
}

int32_t CopyError(char* dest, int32_t size) noexcept {
    auto& buffers = TheBuffers();
    const std::lock_guard guard(buffers.lock);
    return Copy(buffers.error, dest, size);
}

void ClearExchange() noexcept {
    auto& buffers = TheBuffers();
    const std::lock_guard guard(buffers.lock);
    buffers.data.clear();
    buffers.error.clear();
}

}  // namespace common
