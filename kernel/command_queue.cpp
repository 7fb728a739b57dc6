/*
 * Passes commands from the threads that add them to a host that polls, first in, first out, and
 * builds the YAML only when asked. Measuring and fetching lock separately, so a length holds for
 * the next fetch as long as nobody else takes or clears in between; new commands go to the back
 * and do not disturb it.
 */
#include "kernel/command_queue.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/exception.h"

namespace oskel {

namespace {

int32_t ByteLength(const std::string& text) {
    // The host receives lengths as int32_t, so a longer text throws instead of wrapping to a
    // negative number.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw common::Exception("command text too long");
    }
    return static_cast<int32_t>(text.size());
}

}  // namespace

std::string TCommand::Yaml() const {
    return "--- !ruby/object:Hallmoor::TMsg\nMsg: " + std::to_string(Msg) +
           "\nValue: " + std::to_string(Value) + "\nParam: " + Param + "\n";
}

void TCommandQueue::AddCommand(int32_t msg, int32_t value, std::string_view param) {
    const std::lock_guard guard(lock_);
    commands_.push_back({msg, value, std::string(param)});
}

int32_t TCommandQueue::PeekLength() const {
    const std::lock_guard guard(lock_);
    return commands_.empty() ? 0 : ByteLength(commands_.front().Yaml());
}

std::optional<TCommand> TCommandQueue::Take() {
    const std::lock_guard guard(lock_);
    if (commands_.empty()) return std::nullopt;
    TCommand command = std::move(commands_.front());
    commands_.pop_front();
    return command;
}

size_t TCommandQueue::Count() const {
    const std::lock_guard guard(lock_);
    return commands_.size();
}

void TCommandQueue::Clear() {
    const std::lock_guard guard(lock_);
    commands_.clear();
}

TCommandQueue& TheCommandQueue() {
    static TCommandQueue queue;
    return queue;
}

int32_t MsgGetDataLen() {
    return TheCommandQueue().PeekLength();
}

int32_t MsgGetData(char* dest, int32_t size) {
    const std::optional<TCommand> command = TheCommandQueue().Take();
    if (!command) return 0;
    const std::string yaml = command->Yaml();
    const int32_t length = ByteLength(yaml);
    // The command is already out of the queue here: a null or short buffer loses the rest, and
    // only the returned full length reveals it.
    if (dest != nullptr && size > 0) {
        std::memcpy(dest, yaml.data(), std::min<size_t>(static_cast<size_t>(size), yaml.size()));
    }
    return length;
}

}  // namespace oskel
