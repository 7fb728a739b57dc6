/*
 * Runs the modal administration dialog between a host's JSON input and the JSON result returned to
 * it. The input fills list models first, the controls are loaded from those models once the window
 * exists, and the result is read from the models again, so neither end needs a live window. While
 * the dialog is open, a changed selection updates its model and is sent to the host at once
 * through the put callback. The choice of system also governs which details and languages are
 * offered, since these must exist as folders below it.
 */
#include "utility/system_admin.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <memory>

#include "common/exception.h"
#include "common/forms/library_forms.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "utility/json_helper.h"
#include "utility/ui_host.h"

namespace fwutil {

namespace {

using platform::ControlKind;
using platform::ControlSpec;

// Counted in characters, 1048576 of them; the byte limit in ReadHostAnswer is twice that because a
// UTF-16 unit takes two bytes.
constexpr std::int64_t kMaxAnswerChars = std::int64_t(1) << 20;
constexpr int kIdAbort = platform::IDABORT;  // the modal result of "Abbrechen"

// The tab index is cast straight to Page, so the order here has to match the page values.
const char* const kPageNames[] = {"Admin", "Parameter", "Download", "Netzwerk", "Systeminfo"};

// The controls of the dialog with the page each belongs to (-1: always shown).
struct AdminControl {
    ControlSpec spec;
    int page;
};

// The order of the add calls matters: ShowPage builds this list again and pairs it with the
// dialog's controls by index. Ids could not do that job, because the labels share IDC_STATIC. The
// result must therefore be the same on each call.
std::vector<AdminControl> AdminControls() {
    using P = TDlgSystemAdmin;
    // Controls without a handler take consecutive ids from here, in call order; adding one in the
    // middle shifts the ids of those after it.
    int inert = P::IDC_FIRST_INERT;
    std::vector<AdminControl> c;
    const auto add = [&](ControlKind kind, int id, const char* text, platform::Rect r, int page,
                         unsigned style = platform::WS_VISIBLE) {
        c.push_back({ControlSpec{kind, id, text, r, style}, page});
    };
    add(ControlKind::TabControl, P::IDC_PAGES, "", {4, 4, 247, 28}, -1,
        platform::WS_VISIBLE | platform::WS_TABSTOP);
    // Admin
    add(ControlKind::Static, platform::IDC_STATIC, "Sprache corvane", {8, 36, 243, 50}, P::kAdmin);
    add(ControlKind::ComboBox, P::IDC_CORVANE_LANGUAGE, "", {8, 52, 243, 74}, P::kAdmin);
    add(ControlKind::Static, platform::IDC_STATIC, "Gerüstsysteme", {8, 82, 243, 96}, P::kAdmin);
    add(ControlKind::DropDownList, P::IDC_SYSTEM, "", {8, 98, 243, 120}, P::kAdmin);
    add(ControlKind::Static, platform::IDC_STATIC, "Darstellungsart der Bauteile",
        {8, 128, 243, 142}, P::kAdmin);
    add(ControlKind::DropDownList, P::IDC_DETAIL, "", {8, 144, 243, 166}, P::kAdmin);
    add(ControlKind::Static, platform::IDC_STATIC, "Sprach Gerüstsysteme", {8, 174, 243, 188},
        P::kAdmin);
    add(ControlKind::DropDownList, P::IDC_LANGUAGE, "", {8, 190, 243, 212}, P::kAdmin);
    add(ControlKind::CheckBox, P::IDC_PROJECTS, "Project Verwaltung", {8, 222, 243, 238},
        P::kAdmin);
    add(ControlKind::Static, platform::IDC_STATIC, "Anwender", {8, 246, 243, 260}, P::kAdmin);
    add(ControlKind::ComboBox, P::IDC_USER, "", {8, 262, 243, 284}, P::kAdmin);
    add(ControlKind::PushButton, P::IDC_BUTTON7, "", {8, 294, 243, 318}, P::kAdmin);
    // Parameter
    const char* checks[] = {
        "Anke im Report dartstellen",           "Stab Optimierung (Modulksysteme)",
        "Seitendarstellung in jedem System",    "corvane Printstiel",
        "Massketten nach Generierung anzeigen", "Artikelliste öffnet beim Start"};
    // Six boxes at a pitch of 22 start at 36 and leave y at 168, so the label below spans 168 to
    // 182 and its combo box 184 to 206.
    int y = 36;
    for (const char* text : checks) {
        add(ControlKind::CheckBox, inert++, text, {8, y, 243, y + 16}, P::kParameter);
        y += 22;
    }
    add(ControlKind::Static, platform::IDC_STATIC, "Aufmass Normen", {8, y, 243, y + 14},
        P::kParameter);
    add(ControlKind::ComboBox, inert++, "", {8, y + 16, 243, y + 38}, P::kParameter);
    // Download
    add(ControlKind::CheckBox, inert++, "", {8, 36, 243, 52}, P::kDownload);
    add(ControlKind::Static, platform::IDC_STATIC, "Gerüstsysteme Download/Update",
        {8, 58, 243, 72}, P::kDownload);
    add(ControlKind::DropDownList, P::IDC_DOWNLOAD_FILES, "", {8, 74, 243, 96}, P::kDownload);
    add(ControlKind::PushButton, inert++, "Download/Update System", {8, 104, 243, 128},
        P::kDownload);
    add(ControlKind::PushButton, inert++, "Download corvane Update", {8, 134, 243, 158},
        P::kDownload);
    add(ControlKind::PushButton, inert++, "Download Anwender Daten", {8, 164, 243, 188},
        P::kDownload);
    // Netzwerk
    add(ControlKind::ComboBox, inert++, "", {8, 36, 243, 58}, P::kNetwork);
    add(ControlKind::Static, platform::IDC_STATIC, "Netzwerk", {8, 64, 243, 78}, P::kNetwork);
    add(ControlKind::Static, platform::IDC_STATIC, "Aktueller Mandant", {8, 84, 243, 98},
        P::kNetwork);
    add(ControlKind::Edit, inert++, "", {8, 100, 243, 120}, P::kNetwork);
    add(ControlKind::Static, platform::IDC_STATIC, "Anwenderkennung", {8, 126, 243, 140},
        P::kNetwork);
    add(ControlKind::Edit, inert++, "", {8, 142, 243, 162}, P::kNetwork);
    add(ControlKind::Static, platform::IDC_STATIC, "Passwort", {8, 168, 243, 182}, P::kNetwork);
    add(ControlKind::Edit, inert++, "", {8, 184, 243, 204}, P::kNetwork,
        platform::WS_VISIBLE | platform::ES_PASSWORD);
    add(ControlKind::CheckBox, inert++, "Anmeldedaten speichern", {8, 212, 243, 228}, P::kNetwork);
    // Has an id of its own, unlike the other labels, because OnInitDialog looks it up to colour
    // it.
    add(ControlKind::Static, P::IDC_NETWORK_STATE, "Das Netzwerk ist abgemeldet.",
        {8, 234, 243, 248}, P::kNetwork);
    add(ControlKind::PushButton, inert++, "Anmelden", {8, 256, 243, 280}, P::kNetwork);
    // Systeminfo
    add(ControlKind::Edit, P::IDC_SYSTEMINFO, "", {8, 36, 243, 500}, P::kSystemInfo,
        platform::WS_VISIBLE | platform::ES_MULTILINE);
    // The bottom panel.
    add(ControlKind::PushButton, P::IDC_ABORT, "Abbrechen", {8, 515, 122, 541}, -1);
    add(ControlKind::DefPushButton, platform::IDOK, "Übernehmen", {129, 515, 243, 541}, -1);
    return c;
}

platform::DialogTemplate AdminTemplate() {
    platform::DialogTemplate t;
    t.caption = "System Administration";
    t.rect = {0, 0, 251, 551};
    t.inPixels = true;  // designed in pixels
    // Keeps the order of AdminControls, on which the pairing in ShowPage relies.
    for (const AdminControl& control : AdminControls()) t.controls.push_back(control.spec);
    return t;
}

// The pointer refers into the object and is valid only as long as that lives. A member that is
// present with the value null is still found, so the type checks of TextMember and TextsMember
// reject it rather than treating it as absent.
const nlohmann::json* Member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::string TextMember(const nlohmann::json& value, const char* name) {
    if (!value.is_string()) {
        throw common::Exception(std::string("\"") + name + "\" is not a text");
    }
    return value.get<std::string>();
}

// One entry that is not a text rejects the whole list, and the error then names the list's key.
std::vector<std::string> TextsMember(const nlohmann::json& value, const char* name) {
    if (!value.is_array()) throw common::Exception(std::string("\"") + name + "\" is not a list");
    std::vector<std::string> texts;
    for (const nlohmann::json& entry : value) texts.push_back(TextMember(entry, name));
    return texts;
}

}  // namespace

// The slot holds the address of a string variable, so one more dereference leads to the
// characters. Their header lies in front of them: the length 4 bytes before, the code page 12
// bytes before. The host must therefore pass a string with such a header, not a plain C string. A
// length of zero or less returns before any pointer is looked at.
std::string ReadHostAnswer(const void* slotValue, std::int64_t answerLength) {
    if (answerLength <= 0) return {};
    if (slotValue == nullptr) throw common::Exception("the host answered without a text");
    const char* chars = *static_cast<const char* const*>(slotValue);
    if (chars == nullptr) throw common::Exception("the host answered without a text");
    std::int32_t length = 0;
    std::uint16_t codePage = 0;
    // Copied bytewise, which needs no assumption about alignment.
    std::memcpy(&length, chars - 4, sizeof length);
    std::memcpy(&codePage, chars - 12, sizeof codePage);
    if (length < 0 || length > kMaxAnswerChars || answerLength > 2 * kMaxAnswerChars) {
        throw common::Exception("the host's answer has an impossible length");
    }
    const std::int64_t unit = codePage == 1200 ? 2 : 1;
    // The header counts characters, answerLength counts bytes; the smaller extent wins and is cut
    // to whole units. With code page 1200, 14 characters and an answerLength of 27, 28 bytes
    // shrink to 27 and then to 26.
    const std::int64_t bytes =
        std::min<std::int64_t>(std::int64_t(length) * unit, answerLength) / unit * unit;
    std::string text;
    if (codePage == 1200) {
        std::u16string wide(static_cast<std::size_t>(bytes / 2), u'\0');
        std::memcpy(wide.data(), chars, static_cast<std::size_t>(bytes));
        text = platform::Utf16ToUtf8(wide);
    } else if (codePage == 65001) {
        text.assign(chars, static_cast<std::size_t>(bytes));
        // Bytes labelled UTF-8 that do not form valid UTF-8, for instance after a cut within a
        // character, are read as code page 1252 instead.
        if (!platform::IsValidUtf8(text)) text = platform::Cp1252ToUtf8(text);
    } else {
        text = platform::Cp1252ToUtf8(std::string_view(chars, static_cast<std::size_t>(bytes)));
    }
    // Only what precedes the first NUL is returned; a text with no NUL among the counted bytes
    // yields an empty string.
    const std::size_t zero = text.find('\0');
    return zero == std::string::npos ? std::string() : text.substr(0, zero);
}

// Empty for -1 and for an index past the end, so callers need not check whether something is
// selected.
std::string TDlgSystemAdmin::List::Shown() const {
    return selected >= 0 && selected < static_cast<int>(items.size()) ? items[selected]
                                                                      : std::string();
}

// Compares exactly, case included. Of equal items the first is selected; without a match nothing
// is.
void TDlgSystemAdmin::List::Select(std::string_view text) {
    selected = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) {
            selected = static_cast<int>(i);
            break;
        }
    }
}

