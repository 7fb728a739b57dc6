// The program's log files.  A log is written one line at a time: each line
// opens the file, is written in one piece and closes it again, so a crash
// loses at most the line being written and other programs may read the file
// at any time.  Lines from several threads never interleave.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "app/doc/message_format.h"

class CLogFile {
public:
    // The largest line a log writes; longer texts are cut.
    static constexpr std::size_t kMaxLine = 2047;

    CLogFile() = default;
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Creates (empties) the file at path; only when that works does the log
    // open, with `mode` ("a", "a+", "w", "w+", optionally with 'b' or 't')
    // used for every later line.  Otherwise, or for another mode, the log
    // stays closed and later lines are dropped.
    bool Open(const std::string& path, const std::string& mode);
    void Close();
    bool IsOpen() const;
    std::string Path() const;

    // One line: the text and a line end.  The file gets CR LF line ends, as
    // text written for Windows peers does (a bare "\n" inside the text too).
    // Dropped when the log is closed or the file cannot be opened.
    void WriteLine(std::string_view text);

    // printf-style; the arguments are checked against the format (see
    // message_format.h), the format should be a literal of the program.
    template <class... A>
    void Printf(std::string_view format, const A&... args) {
        if (!IsOpen()) return;
        const platform::FormatArg list[] = {platform::FormatArg(args)..., platform::FormatArg(0)};
        WriteLine(FormatCText(format, {list, sizeof...(A)}, kMaxLine));
    }

private:
    mutable std::mutex m_mutex;
    std::string m_path;
    std::string m_mode;  // empty while closed
};

// The program log (VelmLog.txt beside the program; opened by the start-up
// when the log switch is given).
extern CLogFile g_Log;

template <class... A>
void LogPrintf(std::string_view format, const A&... args) {
    g_Log.Printf(format, args...);
}

// A line the user must hear of without a box: written to g_Log and, while
// the program runs unattended (hidden, nobody sees boxes, the log may be
// off), to standard error as well.
void LogNotice(std::string_view line);

// Routes the lines of message boxes that an unattended run does not show
// into g_Log and standard error (without the "statt MessageBox: " prefix
// there).  Done once at start-up of the library; tests may change it.
void RouteUnattendedBoxesToLog();
