// The system administration dialog: the administrator chooses the current
// scaffold system, its detail level and the language of the systems.  The
// host passes the choices on offer and the current ones as JSON, receives
// the chosen ones as JSON on "Übernehmen", is told of each change through
// its put callback and answers questions (a button caption) through its get
// callback.
//
// The dialog keeps its lists in the object and shows them in its controls
// while it is open, so the values can be set before it opens and read after
// it closed.  Its five pages ("Admin", "Parameter", "Download", "Netzwerk",
// "Systeminfo") are the tabs at the top; it opens on
// "Systeminfo".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"

namespace fwutil {

// The host's callbacks; their results are ignored.
using TPutDataFunction = std::int32_t (*)(const std::uint8_t* data, std::int64_t* length);
using TGetDataFunction = std::int32_t (*)(const std::uint8_t* request, std::int64_t* length,
                                          void* answerSlot, std::int64_t* answerLength);

// The answer of the get callback: answerLength <= 0 is an empty answer;
// otherwise slotValue (what the callback left in the answer slot) is the
// address of a variable that points to a length-prefixed text (its 32-bit length 4 bytes and its
// code page 12 bytes before the first character; 1200 = UTF-16, 65001 = UTF-8, anything else
// Windows-1252), of which the part before the first zero character is the
// answer (none: empty).  Null pointers, a negative length or one beyond
// 1 MiB throw common::Exception; nothing is read beyond the smaller of the
// text's own length and answerLength.
std::string ReadHostAnswer(const void* slotValue, std::int64_t answerLength);

class TDlgSystemAdmin : public platform::Dialog {
public:
    enum : int {
        IDC_PAGES = 2001,
        IDC_ABORT,
        IDC_CORVANE_LANGUAGE,
        IDC_SYSTEM,    // cbCorvaneSystem
        IDC_DETAIL,    // cbCurrentDetailNames
        IDC_LANGUAGE,  // cbCurrentLanguageNames
        IDC_PROJECTS,
        IDC_USER,
        IDC_BUTTON7,
        IDC_DOWNLOAD_FILES,  // cbDownloadFileNames
        IDC_SYSTEMINFO,
        IDC_NETWORK_STATE,  // "Das Netzwerk ist abgemeldet.", in red
        IDC_FIRST_INERT = 2100,  // the controls nothing reads
    };
    enum Page : int { kAdmin, kParameter, kDownload, kNetwork, kSystemInfo };

    TDlgSystemAdmin();

    void SetPutDataFunction(TPutDataFunction put) { put_ = put; }
    void SetGetDataFunction(TGetDataFunction get) { get_ = get; }
    // Applies an input JSON object (members in a fixed order, see the
    // system-admin notes); throws common::Exception for text that is not an
    // object or a member of the wrong kind.
    void SetValues(std::string_view json);
    // {"current_system","current_detail","current_language"}: the texts
    // shown, laid out by TJsonHelper::Format.
    std::string Values() const;
    const std::string& Systems_path() const { return systemsPath_; }

    // What the lists offer and show (also while the dialog is closed).
    const std::vector<std::string>& Systems() const { return systems_.items; }
    const std::vector<std::string>& DetailsOffered() const { return details_.items; }
    const std::vector<std::string>& LanguagesOffered() const { return languages_.items; }
    const std::vector<std::string>& DownloadFiles() const { return downloads_.items; }
    std::string ShownSystem() const { return systems_.Shown(); }
    std::string ShownDetail() const { return details_.Shown(); }
    std::string ShownLanguage() const { return languages_.Shown(); }
    const std::string& Button7Caption() const { return button7Caption_; }
    Page ShownPage() const { return page_; }

    bool OnInitDialog() override;

private:
    struct List {
        std::vector<std::string> items;
        int selected = -1;
        std::string Shown() const;
        void Select(std::string_view text);
    };
    void FillByFolder(List& list, const std::vector<std::string>& names, std::string_view wanted);
    void ShowList(int id, const List& list);
    void ShowPage(Page page);
    void Put(std::string_view key, std::string_view value);
    void OnSystemChanged();
    void OnDetailChanged();
    void OnLanguageChanged();
    void OnButton7();

    TPutDataFunction put_ = nullptr;
    TGetDataFunction get_ = nullptr;
    std::string systemsPath_;
    std::vector<std::string> detailNames_;
    std::vector<std::string> languageNames_;
    List systems_, details_, languages_, downloads_;
    std::string token_;  // the last request to the host (UTF-8)
    std::string data_;   // the last message to the host (UTF-8)
    std::string button7Caption_;
    Page page_ = kSystemInfo;
};

// The whole export: the dialog with the callbacks and values; the output
// JSON on "Übernehmen", common::Exception("Abort") otherwise.
std::string OpenSystemAdmin(TPutDataFunction put, TGetDataFunction get, std::string_view json);

}  // namespace fwutil
