// The byte stream a document serialises to and from.  A storing archive
// collects bytes in memory; the document base writes them to the file
// atomically once serialisation has succeeded, so a failure never leaves a
// half-written file.  A loading archive holds the whole file.  Archives
// without a path are memory archives (undo snapshots, clipboard).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Thrown by readers and writers that meet bad data or a short stream; the
// document base catches it (and any std::exception) and reports the failure.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Archive {
public:
    enum class Mode { Store, Load };

    static Archive ForStoring(std::string filePath = {});
    static Archive ForLoading(std::string bytes, std::string filePath = {});

    bool IsStoring() const { return mode_ == Mode::Store; }
    bool IsLoading() const { return mode_ == Mode::Load; }

    // Full path of the file ('/' separators) and its last component; both
    // empty for a memory archive.
    const std::string& GetFilePath() const { return filePath_; }
    std::string GetFileName() const;

    // Storing.
    void Write(std::string_view bytes);
    void WriteString(std::string_view text) { Write(text); }

    // Loading.  Read copies up to `max` bytes and returns how many.
    std::size_t Read(char* buffer, std::size_t max);
    // One line without its end (LF or CR LF); false at the end of the data.
    bool ReadString(std::string& line);
    bool AtEnd() const { return position_ >= bytes_.size(); }
    std::size_t Position() const { return position_; }

    // The whole content (what was written, or what is being read).
    const std::string& Bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }

private:
    Archive(Mode mode, std::string bytes, std::string filePath);
    Mode mode_;
    std::string bytes_;
    std::string filePath_;
    std::size_t position_ = 0;
};

}  // namespace platform