TDlgSystemAdmin::TDlgSystemAdmin() : platform::Dialog(AdminTemplate()) {
    MapNotify(IDC_SYSTEM, platform::CBN_SELCHANGE, [this] { OnSystemChanged(); });
    MapNotify(IDC_DETAIL, platform::CBN_SELCHANGE, [this] { OnDetailChanged(); });
    MapNotify(IDC_LANGUAGE, platform::CBN_SELCHANGE, [this] { OnLanguageChanged(); });
    MapNotify(IDC_BUTTON7, platform::BN_CLICKED, [this] { OnButton7(); });
    // Any result other than IDOK makes OpenSystemAdmin throw, so the dialog's values are not
    // returned.
    MapNotify(IDC_ABORT, platform::BN_CLICKED, [this] { EndDialog(kIdAbort); });
    MapNotify(IDC_PAGES, platform::TCN_SELCHANGE, [this] {
        const int index = GetDlgItem(IDC_PAGES)->GetCurSel();
        if (index >= 0) ShowPage(static_cast<Page>(index));
    });
}

// SetValues ran before the window existed, when ShowList had no controls to fill; the stored
// lists, caption and page are brought into the controls here.
bool TDlgSystemAdmin::OnInitDialog() {
    platform::Dialog::OnInitDialog();
    platform::Control* pages = GetDlgItem(IDC_PAGES);
    for (const char* name : kPageNames) pages->AddString(name);
    ShowList(IDC_SYSTEM, systems_);
    ShowList(IDC_DETAIL, details_);
    ShowList(IDC_LANGUAGE, languages_);
    ShowList(IDC_DOWNLOAD_FILES, downloads_);
    GetDlgItem(IDC_BUTTON7)->SetWindowText(button7Caption_);
    platform::ControlColors red;
    red.text = 0x0000FF;  // 0x00BBGGRR
    GetDlgItem(IDC_NETWORK_STATE)->SetColors(red);
    ShowPage(page_);
    return true;
}

