/*
 * Unpacks a ZIP archive into a folder in three passes. UnpackZip first checks the names, types and
 * sizes of the entries against the limits, with SafeEntryPath turning stored names into relative
 * paths; then it writes the contents to temporary files beside their final places, and last it
 * renames them. A Written record notes the folders and temporary files made on the way, and its
 * destructor takes them back unless the end was reached. Failures leave as exceptions, mostly
 * through Refuse, which is what sets off that cleanup.
 */
#include "utility/zip_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/exception.h"

namespace fwutil {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxEntryPath = 4096;
constexpr std::size_t kMaxNamePart = 255;

// Throws, so destructors in the callers do their cleanup. A plain file descriptor has none and
// must be closed before this is called.
[[noreturn]] void Refuse(const fs::path& archive, const std::string& why) {
    throw common::Exception("archive " + archive.string() + ": " + why);
}

struct ZipCloser {
    // Frees the archive without writing anything back to it, which suits one opened for reading.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// One checked entry. The index is its number in the archive, which can differ from its position in
// the list because entries for the target folder itself are left out.
struct Entry {
    zip_uint64_t index = 0;
    std::string relative;  // without a trailing '/'
    bool folder = false;
    zip_uint64_t size = 0;
};

// What one unpacking wrote so far, undone on failure.
struct Written {
    std::vector<fs::path> createdFolders;              // in creation order
    std::vector<std::pair<fs::path, fs::path>> files;  // temporary -> final place
    bool done = false;

