/*
 * Downloads a list of files into a temporary folder, unpacks them as zip archives into a target
 * folder and deletes the downloads, while an optional window with two bars shows the progress.
 * Execute drives it: it checks the names, opens the window, then calls Download for the whole list
 * before the first archive is unpacked, so a failed download unpacks nothing. Download and the
 * unpacking both report through a callback that moves the percent bar and pumps pending UI work.
 * The window lives in dialog_ for one Execute call; local objects with destructors close it and
 * remove the archives, also when an exception leaves the call.
 */
#include "utility/file_download.h"

#include <system_error>

#include "common/debug_output.h"
#include "common/exception.h"
#include "common/forms/library_forms.h"
#include "platform/net/http_client.h"
#include "platform/ui/application.h"
#include "utility/ui_host.h"
#include "utility/zip_unpack.h"

namespace fwutil {

namespace {

namespace fs = std::filesystem;

constexpr int kDialogWidth = 449;
constexpr int kDialogHeight = 112;

platform::DialogTemplate ProgressTemplate() {
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.rect = {0, 0, kDialogWidth, kDialogHeight};
    t.inPixels = true;  // designed in pixels
    t.toolWindow = true;
    t.controls = {
        {ControlKind::Static, TProgressDlg::IDC_LABEL1, "", {8, 8, 441, 24}},
        {ControlKind::Progress, TProgressDlg::IDC_PROGRESSBAR1, "", {8, 28, 441, 48}},
        {ControlKind::Static, TProgressDlg::IDC_LABEL2, "", {8, 60, 441, 76}},
        {ControlKind::Progress, TProgressDlg::IDC_PROGRESSBAR2, "", {8, 80, 441, 100}},
    };
    return t;
}

// The host's texts list: a missing entry is an error when it is needed.
const std::string& InfoText(const std::vector<std::string>& infos, std::size_t index) {
    if (index >= infos.size()) {
        throw common::Exception("List index out of bounds (" + std::to_string(index) + ")");
    }
    return infos[index];
}

// The archives one call downloaded, removed again unless the call ends well.
struct DownloadedFiles {
    std::vector<fs::path> files;
    bool keep = false;
    // Runs on a normal return as well as during an exception. The error_code form of remove is
    // needed here: an exception leaving a destructor would end the program.
    ~DownloadedFiles() {
        if (keep) return;
        std::error_code ec;
        for (const fs::path& file : files) fs::remove(file, ec);
    }
};

// The framework's pending work, and the progress window painted at once:
// the host is busy in its own loop while the download runs.
void HandleMessages(TProgressDlg* dialog) {
    PumpUi();
    // A null dialog still lets the messages run but skips the repaint; the progress callbacks use
    // this when the percentage has not changed.
    if (dialog) common::PaintFormNow(*dialog);
}

}  // namespace

TProgressDlg::TProgressDlg() : platform::Dialog(ProgressTemplate()) {}

void TProgressDlg::SetLabel(int id, std::string_view text) {
    if (platform::Control* label = GetDlgItem(id)) {
        label->SetWindowText(text);
        label->UpdateWindow();
    }
}

void TProgressDlg::SetLabel1(std::string_view text) {
    SetLabel(IDC_LABEL1, text);
}

void TProgressDlg::SetLabel2(std::string_view text) {
    SetLabel(IDC_LABEL2, text);
}

void TProgressDlg::SetBar(int id, int value, bool maximum) {
    platform::Control* bar = GetDlgItem(id);
    if (!bar) return;
    // The flag decides what value means: the top of a range starting at 0, or the position in that
    // range.
    if (maximum) {
        bar->SetRange(0, value);
    } else {
        bar->SetPos(value);
    }
    bar->Invalidate(false);
    bar->UpdateWindow();
}

void TProgressDlg::SetSteps(int position) {
    SetBar(IDC_PROGRESSBAR1, position, false);
}
void TProgressDlg::SetStepsCount(int maximum) {
    SetBar(IDC_PROGRESSBAR1, maximum, true);
}
void TProgressDlg::SetFiles(int position) {
    SetBar(IDC_PROGRESSBAR2, position, false);
}
void TProgressDlg::SetFilesCount(int maximum) {
    SetBar(IDC_PROGRESSBAR2, maximum, true);
}
// Needs the window to exist: this getter and the three below use the control without the null
// check that SetBar makes.
int TProgressDlg::Steps() const {
    return GetDlgItem(IDC_PROGRESSBAR1)->GetPos();
}
int TProgressDlg::StepsCount() const {
    return GetDlgItem(IDC_PROGRESSBAR1)->GetRangeMax();
}
int TProgressDlg::Files() const {
    return GetDlgItem(IDC_PROGRESSBAR2)->GetPos();
}
int TProgressDlg::FilesCount() const {
    return GetDlgItem(IDC_PROGRESSBAR2)->GetRangeMax();
}

void CheckPlainFileName(std::string_view name) {
    const auto refuse = [&](const char* why) {
        throw common::Exception("the file name \"" + std::string(name) + "\" " + why);
    };
    if (name.empty()) refuse("is empty");
    if (name == "." || name == "..") refuse("is not a file name");
    // Counted in bytes, so 255 passes and 256 is refused; letters that take several UTF-8 bytes
    // use up the room faster.
    if (name.size() > 255) refuse("is too long");
    for (const char c : name) {
        if (c == '/' || c == '\\') refuse("holds a folder separator");
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
        // compare below 0x20 and be refused. As unsigned it is 195 and passes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) refuse("holds a control character");
    }
}

// No separator is put between the two parts, so the base must bring its own '/' or, with a query,
// its '='. A base ending in "data" and the name "a.zip" would ask for "dataa.zip".
std::string FileUrl(std::string_view baseUrl, std::string_view fileName) {
    if (baseUrl.find('?') != std::string_view::npos) {
        return std::string(baseUrl) + platform::EncodeQueryValue(fileName);
    }
    return std::string(baseUrl) + platform::EncodePathSegment(fileName);
}

std::string EncodeLastUrlSegment(std::string_view url) {
    if (url.find('?') != std::string_view::npos) return std::string(url);
    const std::size_t scheme = url.find("://");
    // The search starts behind "://" so that those slashes do not count as a path: with "http" the
    // marker is found at 4 and the search begins at 7. Without a scheme it begins at 0.
    const std::size_t pathStart =
        url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (pathStart == std::string_view::npos) return std::string(url);
    const std::size_t last = url.rfind('/');
    return std::string(url.substr(0, last + 1)) +
           platform::EncodePathSegment(url.substr(last + 1));
}

TFileDownload::TFileDownload(DownloadLimits limits) : limits_(limits) {}

void TFileDownload::Download(const std::string& url, const fs::path& target, bool withDialog) {
    auto& trace = common::TheDebugOutput();
    trace.SendMsg("SourceFileName: " + platform::UrlForTrace(url));
    trace.SendMsg("TargetFileName: " + target.string());
    platform::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(30000);
    options.totalTimeout = std::chrono::hours(2);
    options.stallTimeout = std::chrono::milliseconds(60000);
    options.trace = [](std::string_view line) { common::TheDebugOutput().SendMsg(line); };
    platform::HttpClient client(options);
    try {
        client.Download(platform::HttpRequest::Get(url), target, limits_.maxDownloadBytes,
                        [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                            // Without a known total there is no percentage to show; a total of 0
                            // would divide by zero below.
                            if (withDialog && dialog_ && total && *total > 0) {
                                // Multiplied before dividing, in 64 bits, so 512 of 2048 bytes
                                // gives 25 and not 0.
                                const int percent = static_cast<int>(received * 100 / *total);
                                // Must be read before SetFiles overwrites the old position. The
                                // whole window is then repainted only when the percentage changes,
                                // however many blocks arrive.
                                const bool moved = percent != dialog_->Files();
                                dialog_->SetFiles(percent);
                                HandleMessages(moved ? dialog_.get() : nullptr);
                            }
                            return true;
                        });
    } catch (const platform::NetError& e) {
        // Network errors leave as the same type that the name and text checks throw; just the
        // message is carried over.
        throw common::Exception(e.what());
    }
}

void TFileDownload::Execute(std::string_view url, const std::vector<std::string>& fileNames,
                            const std::vector<std::string>& infos, const fs::path& tempPath,
                            const fs::path& targetPath, bool useFileName, bool showDialog,
                            bool onlyDownload) {
    // An empty list is a quiet no-op; fileNames.front() below relies on this test.
    if (fileNames.empty()) return;
    // The whole list is checked first, so one bad name stops the call before a window, a folder or
    // a download is started.
    for (const std::string& name : fileNames) CheckPlainFileName(name);
    const int files = static_cast<int>(fileNames.size());
    // With a target folder a file counts twice, for its download and its unpacking: 3 files give 6
    // steps.
    const int stepCount = targetPath.empty() ? files : files * 2;

    // Declared before the window is made, so it also closes it when a missing entry in infos
    // throws halfway. Locals are destroyed in reverse order, so the archives are removed first and
    // the window goes last.
    struct DialogCloser {
        std::unique_ptr<TProgressDlg>& dialog;
        ~DialogCloser() {
            if (dialog && dialog->IsCreated()) dialog->DestroyWindow();
            dialog.reset();
        }
    } closer{dialog_};
    if (showDialog) {
        platform::Application& app = UiApplication("DownloadFiles");
        dialog_ = std::make_unique<TProgressDlg>();
        dialog_->CreateIndirect(nullptr);
        // Entry 0 is the title, entry 1 the text while downloading and entry 2 the text while
        // unpacking. They are looked up only when a window is shown, so infos may be empty without
        // one.
        dialog_->SetWindowText(InfoText(infos, 0));
        const platform::Point mouse = app.Backend().CursorPos();
        // Centred on the mouse and 30 pixels below it: a cursor at x = 1000 gives left = 1000 -
        // 224 = 776 and right = 1225.
        const int left = mouse.x - kDialogWidth / 2;
        const int top = mouse.y + 30;
        dialog_->MoveWindow({left, top, left + kDialogWidth, top + kDialogHeight});
        dialog_->ShowWindow(true);
        dialog_->SetFilesCount(100);
        HandleMessages(dialog_.get());
        dialog_->SetLabel1(InfoText(infos, 1));
        dialog_->SetStepsCount(stepCount);
        dialog_->SetFiles(0);
        HandleMessages(dialog_.get());
    }
    const bool withDialog = dialog_ != nullptr;
    std::error_code ec;

    if (onlyDownload) {
        fs::create_directories(targetPath, ec);
        // This branch returns before the list of downloads to delete is set up, so the fetched
        // file stays.
        Download(EncodeLastUrlSegment(url), targetPath / fileNames.front(), withDialog);
        return;
    }

    fs::create_directories(tempPath, ec);
    DownloadedFiles downloaded;
    for (int i = 0; i < files; ++i) {
        const std::string& name = fileNames[static_cast<std::size_t>(i)];
        if (withDialog) {
            dialog_->SetLabel2(name);
            dialog_->SetSteps(i + 1);
            dialog_->SetFiles(0);
            HandleMessages(dialog_.get());
        }
        const fs::path archive = tempPath / name;
        Download(FileUrl(url, name), archive, withDialog);
        // Entered after Download has returned: a file whose download throws is not in the list,
        // while those before it are removed.
        downloaded.files.push_back(archive);
    }
    if (!targetPath.empty()) {
        if (withDialog) {
            dialog_->SetLabel1(InfoText(infos, 2));
            HandleMessages(dialog_.get());
        }
        for (int j = 0; j < files; ++j) {
            const std::string& name = fileNames[static_cast<std::size_t>(j)];
            if (withDialog) {
                dialog_->SetLabel2(name);
                dialog_->SetSteps(j + files);
                dialog_->SetFiles(0);
                HandleMessages(dialog_.get());
            }
            const fs::path archive = tempPath / name;
            // stem drops the last extension: "maps.zip" goes into the folder "maps", "a.b.zip"
            // into "a.b".
            const fs::path into = useFileName ? targetPath / fs::path(name).stem() : targetPath;
            auto& trace = common::TheDebugOutput();
            trace.SendMsg("SourceFileName: " + archive.string());
            trace.SendMsg("TargetPath: " + into.string());
            // Set up anew for each archive, so the limits hold for one archive at a time and not
            // for the sum.
            UnpackLimits limits;
            limits.maxBytes = limits_.maxUnpackBytes;
            limits.maxEntries = limits_.maxEntries;
            UnpackZip(archive, into, limits, [&](std::uint64_t k, std::uint64_t count) {
                if (withDialog && count > 0) {
                    const int percent = static_cast<int>(k * 100 / count);
                    const bool moved = percent != dialog_->Files();
                    dialog_->SetFiles(percent);
                    HandleMessages(moved ? dialog_.get() : nullptr);
                }
            });
        }
    }
    // All archives are out; the downloads go (one that cannot be deleted
    // stays, without an error).
}

}  // namespace fwutil