// Replaces the control's whole content by the model. Before creation it does nothing, and the
// model waits for OnInitDialog. A selected value of -1 leaves the control without a selection.
void TDlgSystemAdmin::ShowList(int id, const List& list) {
    if (!IsCreated()) return;
    platform::Control* control = GetDlgItem(id);
    control->ResetContent();
    for (const std::string& item : list.items) control->AddString(item);
    control->SetCurSel(list.selected);
}

void TDlgSystemAdmin::ShowPage(Page page) {
    // Stored even before creation, so that OnInitDialog opens the dialog on this page.
    page_ = page;
    if (!IsCreated()) return;
    GetDlgItem(IDC_PAGES)->SetCurSel(page);
    const std::vector<AdminControl> controls = AdminControls();
    const std::vector<platform::Control*> shown = GetControls();
    // Entry i of both lists is the same control. Those with page -1, the tabs and the bottom
    // buttons, are left alone and stay visible.
    for (std::size_t i = 0; i < controls.size() && i < shown.size(); ++i) {
        if (controls[i].page >= 0) shown[i]->ShowWindow(controls[i].page == page);
    }
}

// Offers only the names that have a folder below the shown system: with systemsPath_ "C:/s/" and
// system "A", the name "x" needs the folder "C:/s/A/x". The full name lists stay untouched, so a
// name missing for one system can return with the next.
void TDlgSystemAdmin::FillByFolder(List& list, const std::vector<std::string>& names,
                                   std::string_view wanted) {
    const std::string wantedName(wanted);  // may be one of the items cleared now
    list.items.clear();
    const std::string folder = systemsPath_ + systems_.Shown() + "/";
    for (const std::string& name : names) {
        std::error_code ec;
        // The overload with an error code returns false for a missing or unreadable path instead
        // of throwing.
        if (std::filesystem::is_directory(folder + name, ec)) list.items.push_back(name);
    }
    list.Select(wantedName);
    // Without a match the last item is taken; for an empty list this gives -1, no selection. With
    // two items left and an unknown wanted name, index 1 is selected.
    if (list.selected < 0) list.selected = static_cast<int>(list.items.size()) - 1;
}

