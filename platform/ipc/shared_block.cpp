/*
 * Creates, fills, seals and reads memory blocks backed by a memfd. On the sending side the order
 * is Create, Write as often as needed, then Seal, after which Write refuses. On the receiving side
 * Adopt checks a descriptor and yields a block that is already sealed. Write and Read map the
 * memory just for one call, and the block owns its descriptor until it is moved from or destroyed.
 */
#include "platform/ipc/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/ipc/ipc_error.h"

namespace platform {

namespace {

// Seal sets these and Adopt demands them, so both sides must agree on this set.
constexpr unsigned kRequiredSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// Reads errno, so it has to be called right after the failing system call.
[[noreturn]] void FailBlock(const std::string& what) {
    throw IpcError("shared block: " + what + ": " + std::strerror(errno));
}

// A read-only or writable mapping that is undone on every way out.
class BlockMapping {
public:
    BlockMapping(int fd, size_t size, bool writable) : size_(size) {
        addr_ =
            ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
        // When a constructor throws, the destructor does not run, so MAP_FAILED does not reach
        // munmap.
        if (addr_ == MAP_FAILED) FailBlock("cannot map");
    }
    ~BlockMapping() { ::munmap(addr_, size_); }
    BlockMapping(const BlockMapping&) = delete;
    BlockMapping& operator=(const BlockMapping&) = delete;
    char* Bytes() const { return static_cast<char*>(addr_); }

private:
    void* addr_;
    size_t size_;
};

}  // namespace

SharedBlock::SharedBlock(SharedBlock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      sealed_(std::exchange(other.sealed_, false)) {}

SharedBlock& SharedBlock::operator=(SharedBlock&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        sealed_ = std::exchange(other.sealed_, false);
    }
    return *this;
}

SharedBlock::~SharedBlock() {
    Reset();
}

void SharedBlock::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    sealed_ = false;
}

SharedBlock SharedBlock::Create(size_t size, std::string_view debugName) {
    if (size == 0 || size > kMaxBytes) {
        throw IpcError("shared block: size " + std::to_string(size) + " outside 1.." +
                       std::to_string(kMaxBytes));
    }
    const std::string name(debugName);
    const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) FailBlock("cannot create");
    SharedBlock block;
    // Owned before ftruncate, so that a failure there closes the descriptor while the exception
    // unwinds.
    block.fd_ = fd;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) FailBlock("cannot size");
    block.size_ = size;
    return block;
}

SharedBlock SharedBlock::Adopt(int fd) {
    SharedBlock block;
    block.fd_ = fd;  // closed by the destructor when a check fails
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0) throw IpcError("shared block: the descriptor is not a memory file");
    // Tested before the size is read: with growing and shrinking sealed, the size that fstat
    // reports can no longer change.
    if ((static_cast<unsigned>(seals) & kRequiredSeals) != kRequiredSeals) {
        throw IpcError("shared block: the block is not sealed");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) FailBlock("cannot read the size");
    if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > kMaxBytes) {
        throw IpcError("shared block: size " + std::to_string(st.st_size) + " outside 1.." +
                       std::to_string(kMaxBytes));
    }
    block.size_ = static_cast<size_t>(st.st_size);
    block.sealed_ = true;
    return block;
}

void SharedBlock::Write(size_t offset, std::string_view bytes) {
    if (!Valid()) throw IpcError("shared block: no block");
    if (sealed_) throw IpcError("shared block: the block is sealed");
    // Subtracting avoids the overflow that offset + bytes.size() could have. With size_ 100 and
    // offset 90, 10 bytes fit and 11 do not; offset 100 is accepted for an empty write.
    if (offset > size_ || bytes.size() > size_ - offset) {
        throw IpcError("shared block: " + std::to_string(bytes.size()) +
                       " bytes do not fit at offset " + std::to_string(offset));
    }
    if (bytes.empty()) return;
    // The writable mapping must be gone before Seal, since the kernel refuses F_SEAL_WRITE while
    // one exists; map ends with this call.
    const BlockMapping map(fd_, size_, true);
    std::memcpy(map.Bytes() + offset, bytes.data(), bytes.size());
}

void SharedBlock::Seal() {
    if (!Valid()) throw IpcError("shared block: no block");
    if (sealed_) return;
    // F_SEAL_SEAL also closes the set of seals; Adopt does not ask for it.
    if (::fcntl(fd_, F_ADD_SEALS, kRequiredSeals | F_SEAL_SEAL) != 0) FailBlock("cannot seal");
    sealed_ = true;
}

std::string SharedBlock::Read(size_t offset, size_t count) const {
    if (!Valid()) throw IpcError("shared block: no block");
    if (offset > size_ || count > size_ - offset) {
        throw IpcError("shared block: " + std::to_string(count) + " bytes at offset " +
                       std::to_string(offset) + " lie outside the block of " +
                       std::to_string(size_));
    }
    if (count == 0) return {};
    const BlockMapping map(fd_, size_, false);
    return std::string(map.Bytes() + offset, count);
}

}  // namespace platform
