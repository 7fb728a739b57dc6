// testhost: stands in for the design host that embeds the companion
// libraries.  Loads a library, calls one export with the arguments given and
// prints what the exchange protocol hands back.
//
//   testhost [--buffer N] [--fetch COPY-EXPORT|none] [--exit-loaded] [--worker]
//            [--window TITLE] [--wait FILE [--wait-seconds S]]
//            LIBRARY EXPORT [ARG...] [--and EXPORT [ARG...]]...
//
// ARG is "int:N", "str:TEXT", a bare decimal number (an integer) or any other
// bare text.  Output: the export's return value on the first line, then the
// fetched text (the result after a positive value, the error text after a
// negative one).  --buffer N fetches with a buffer of N bytes instead of the
// announced length, printing the bytes copied and the length returned.
// --fetch names the copy export of a result kept in a buffer of its own
// (GetData otherwise), or "none" for an export whose value is the answer
// (a negative value still fetches its error text when the library has
// GetError).
// "--and" starts the next call of the same library (the options hold for
// every call).  --window TITLE shows a main window with that title first (on
// the display, with the endpoint by which a library finds its host's
// window), so the library's forms appear over it; without a display it is
// an error (status 2).  testhost_bare is the same program without any window
// toolkit linked and without --window.  --exit-loaded ends the program with exit() while the
// library is still loaded, as many hosts do, instead of unloading it first.
// --wait FILE keeps the library loaded after the calls until FILE has been
// written (exists with a modification time not before the first call), at
// most S seconds (default 120): a host that polls the exchange folder for the
// completion of the command it sent, before it unloads the library (which
// ends a main program the library found or started).
// --worker loads the library, makes every call and unloads it (unless
// --exit-loaded) on one worker thread, which the main thread waits for
// before it ends: a host that drives the library from a thread of its own.
// Two calls of their own: "@reload" unloads the library and loads it again;
// "@thread EXPORT [ARG...]" makes that one call on a new thread and waits
// for it (a host that breaks the one-thread rule).
// Exit status: 0 when every call gave a result, 3 when one gave an error
// text, 2 when the library or an export cannot be used, 1 for a wrong
// command line, 4 when the --wait FILE was not written in time.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/testhost/host_library.h"
#if TESTHOST_WINDOW
#include "tools/testhost/host_window.h"
#endif

