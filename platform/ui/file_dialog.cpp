/*
 * Runs a file dialog as a loop of asking the backend and checking its answer. The constructor
 * turns its arguments into a request, DoModal hands that to the application's backend, and Accept
 * completes and checks the returned paths before they are kept in chosen_. The getters read the
 * first kept path, so they give empty strings until DoModal has returned IDOK.
 */
#include "platform/ui/file_dialog.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/files.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Keeps empty parts, so names and patterns stay in step: "A|*.a||" gives "A", "*.a", "" and "".
// Text without a bar, even an empty one, gives one part.
std::vector<std::string> SplitBar(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            break;
        }
        parts.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return parts;
}

// The error_code form makes a failed query count as "not there" instead of throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
    std::vector<FileFilter> filters;
    const auto parts = SplitBar(filter);
    // Parts are taken in pairs; testing i + 1 stops before a last name that has no patterns.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() || parts[i + 1].empty()) continue;
        FileFilter f;
        f.name = parts[i];
        std::string_view patterns = parts[i + 1];
        std::size_t start = 0;
        while (start <= patterns.size()) {
            const auto semi = patterns.find(';', start);
            const auto piece = patterns.substr(
                start, semi == std::string_view::npos ? patterns.npos : semi - start);
            if (!piece.empty()) f.patterns.emplace_back(piece);
            if (semi == std::string_view::npos) break;
            start = semi + 1;
        }
        filters.push_back(std::move(f));
    }
    return filters;
}

// Returns the one shared text by reference, so a change applies to all later dialogs.
std::string& FileDialog::OverwriteQuestion() {
    static std::string text = "%1 already exists.\nDo you want to replace it?";
    return text;
}

FileDialog::FileDialog(bool open, std::string defaultExt, std::string fileName, unsigned flags,
                       std::string_view filter, Window* parent) {
    request.open = open;
    // Accept puts the dot in itself, so ".txt" and "txt" must end up the same here.
    if (!defaultExt.empty() && defaultExt.front() == '.') defaultExt.erase(0, 1);
    request.defaultExt = std::move(defaultExt);
    request.fileName = NormalizeSeparators(fileName);
    request.flags = flags;
    request.filters = ParseFileFilter(filter);
    request.owner = parent ? parent->Handle() : 0;
}

// Completes the paths in place, so after a refusal DoModal proposes the completed name again.
bool FileDialog::Accept(std::vector<std::string>& paths) const {
    for (std::string& path : paths) {
        path = NormalizeSeparators(path);
        fs::path p(path);
        // The folder goes in before the checks below, so they test the path that will be returned.
        if (p.is_relative() && !request.initialFolder.empty()) {
            p = fs::path(request.initialFolder) / p;
            path = p.generic_string();
        }
        // With "txt" as default, "plan" becomes "plan.txt" while "plan.old" stays as typed.
        if (!request.defaultExt.empty() && !p.has_extension()) {
            path += "." + request.defaultExt;
        }
        const std::string folder = fs::path(path).parent_path().generic_string();
        if (request.open && (request.flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
            MessageBoxService::Show(path + "\nFile not found.\nCheck the file name and try again.",
                                    request.title, MB_OK | MB_ICONWARNING, request.owner);
            return false;
        }
        // A bare file name has no folder part and skips this check.
        if ((request.flags & OFN_PATHMUSTEXIST) && !folder.empty() && !Exists(folder)) {
            MessageBoxService::Show(path + "\nPath does not exist.\nCheck the path and try again.",
                                    request.title, MB_OK | MB_ICONWARNING, request.owner);
            return false;
        }
        if (!request.open && (request.flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
            std::string text = OverwriteQuestion();
            // Replaces the first "%1"; a text without one is shown unchanged.
            if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, path);
            if (MessageBoxService::Show(text, request.title, MB_YESNO | MB_ICONWARNING,
                                        request.owner) != IDYES)
                return false;
        }
    }
    return true;
}

int FileDialog::DoModal() {
    // The previous choice goes first, so a cancelled run leaves nothing for the getters.
    chosen_.clear();
    auto* app = Application::Current();
    if (!app || SkipModalWhileUnattended("file dialog " + request.title)) return IDCANCEL;
    // A real dialog stays open after a refused answer; a scripted one runs
    // out of answers, which ends it as a cancel.  The bound only guards
    // against a backend that keeps answering the same refused name.
    for (int round = 0; round < 64; ++round) {
        auto answer = app->Backend().RunFileDialog(request);
        if (!answer || answer->empty()) return IDCANCEL;
        // Without multiple selection the extra paths are dropped before any question is asked
        // about them.
        if (!(request.flags & OFN_ALLOWMULTISELECT)) answer->resize(1);
        if (Accept(*answer)) {
            chosen_ = std::move(*answer);
            return IDOK;
        }
        request.fileName = answer->front();
    }
    return IDCANCEL;
}

std::string FileDialog::GetPathName() const {
    return chosen_.empty() ? std::string() : chosen_.front();
}

std::string FileDialog::GetFileName() const {
    return fs::path(GetPathName()).filename().generic_string();
}

std::string FileDialog::GetFileExt() const {
    const std::string ext = fs::path(GetPathName()).extension().generic_string();
    return ext.empty() ? ext : ext.substr(1);
}

std::string FileDialog::GetFileTitle() const {
    return fs::path(GetPathName()).stem().generic_string();
}

}  // namespace platform
