// Shared memory blocks that travel with a message (what a named file mapping
// is to a window message): an anonymous memory file (memfd) that the sender
// fills, seals against any further change and hands over as a descriptor.
// The receiver maps it read-only; the seals guarantee that its size and its
// bytes stay as they were when the frame was checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class SharedBlock {
public:
    // The largest block a frame may carry.  A sender refuses bigger ones and
    // a receiver drops frames that bring one.
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    SharedBlock() = default;
    SharedBlock(SharedBlock&& other) noexcept;
    SharedBlock& operator=(SharedBlock&& other) noexcept;
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    ~SharedBlock();

    // A new writable block of size bytes (zero-filled).  Throws IpcError when
    // the size is 0 or above kMaxBytes, or the system refuses.
    static SharedBlock Create(size_t size, std::string_view debugName = "corvane-block");
    // Takes over a received descriptor.  Throws IpcError (and closes fd)
    // unless it is a memory file that is sealed against writing, growing and
    // shrinking and no larger than kMaxBytes.
    static SharedBlock Adopt(int fd);

    bool Valid() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    size_t Size() const { return size_; }
    bool Sealed() const { return sealed_; }

    // Copies bytes into the block at offset (before sealing).  Throws
    // IpcError when they do not fit or the block is sealed.
    void Write(size_t offset, std::string_view bytes);
    // Seals the block: from now on nobody can change its size or bytes.
    void Seal();
    // count bytes from offset.  Throws IpcError when the range lies outside
    // the block.
    std::string Read(size_t offset, size_t count) const;

private:
    void Reset();
    int fd_ = -1;
    size_t size_ = 0;
    bool sealed_ = false;
};

}  // namespace platform