// Absent members leave the earlier state as it is. A member of the wrong type throws at its turn,
// after those before it have been applied and before the controls are refreshed.
void TDlgSystemAdmin::SetValues(std::string_view json) {
    // With exceptions switched off, malformed text comes back as a discarded value and gets the
    // same error as valid JSON that is no object.
    const nlohmann::json input = nlohmann::json::parse(json, nullptr, false);
    if (input.is_discarded() || !input.is_object()) {
        throw common::Exception("The input value is not a valid Object");
    }
    // The members count in this order, whatever their order in the text.
    if (const auto* v = Member(input, "systems_path")) {
        std::string path = platform::NormalizeSeparators(TextMember(*v, "systems_path"));
        // FillByFolder appends the system's name directly, so the separator must already be there.
        if (!path.ends_with('/')) path += '/';
        systemsPath_ = path;
    }
    if (const auto* v = Member(input, "corvane_systems")) {
        systems_.items = TextsMember(*v, "corvane_systems");
        // The old index means nothing in the new list; current_system below may select again.
        systems_.selected = -1;
        downloads_.items = systems_.items;
        downloads_.selected = downloads_.items.empty() ? -1 : 0;
    }
    if (const auto* v = Member(input, "detail_names")) {
        detailNames_ = TextsMember(*v, "detail_names");
    }
    if (const auto* v = Member(input, "language_names")) {
        languageNames_ = TextsMember(*v, "language_names");
    }
    if (const auto* v = Member(input, "current_system")) {
        // Must precede the two fills below, which look for folders under the system selected here.
        // An unknown name leaves no system selected.
        systems_.Select(TextMember(*v, "current_system"));
    }
    if (const auto* v = Member(input, "current_detail")) {
        FillByFolder(details_, detailNames_, TextMember(*v, "current_detail"));
    }
    if (const auto* v = Member(input, "current_language")) {
        FillByFolder(languages_, languageNames_, TextMember(*v, "current_language"));
    }
    ShowList(IDC_SYSTEM, systems_);
    ShowList(IDC_DOWNLOAD_FILES, downloads_);
    ShowList(IDC_DETAIL, details_);
    ShowList(IDC_LANGUAGE, languages_);
}

