/*
 * Holds a document's bytes in one string, which is either appended to or read forward from
 * position_; the factory fixes the direction, and using the other one throws ArchiveError. Running
 * out of data does not throw: Read returns fewer bytes and ReadString returns false.
 */
#include "platform/ui/archive.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

Archive::Archive(Mode mode, std::string bytes, std::string filePath)
    : mode_(mode), bytes_(std::move(bytes)), filePath_(std::move(filePath)) {}

Archive Archive::ForStoring(std::string filePath) {
    return Archive(Mode::Store, {}, std::move(filePath));
}

Archive Archive::ForLoading(std::string bytes, std::string filePath) {
    return Archive(Mode::Load, std::move(bytes), std::move(filePath));
}

std::string Archive::GetFileName() const {
    const auto slash = filePath_.find_last_of('/');
    return slash == std::string::npos ? filePath_ : filePath_.substr(slash + 1);
}

void Archive::Write(std::string_view bytes) {
    if (!IsStoring()) throw ArchiveError("write to a loading archive");
    bytes_.append(bytes);
}

std::size_t Archive::Read(char* buffer, std::size_t max) {
    if (!IsLoading()) throw ArchiveError("read from a storing archive");
    // The inner min keeps the unsigned subtraction from wrapping if position_ lies past the end,
    // as it can after TakeBytes.
    const std::size_t n = std::min(max, bytes_.size() - std::min(position_, bytes_.size()));
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

bool Archive::ReadString(std::string& line) {
    if (!IsLoading()) throw ArchiveError("read from a storing archive");
    if (AtEnd()) return false;
    // "a\r\nb" gives "a" and position 3, then "b" and position 4, then false.
    const auto end = bytes_.find('\n', position_);
    const std::size_t stop = end == std::string::npos ? bytes_.size() : end;
    line.assign(bytes_, position_, stop - position_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    position_ = end == std::string::npos ? bytes_.size() : end + 1;
    return true;
}

}  // namespace platform
