/*
 * Writes log lines to a file that is reopened for each line, and connects message boxes of
 * unattended runs to that log and to standard error. Open only proves that the file can be created
 * and remembers path and mode; WriteLine later opens it anew with the flags of that mode. One
 * mutex guards both strings, and an empty mode means closed.
 */
#include "app/doc/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ui/message_box.h"

// Defined before kRouted, so it is constructed before the sink that uses it is installed.
CLogFile g_Log;

namespace {

// open(2) flags for a C run-time mode; -1 for modes a log cannot use.
int FlagsOf(const std::string& mode) {
    // Dropping 'b' and 't' wherever they stand makes "wt+" equal to "w+". Line ends are produced
    // by WriteLine, so the distinction has no effect.
    std::string m;
    for (char c : mode) {
        if (c != 'b' && c != 't') m += c;
    }
    if (m == "w" || m == "w+") return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    if (m == "a" || m == "a+") return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    return -1;
}

// write() may take only part of the data or be interrupted by a signal, so it continues from the
// bytes already done.
bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Initialising this constant installs the sink during static initialisation, without an explicit
// call.
const bool kRouted = (RouteUnattendedBoxesToLog(), true);

}  // namespace

bool CLogFile::Open(const std::string& path, const std::string& mode) {
    std::lock_guard lock(m_mutex);
    m_path = path;
    // Clearing the mode first leaves the log closed on each failing return below, even if it was
    // open before.
    m_mode.clear();
    if (FlagsOf(mode) < 0) return false;
    // O_TRUNC is fixed here, so even a log opened with "a" starts empty.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    m_mode = mode;
    return true;
}

void CLogFile::Close() {
    std::lock_guard lock(m_mutex);
    // The path is kept, so Path() still answers after closing.
    m_mode.clear();
}

bool CLogFile::IsOpen() const {
    // The mutex is not recursive: Printf calls this and then WriteLine, each taking the lock on
    // its own.
    std::lock_guard lock(m_mutex);
    return !m_path.empty() && !m_mode.empty();
}

std::string CLogFile::Path() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

void CLogFile::WriteLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    char previous = 0;
    for (char c : text) {
        // Only a bare '\n' gains a '\r': "a\nb" becomes "a\r\nb", while an existing "\r\n" is
        // unchanged.
        if (c == '\n' && previous != '\r') line += '\r';
        line += c;
        previous = c;
    }
    line += "\r\n";
    // One lock around open, write and close: lines of different threads
    // never interleave, and with O_APPEND one write() keeps them whole for
    // other processes too.
    std::lock_guard lock(m_mutex);
    if (m_path.empty() || m_mode.empty()) return;
    const int fd = ::open(m_path.c_str(), FlagsOf(m_mode), 0644);
    if (fd < 0) return;
    WriteAll(fd, line);
    ::close(fd);
}

namespace {

// One line, with the CR LF of box texts as plain line ends.
void WriteToStderr(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    for (char c : text)
        if (c != '\r') line += c;
    line += '\n';
    WriteAll(STDERR_FILENO, line);
}

}  // namespace

void LogNotice(std::string_view line) {
    g_Log.WriteLine(line);
    if (platform::MessageBoxService::Unattended()) WriteToStderr(line);
}

void RouteUnattendedBoxesToLog() {
    (void)kRouted;
    platform::MessageBoxService::SetLineSink([](std::string_view line) {
        g_Log.WriteLine(line);
        // The log line above keeps the prefix; only the copy for standard error loses it.
        std::string_view text = line;
        if (text.starts_with(platform::MessageBoxService::kUnattendedPrefix))
            text.remove_prefix(platform::MessageBoxService::kUnattendedPrefix.size());
        WriteToStderr(text);
    });
}