namespace {

int Usage() {
    std::cerr << "usage: testhost [--buffer N] [--fetch COPY-EXPORT|none] [--exit-loaded] "
                 "[--worker] [--window TITLE] [--wait FILE [--wait-seconds S]] LIBRARY EXPORT "
                 "[int:N|str:TEXT|ARG...] [--and EXPORT [ARG...]]...\n";
    return 1;
}

// The file's modification time in nanoseconds since the epoch; -1 when it
// does not exist.
long long ModifiedNs(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Waits until file was written at or after `since` (ns); false after
// `seconds`.
bool WaitForWrite(const std::string& file, long long since, long seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (ModifiedNs(file) < since) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

long long NowNs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

// One call: prints its value and the fetched text; true for a result.
bool RunCall(const testhost::HostLibrary& library, const std::string& name,
             const std::vector<std::string>& words, long buffer, const std::string& copyExport) {
    std::vector<testhost::Arg> args;
    for (const std::string& word : words) args.push_back(testhost::ParseArg(word));
    const int32_t code = library.Call(name, args);
    std::cout << code << '\n';
    // A library without GetError (the rigging kernel) answers with the value
    // alone, negative values too.
    const bool error = code < 0 && library.HasExport("GetError");
    if (!error && copyExport == "none") return true;
    const std::string copy = error ? "GetError" : copyExport;
    if (buffer < 0) {
        std::cout << (error ? library.Fetch(code) : library.FetchWith(copy, code)) << '\n';
    } else if (code != 0) {
        std::string text(static_cast<size_t>(buffer), '\0');
        const auto size = static_cast<int32_t>(buffer);
        const int32_t full = error ? library.GetError(text.data(), size)
                                   : library.CopyWith(copy, text.data(), size);
        text.resize(std::min<size_t>(text.size(), static_cast<size_t>(std::max(full, 0))));
        std::cout << text << '\n' << full << '\n';
    }
    return !error;
}

// What the command line asks for.
struct Options {
    long buffer = -1;
    std::string copyExport = "GetData";
    bool exitLoaded = false;
    bool worker = false;
    std::string windowTitle;
    std::string waitFile;
    long waitSeconds = 120;
    std::string library;
    std::vector<std::vector<std::string>> calls;
};

// Makes the calls in order on the library (loaded anew by "@reload"); the
// exit status.  The library stays loaded in `library` afterwards.
int RunCalls(const Options& o, std::unique_ptr<testhost::HostLibrary>& library) {
    if (!library) library = std::make_unique<testhost::HostLibrary>(o.library);
    // File times have a coarse granularity: a write in the same tick as the
    // call counts.
    const long long called = NowNs() - 20000000LL;
    bool allResults = true;
    for (const auto& call : o.calls) {
        if (call.front() == "@reload") {
            library.reset();
            library = std::make_unique<testhost::HostLibrary>(o.library);
            continue;
        }
        const bool ownThread = call.front() == "@thread";
        const std::vector<std::string> args(call.begin() + (ownThread ? 2 : 1), call.end());
        const std::string& name = call[ownThread ? 1 : 0];
        if (!ownThread) {
            allResults = RunCall(*library, name, args, o.buffer, o.copyExport) && allResults;
            continue;
        }
        bool result = false;
        std::exception_ptr failure;
        std::thread([&] {
            try {
                result = RunCall(*library, name, args, o.buffer, o.copyExport);
            } catch (...) {
                failure = std::current_exception();
            }
        }).join();
        if (failure) std::rethrow_exception(failure);
        allResults = result && allResults;
    }
    int status = allResults ? 0 : 3;
    if (allResults && !o.waitFile.empty() && !WaitForWrite(o.waitFile, called, o.waitSeconds)) {
        std::cerr << "testhost: " << o.waitFile << " not written within " << o.waitSeconds
                  << " s\n";
        status = 4;
    }
    return status;
}

// RunCalls on the calling thread or on a worker; unloads the library on the
// same thread unless it is to stay loaded.
int Run(const Options& o, std::unique_ptr<testhost::HostLibrary>& library) {
    const auto runAll = [&] {
        const int status = RunCalls(o, library);
        if (!o.exitLoaded) library.reset();
        return status;
    };
    if (!o.worker) return runAll();
    int status = 2;
    std::exception_ptr failure;
    std::thread([&] {
        try {
            status = runAll();
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure) std::rethrow_exception(failure);
    return status;
}

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    Options o;
    size_t next = 0;
    while (next < words.size() && words[next].starts_with("--")) {
        if (words[next] == "--exit-loaded" || words[next] == "--worker") {
            (words[next] == "--worker" ? o.worker : o.exitLoaded) = true;
            ++next;
            continue;
        }
        if (next + 1 >= words.size()) return Usage();
        const std::string& value = words[next + 1];
        if (words[next] == "--buffer") {
            char* end = nullptr;
            o.buffer = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || o.buffer < 0 || o.buffer > INT32_MAX)
                return Usage();
        } else if (words[next] == "--fetch") {
            o.copyExport = value;
#if TESTHOST_WINDOW
        } else if (words[next] == "--window") {
            o.windowTitle = value;
#endif
        } else if (words[next] == "--wait") {
            o.waitFile = value;
        } else if (words[next] == "--wait-seconds") {
            char* end = nullptr;
            o.waitSeconds = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || o.waitSeconds < 0) return Usage();
        } else {
            return Usage();
        }
        next += 2;
    }
    if (words.size() < next + 2) return Usage();
    // The calls: EXPORT ARG... separated by "--and".
    o.library = words[next];
    o.calls.resize(1);
    for (size_t i = next + 1; i < words.size(); ++i) {
        if (words[i] == "--and") {
            o.calls.emplace_back();
            continue;
        }
        o.calls.back().push_back(words[i]);
    }
    for (const auto& call : o.calls) {
        if (call.empty() || (call.front() == "@thread" && call.size() < 2)) return Usage();
    }
    try {
#if TESTHOST_WINDOW
        // The host's window outlives the library (declared first).
        std::unique_ptr<testhost::HostWindow> window;
        if (!o.windowTitle.empty()) {
            window = testhost::HostWindow::Open(o.windowTitle);
            if (!window) throw testhost::HostError("--window: no display can be reached");
        }
#endif
        std::unique_ptr<testhost::HostLibrary> library;
        const int status = Run(o, library);
        if (o.exitLoaded) {
            std::cout.flush();
            // exit() leaves the library loaded (the object is never
            // destroyed): its end runs from the exit handlers.
            std::exit(status);
        }
        return status;
    } catch (const testhost::HostError& e) {
        std::cerr << "testhost: " << e.what() << '\n';
        return 2;
    }
}