std::string TDlgSystemAdmin::Values() const {
    // The ordered type keeps the members in this sequence.
    nlohmann::ordered_json output = {{"current_system", ShownSystem()},
                                     {"current_detail", ShownDetail()},
                                     {"current_language", ShownLanguage()}};
    // Bytes that are not valid UTF-8 are replaced in the dump; the default handler would throw.
    return TJsonHelper::Format(
        output.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Sends one change as an object with a single member, such as current_detail with its new value.
// The text stays in data_, so its buffer outlives the callback until the next Put or the end of
// the dialog. Without a callback only data_ changes.
void TDlgSystemAdmin::Put(std::string_view key, std::string_view value) {
    nlohmann::ordered_json message = {{std::string(key), std::string(value)}};
    data_ =
        TJsonHelper::Format(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!put_) return;
    // Bytes of the text without a terminator. The callback gets the address of this local, which
    // is valid only during the call.
    std::int64_t length = static_cast<std::int64_t>(data_.size());
    put_(reinterpret_cast<const std::uint8_t*>(data_.data()), &length);
}

// The new system is stored first because the refills read it. Each list tries to keep its former
// choice: with "en" shown and a system that has only a "de" folder, "de" is selected and reported.
void TDlgSystemAdmin::OnSystemChanged() {
    systems_.selected = GetDlgItem(IDC_SYSTEM)->GetCurSel();
    FillByFolder(details_, detailNames_, details_.Shown());
    FillByFolder(languages_, languageNames_, languages_.Shown());
    ShowList(IDC_DETAIL, details_);
    ShowList(IDC_LANGUAGE, languages_);
    Put("current_system", systems_.Shown());
    Put("current_language", languages_.Shown());
}

// Depends on nothing else, so no list is refilled; the model must be updated before Put reads it.
void TDlgSystemAdmin::OnDetailChanged() {
    details_.selected = GetDlgItem(IDC_DETAIL)->GetCurSel();
    Put("current_detail", details_.Shown());
}

void TDlgSystemAdmin::OnLanguageChanged() {
    languages_.selected = GetDlgItem(IDC_LANGUAGE)->GetCurSel();
    Put("current_language", languages_.Shown());
}

// Asks the host for the button's caption: token_ goes out as the request, 13 bytes long, and the
// answer comes back through slot and answerLength. Without a callback the caption becomes empty.
void TDlgSystemAdmin::OnButton7() {
    try {
        token_ = "ButtonCaption";
        std::string answer;
        if (get_) {
            std::int64_t length = static_cast<std::int64_t>(token_.size());
            // These starting values mean "no answer": if the callback leaves them alone,
            // ReadHostAnswer returns an empty text.
            void* slot = nullptr;
            std::int64_t answerLength = 0;
            get_(reinterpret_cast<const std::uint8_t*>(token_.data()), &length, &slot,
                 &answerLength);
            answer = ReadHostAnswer(slot, answerLength);
        }
        button7Caption_ = answer;
    } catch (...) {
        // Whatever goes wrong ends in this caption, so no exception leaves the click handler.
        button7Caption_ = "mist";
    }
    GetDlgItem(IDC_BUTTON7)->SetWindowText(button7Caption_);
}

// Invalid JSON throws before the check for a display, so that error comes first. Changes already
// sent through put during the dialog are not taken back when it is aborted.
std::string OpenSystemAdmin(TPutDataFunction put, TGetDataFunction get, std::string_view json) {
    UiApplication("OpenSystemAdmin");
    TDlgSystemAdmin dialog;
    dialog.SetPutDataFunction(put);
    dialog.SetGetDataFunction(get);
    dialog.SetValues(json);
    // Without a display nobody could answer: a clear error, not "Abort".
    common::RequireForms("OpenSystemAdmin");
    if (dialog.DoModal() != platform::IDOK) throw common::Exception("Abort");
    // Works after the dialog has closed because it reads the models, which the change handlers
    // kept current.
    return dialog.Values();
}

}  // namespace fwutil
