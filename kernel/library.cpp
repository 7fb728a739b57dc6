/*
 * Holds the state shared by the library's exports and brings its services up and down in a fixed
 * order. StartLibrary fills the LibraryState behind Library() with the process and host window,
 * which the message box later uses; StopLibrary ends what could still be running. The resource
 * setters store the host's paths, and the registry path must be set before the BAU counters can be
 * read or written. Progress calls steer one TMyThread kept in the same state. The database
 * transfers use none of it: each loads a fresh list and saves it.
 */
#include "kernel/library.h"

#include <unistd.h>

#include <filesystem>

#include "common/debug_output.h"
#include "common/forms/library_forms.h"
#include "common/globals.h"
#include "common/language.h"
#include "common/objects/fields.h"
#include "common/objects/scaffold.h"
#include "common/process/endpoint_windows.h"
#include "common/process/tekrin_tool.h"
#include "common/tools.h"
#include "common/values_checker.h"
#include "kernel/anker.h"
#include "kernel/command_queue.h"
#include "kernel/communication.h"
#include "kernel/dialogs.h"
#include "kernel/gaeb.h"
#include "kernel/print_form.h"
#include "kernel/registry_values.h"
#include "platform/base/files.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace oskel {

namespace fs = std::filesystem;

namespace {

common::TDebugOutput& Trace() {
    return common::TheDebugOutput();
}

}  // namespace

// ---------------------------------------------------------------------------

TMyThread::TMyThread() : thread_([this] { Execute(); }) {}

// The thread uses the other members, so it must have ended before they are destroyed.
TMyThread::~TMyThread() {
    Stop();
}