    ~Written() {
        if (done) return;
        for (const auto& [temporary, place] : files) ::unlink(temporary.c_str());
        // Runs backwards so that children go before their parents: with "a" and then "a/b" made,
        // "a/b" has to be removed first or "a" would not be empty.
        for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it) {
            ::rmdir(it->c_str());  // only when empty
        }
    }
};

// Makes the folders of relative below root, refusing links and files on the
// way.  root itself must exist.
void MakeFolders(const fs::path& archive, const fs::path& root, const fs::path& relative,
                 Written& written) {
    fs::path at = root;
    // For "a/b" this checks or makes root/a, then root/a/b. An empty relative path, as for a file
    // at the top level, makes nothing.
    for (const fs::path& part : relative) {
        at /= part;
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report the folder behind it.
        if (::lstat(at.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                Refuse(archive, at.string() + " is a link; nothing is unpacked through it");
            if (!S_ISDIR(st.st_mode)) Refuse(archive, at.string() + " is not a folder");
            continue;
        }
        if (::mkdir(at.c_str(), 0755) != 0) {
            Refuse(archive, "cannot make " + at.string() + ": " + std::strerror(errno));
        }
        written.createdFolders.push_back(at);
    }
}

bool WriteAllBytes(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next turn
        // sends the remaining 25536. On failure errno is left for the caller to report.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Turns a stored name into a relative path with '/' as separator, dropping empty and "." parts:
// "a\.\b//c.txt" becomes "a/b/c.txt". A folder keeps one trailing '/', and an empty result means
// the target folder itself. Any ".." is refused, even in "a/../b", which would stay inside.
std::string SafeEntryPath(std::string_view entryName) {
    const auto refuse = [&](const char* why) -> std::string {
        throw common::Exception("the archive entry \"" + std::string(entryName) + "\" " + why);
    };
    if (entryName.empty()) return refuse("has no name");
    if (entryName.size() > kMaxEntryPath) return refuse("has a name that is too long");
    std::string name(entryName);
    for (char& c : name) {
        // Converted before the later tests, so that "..\x" is seen as a ".." part and "\x" as an
        // absolute path.
        if (c == '\\') c = '/';
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so
        // as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return refuse("holds a control character");
        if (c == ':') return refuse("names a drive or a stream (':')");
    }
    if (name.front() == '/') return refuse("is an absolute path");
    const bool folder = name.back() == '/';
    std::string relative;
    std::size_t start = 0;
    while (start <= name.size()) {
        // Without a further '/' find gives npos, and min turns that into the end of the name. For
        // "a/b" the parts are [0,1) and [2,3), then start is 4 and the loop ends; a trailing '/'
        // adds one empty part, which is skipped.
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part == "..") return refuse("leads out of its folder (\"..\")");
        if (part.size() > kMaxNamePart) return refuse("has a name part that is too long");
        if (!part.empty() && part != ".") {
            if (!relative.empty()) relative += '/';
            relative += part;
        }
        start = end + 1;
    }
    if (relative.empty()) return folder ? std::string() : refuse("names no file");
    return folder ? relative + '/' : relative;
}

void UnpackZip(const fs::path& archive, const fs::path& folder, const UnpackLimits& limits,
               const UnpackProgress& progress) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Copied before zip_error_fini, which may free the text.
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        Refuse(archive, message);
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0) Refuse(archive, "cannot be read");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
        Refuse(archive, "has more than " + std::to_string(limits.maxEntries) + " entries");
    }

    // Every entry is checked before anything is written.
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // libzip marks in valid which fields it filled in; name and size are both needed below.
        if (zip_stat_index(zip.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            Refuse(archive, "entry " + std::to_string(i) + " cannot be read");
        }
        Entry entry;
        entry.index = i;
        entry.relative = SafeEntryPath(st.name);
        entry.folder = entry.relative.empty() || entry.relative.back() == '/';
        if (entry.folder && !entry.relative.empty()) entry.relative.pop_back();
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip.get(), i, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives
            // 0xA1FF, whose type bits 0xA000 mean a link. A type of 0 says nothing, and the
            // trailing '/' of the name decides.
            const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
            if (type == S_IFLNK) {
                Refuse(archive, "the entry \"" + std::string(st.name) + "\" is a link");
            }
            if (type == S_IFDIR) {
                entry.folder = true;
            } else if (type != 0 && type != S_IFREG) {
                Refuse(archive, "the entry \"" + std::string(st.name) + "\" is not a file");
            }
        }
        if (entry.relative.empty()) continue;  // "./": the folder itself
        entry.size = entry.folder ? 0 : st.size;
        // The size is tested alone first because the sum could wrap: with a limit of 100 and a
        // total of 60, a stated size of 2^64 - 10 would add up to 50.
        if (entry.size > limits.maxBytes || total + entry.size > limits.maxBytes) {
            Refuse(archive, "unpacks to more than " + std::to_string(limits.maxBytes) + " bytes");
        }
        total += entry.size;
        entries.push_back(std::move(entry));
    }

    std::error_code ec;
    Written written;
    if (!fs::exists(folder, ec)) {
        // The target folder and its missing parents are this archive's.
        std::vector<fs::path> missing;
        // Collects from the inside out up to the first folder that exists, and the loop below
        // makes them in reverse: with just /a present, /a/b comes before /a/b/c.
        for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
            // The root is its own parent, so the walk has to stop there.
            if (p == p.parent_path()) break;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            // A target written as "out/" is listed as "out/" and "out", so the second mkdir finds
            // the folder already there; that is no error.
            if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) {
                Refuse(archive, "cannot make " + it->string() + ": " + std::strerror(errno));
            }
            written.createdFolders.push_back(*it);
        }
    }

    std::vector<char> buffer(64 * 1024);
    std::uint64_t position = 0;
    for (const Entry& entry : entries) {
        ++position;
        // Called before the entry is worked on, counting from 1 to the number of entries kept by
        // the check.
        if (progress) progress(position, entries.size());
        const fs::path relative(entry.relative);
        if (entry.folder) {
            MakeFolders(archive, folder, relative, written);
            continue;
        }
        // The archive need not list its folders; those on the way to a file are made here.
        MakeFolders(archive, folder, relative.parent_path(), written);
        const fs::path place = folder / relative;
        // In the same folder as the final place, so that the later rename stays within one file
        // system. mkstemp replaces the six X in the string itself, which then holds the real name.
        std::string temporary =
            (place.parent_path() / ("." + place.filename().string() + ".part-XXXXXX")).string();
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0)
            Refuse(archive, "cannot write beside " + place.string() + ": " + std::strerror(errno));
        // Noted as soon as the file exists, so that every failure from here on removes it.
        written.files.emplace_back(temporary, place);
        ::fchmod(fd, 0644);  // never execute bits, whatever the archive says
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip.get(), entry.index, 0));
        if (!in) {
            ::close(fd);
            Refuse(archive, "the entry \"" + entry.relative + "\": " + zip_strerror(zip.get()));
        }
        std::uint64_t copied = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0) {
                ::close(fd);
                Refuse(archive, "the entry \"" + entry.relative +
                                    "\" is damaged: " + zip_file_strerror(in.get()));
            }
            if (n == 0) break;
            copied += static_cast<std::uint64_t>(n);
            // The limits were checked against the stated size, so an entry that yields more is
            // stopped here, before the surplus is written.
            if (copied > entry.size) {
                ::close(fd);
                Refuse(archive, "the entry \"" + entry.relative + "\" is larger than it says");
            }
            if (!WriteAllBytes(fd, buffer.data(), static_cast<std::size_t>(n))) {
                // Read before close, which may overwrite errno.
                const std::string why = std::strerror(errno);
                ::close(fd);
                Refuse(archive, "cannot write " + place.string() + ": " + why);
            }
        }
        // Two separate statements, so that close runs even when fsync failed. close can itself
        // report a failed write.
        const bool synced = ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!synced || !closed || copied != entry.size) {
            Refuse(archive, "the entry \"" + entry.relative + "\" could not be written whole");
        }
    }
    // Everything is out: the files move to their places.
    for (const auto& [temporary, place] : written.files) {
        // Replaces a file already at that place; if a link stands there, the link is replaced and
        // not what it points to. Of two entries with the same path the later one remains.
        fs::rename(temporary, place, ec);
        if (ec) Refuse(archive, "cannot store " + place.string() + ": " + ec.message());
    }
    // Set last: from here the destructor leaves files and folders in place.
    written.done = true;
}

}  // namespace fwutil
