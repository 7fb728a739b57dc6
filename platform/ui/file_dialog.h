// The file dialogs of Open, Save As, import and export.  The dialog object
// holds what the program asks for and what the user chose; the backend
// shows it (headless: answers scripted by tests).  The rules that do not
// depend on a toolkit live here, so every backend behaves alike: the default
// extension is added to a name typed without one, a file that must exist
// is checked, and overwriting asks first.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/message_box.h"

namespace platform {

class Window;

inline constexpr unsigned OFN_READONLY = 0x00000001;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr unsigned OFN_HIDEREADONLY = 0x00000004;
inline constexpr unsigned OFN_NOCHANGEDIR = 0x00000008;
inline constexpr unsigned OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr unsigned OFN_EXPLORER = 0x00080000;

struct FileFilter {
    std::string name;                   // "Projekt (*.tkp)"
    std::vector<std::string> patterns;  // "*.tkp"
};

struct FileDialogRequest {
    bool open = true;
    std::string title;          // empty: the backend's "Open" / "Save As"
    std::string fileName;       // proposed name, may include a folder
    std::string initialFolder;  // used when fileName has no folder
    std::string defaultExt;     // without the dot
    std::vector<FileFilter> filters;
    int filterIndex = 1;  // 1-based, as chosen
    unsigned flags = 0;
    WindowHandle owner = 0;
};

// Parses "Name|*.a;*.b|Name2|*.c||" into filters; a trailing odd part or
// empty parts are ignored.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

class FileDialog {
public:
    FileDialog(bool open, std::string defaultExt = {}, std::string fileName = {},
               unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
               std::string_view filter = {}, Window* parent = nullptr);

    // IDOK with a chosen path, or IDCANCEL.
    int DoModal();

    FileDialogRequest request;

    // The first chosen path ('/' separators), its file name, its extension
    // without the dot, and the file name without extension.
    std::string GetPathName() const;
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;
    const std::vector<std::string>& GetPathNames() const { return chosen_; }

    // Texts of the overwrite question; "%1" is the path.
    static std::string& OverwriteQuestion();

private:
    // Applies the toolkit-independent rules to one answer; false when the
    // answer cannot be taken and the dialog would stay open.
    bool Accept(std::vector<std::string>& paths) const;
    std::vector<std::string> chosen_;
};

}  // namespace platform