// May be called repeatedly: after the first join the thread is no longer joinable, so the
// destructor can follow StopProgress without harm.
void TMyThread::Stop() {
    {
        // Setting the flag under the lock means the thread cannot miss it between testing the flag
        // and going to sleep. The lock is released before join, since the thread needs it to wake
        // up and leave.
        const std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Runs on the thread itself. thread_ is the last member of the class, so the lock, the condition
// and the flag are constructed before this can start; keep it last.
void TMyThread::Execute() {
    prozent_.store(0, std::memory_order_relaxed);
    std::unique_lock guard(lock_);
    int steps = 0;
    while (!stop_) {
        // Steps of 10 ms; a stop request ends the wait at once.
        if (wake_.wait_for(guard, std::chrono::milliseconds(10), [this] { return stop_; })) break;
        // 100 waits of 10 ms make one count, so after about 2.5 seconds the value is 2. Waits may
        // overrun a little, and the count goes on past 100 until stopped. Relaxed order suffices
        // because no other data depends on the number.
        if (++steps == 100) {
            steps = 0;
            prozent_.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

// ---------------------------------------------------------------------------

LibraryState& Library() {
    // Built on the first call and shared from then on. The fields carry no lock; they rely on the
    // host making one call at a time.
    static LibraryState state;
    return state;
}

void FindHostWindow() {
    LibraryState& state = Library();
    // The window is looked up by process id, so the id is set first. Without a window the icon is
    // 0, and the forms are told 0 as well.
    state.processId = static_cast<int32_t>(::getpid());
    state.hostWindow = common::WindowFromProcessID(state.processId);
    Trace().SendFmtMsg("MainWindowHandle=%d", {static_cast<int64_t>(state.hostWindow)});
    state.hostIcon = state.hostWindow ? common::GetWindowIcon(state.hostWindow) : 0;
    // The forms belong to that window once a window toolkit shows them.
    common::SetFormsHostWindow(state.hostWindow);
}

// The order matters: the trace comes first so later steps can write to it, and the window provider
// is in place before the message channel opens.
void StartLibrary() {
    common::InitLibraryTrace(kTraceKennung, kLibraryName);
    // What the units need from the start: the command queue, the message
    // channel (which announces itself), the anchor buffer with its built-in
    // list, the number formats.
    TheCommandQueue();
    common::SetHostWindowProvider(common::MakeEndpointWindowProvider());
    TheCommunication().Open();
    TheAnkerBuffer();
    PinXmlLibraries();
    common::EnUsFormatSettings();
    // The forms show numbers with the user's decimal separator.
    platform::GetDataExchangeTexts().decimalSeparator =
        common::LocalFormatSettings().decimalSeparator;

    const common::TraceMethod trace("DLL Initialization");
    Trace().SendFmtMsg("Instance: %s", {common::GetOwnModuleFileName()});
    // Stored here for the trace line; FindHostWindow sets the same value again because it can also
    // be called alone.
    Library().processId = static_cast<int32_t>(::getpid());
    Trace().SendFmtMsg("PID=%d", {Library().processId});
    FindHostWindow();
    common::FormsApplication();
    common::SetFormsCloser([] { CloseLibraryForms(); });
    common::TheLanguage();
    common::TheValuesChecker();
    // What the end touches exists from here on, so the process's exit
    // handlers (newest first) leave it for the end.
    CloseLibraryForms();
    common::PrepareTekrinControl();
}

// Forms are closed before the application they belong to is released.
void StopLibrary() {
    CloseLibraryForms();
    common::ReleaseFormsApplication();
    common::EndKeptTekrin();
    TheCommunication().Free();
    TheAnkerBuffer().Clear();
    // Destroying the counter joins its thread, so it no longer runs this library's code when the
    // library is unloaded.
    Library().progress.reset();
    common::SetHostWindowProvider(nullptr);
}

// ---------------------------------------------------------------------------

int32_t SetResourceFilePath(std::string_view folder) {
    // "res" becomes "res/", so file names can be appended directly.
    std::string path = platform::NormalizeSeparators(folder);
    if (path.empty() || path.back() != '/') path += '/';
    // Stored even when the folder does not exist. In that case the function returns before the
    // language table and the value checker are told, and they keep the folder they had.
    common::SetResourcePath(path);
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return 1;
    common::TheLanguage().SetResourcePath(path);
    common::TheValuesChecker().SetResourcePath(path);
    return 0;
}

int32_t SetResourceRegistryPath(std::string_view keyPath) {
    const std::string path = WithTrailingBackslash(keyPath);
    // Must precede ReadBauValues, which builds its key from the stored path. Whether the key
    // exists only decides the answer; the counters are reloaded either way, replacing those in
    // memory.
    common::SetResourceRegistryPath(path);
    const bool exists = platform::Registry::KeyExists(platform::Hive::CurrentUser, path);
    Library().bau = ReadBauValues();
    return exists ? 0 : 1;
}

// A stored path "Software\Demo\" gives "Software\Demo\BAU". Callers test for an empty path first,
// as the key would otherwise lie directly below the root.
std::string BauKey() {
    return WithTrailingBackslash(common::ResourceRegistryPath()) + "BAU";
}

// Returns a new set and leaves Library().bau alone; the caller decides whether to store it.
TBauValues ReadBauValues() {
    TBauValues values;
    if (common::ResourceRegistryPath().empty()) return values;  // no path: the defaults
    const std::string key = BauKey();
    // The fallbacks 30, 0 and 0 repeat the initial values of TBauValues, so a missing entry and a
    // missing path give the same result. Change both together.
    values.ReductionDateOffset = ReadRegistryInteger(key, "ReductionDateOffset", 30);
    values.ReductionID = ReadRegistryInteger(key, "ReductionID", 0);
    values.BuildupID = ReadRegistryInteger(key, "BuildupID", 0);
    return values;
}

void WriteBauValues(const TBauValues& values) {
    // Without the host's path the counters live in the library only: nothing
    // is written below the registry's root.
    if (common::ResourceRegistryPath().empty()) return;
    // Writes the values passed in, not those in Library().bau, which the caller has to keep in
    // step.
    const std::string key = BauKey();
    WriteRegistryInteger(key, "ReductionDateOffset", values.ReductionDateOffset);
    WriteRegistryInteger(key, "ReductionID", values.ReductionID);
    WriteRegistryInteger(key, "BuildupID", values.BuildupID);
}

// ---------------------------------------------------------------------------

int32_t StartProgress() {
    // A counter already running ends first, so no thread is left behind.
    LibraryState& state = Library();
    // Without this reset, make_unique would start the new thread before the assignment destroyed
    // the old counter, and both would run for a moment.
    state.progress.reset();
    state.progress = std::make_unique<TMyThread>();
    return 0;
}

// Gives 0 before the first start. After StopProgress the counter object still exists, so its last
// value stays readable until the next start.
int32_t CallProgress() {
    const LibraryState& state = Library();
    return state.progress ? state.progress->Prozent() : 0;
}

// Only stops the thread and keeps the object for CallProgress. Answers 0 even if no counter was
// started.
int32_t StopProgress() {
    LibraryState& state = Library();
    if (state.progress) state.progress->Stop();  // joined: the thread has ended
    return 0;
}

// ---------------------------------------------------------------------------

std::string MyBoxCaption(std::string_view caption) {
    // Caption "Info" with process 4711 and no window gives "Info 4711 0".
    const LibraryState& state = Library();
    return std::string(caption) + " " + std::to_string(state.processId) + " " +
           std::to_string(state.hostWindow);
}

int32_t MyBox(std::string_view text, std::string_view caption, int32_t boxType) {
    // On a display the box stands over the host window; without one nobody
    // is asked and the box answers as cancelled (traced).
    return common::LibraryMessageBox(text, MyBoxCaption(caption), static_cast<unsigned>(boxType),
                                     Library().hostWindow);
}

// ---------------------------------------------------------------------------

std::string ScaffoldFile2Database(std::string_view file, std::string_view dynamicDb,
                                  std::string_view staticDb, std::string_view projectId,
                                  std::string_view scaffoldId) {
    // The static database is used only for loading, the dynamic one only for saving. No exception
    // is caught here, so "OK" means both steps returned and a failed load saves nothing.
    common::TAAScaffoldList list;
    list.LoadFromFile(platform::NormalizeSeparators(staticDb), platform::NormalizeSeparators(file),
                      projectId, scaffoldId);
    list.SaveToDatabase(platform::NormalizeSeparators(dynamicDb), projectId, scaffoldId);
    return "OK";
}

// Same path as ScaffoldFile2Database, except that text is the content itself and must not go
// through NormalizeSeparators, which is meant for paths.
std::string ScaffoldText2Database(std::string_view text, std::string_view dynamicDb,
                                  std::string_view staticDb, std::string_view projectId,
                                  std::string_view scaffoldId) {
    common::TAAScaffoldList list;
    list.LoadFromText(platform::NormalizeSeparators(staticDb), text, projectId, scaffoldId);
    list.SaveToDatabase(platform::NormalizeSeparators(dynamicDb), projectId, scaffoldId);
    return "OK";
}

// Field lists load without a static database; taskId takes the place the scaffold id has in the
// scaffold transfers.
std::string FieldFile2Database(std::string_view file, std::string_view dynamicDb,
                               std::string_view projectId, std::string_view taskId) {
    common::TAAFieldList list;
    list.LoadFromFile(platform::NormalizeSeparators(file), projectId, taskId);
    list.SaveToDatabase(platform::NormalizeSeparators(dynamicDb), projectId, taskId);
    return "OK";
}

// The text reaches the list unchanged; only the database path is normalised.
std::string FieldText2Database(std::string_view text, std::string_view dynamicDb,
                               std::string_view projectId, std::string_view taskId) {
    common::TAAFieldList list;
    list.LoadFromText(text, projectId, taskId);
    list.SaveToDatabase(platform::NormalizeSeparators(dynamicDb), projectId, taskId);
    return "OK";
}

}  // namespace oskel
