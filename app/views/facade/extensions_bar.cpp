/*
 * Runs a form bar for choosing a catalogue extension and putting it on the selected levels of the
 * current wall's scaffold. The kind, the field part and the width narrow the extension list, so a
 * change to one of them refills the lists that depend on it and then preselects what the first
 * selected level already carries. Combo items hold raw pointers into the row vectors, which own
 * the entries until the next refill. Applying an extension walks the selected levels, turns their
 * components into records in one shared list, edits those records and hands the list to
 * facade_edits::FinishComponentEdit.
 */
#include "app/views/facade/extensions_bar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "app/dialogs/extension_kind_combo.h"
#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/rigging/link/rigging_link.h"
#include "app/views/facade/scaffold_grid_edits.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "platform/catalogue/catalogue.h"

using platform::ControlKind;
using platform::WS_GROUP;
using platform::WS_VISIBLE;

// Counts repeated ApplyKindByLetter calls for the same kind. It restarts at 1 when the kind
// switches, and being global it is shared by all instances of the bar.
int g_ExtensionKindCycle = 0;

namespace {

// Kinds accepted on columns with a length above zero; kFrameKinds serves columns of length zero.
// Both LevelFits and the enabling in OnFieldsSelected use these sets, and case matters: 'D' and
// 'd' are separate entries.
constexpr const char* kDeckKinds = "BEHOaAdDgGU";
constexpr const char* kFrameKinds = "FIJLMQRSTVY";

// strchr also finds the terminating zero of the set, so a kind of 0 has to be excluded first or it
// would count as a member.
bool ExtKindIn(char kind, const char* set) {
    return kind != 0 && std::strchr(set, kind) != nullptr;
}

// FillWidths and PreselectWidth both format widths through this function with "%.02f"; the two
// must stay alike, because preselection finds a row by its text.
std::string ExtFormat(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Whether the catalogue can name a language table after this code.
bool ExtLanguageCode(const std::string& code) {
    // The code becomes part of a table name, so it must be two or three letters: "DE" passes,
    // while "D", "D1" and an empty code fail.
    if (code.size() < 2 || code.size() > 3) return false;
    return std::all_of(code.begin(), code.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// The first selected level in grid order: lowest depth, then column, then
// level index.
TLevel* FirstSelectedLevel(const TScaffold& scaffold) {
    for (const auto& d : scaffold.Depths) {
        if (!d) continue;
        for (const auto& c : d->Columns) {
            if (!c) continue;
            for (const auto& l : c->Levels)
                if (l && l->sel) return l.get();
        }
    }
    return nullptr;
}

}  // namespace

// The order of the radio buttons defines m_fieldPart: 0 is the inner console, 1 the main field, 2
// the outer console. WS_GROUP on the first button opens the radio group and WS_GROUP on the group
// box after the third closes it, so a button inserted or moved here changes the meaning of the
// index throughout the class.
platform::DialogTemplate c_ExtentionsBar::Template() {
    // Positions and sizes in dialog units: x, y, width, height.
    const auto at = [](int x, int y, int w, int h) { return platform::Rect{x, y, x + w, y + h}; };
    return platform::DialogTemplate{
        kDialogId,
        "",
        at(0, 0, 270, 46),
        {
            {ControlKind::RadioButton, kInner, "Innenkonsole", at(9, 7, 59, 10),
             WS_VISIBLE | WS_GROUP},
            {ControlKind::RadioButton, kMain, "Hauptfeld", at(89, 7, 46, 10)},
            {ControlKind::RadioButton, kOuter, "Außenkonsole", at(151, 7, 60, 10)},
            {ControlKind::GroupBox, kPartGroup, "", at(3, 0, 213, 17), WS_VISIBLE | WS_GROUP},
            {ControlKind::Static, platform::IDC_STATIC, "Ausb.-Art:", at(5, 21, 32, 8)},
            {ControlKind::Static, kExtensionLabel, "Ausbau:", at(5, 35, 27, 8)},
            {ControlKind::Static, kWidthLabel, "Breite:", at(147, 22, 22, 8)},
            {ControlKind::DropDownList, kKinds, "", at(44, 19, 90, 88)},
            {ControlKind::DropDownList, kExtensions, "", at(43, 33, 171, 62)},
            {ControlKind::DropDownList, kWidths, "", at(170, 20, 45, 57)},
            {ControlKind::CheckBox, kEmpty, "leer", at(234, 34, 27, 10)},
            {ControlKind::PushButton, kSet, "&Setzen", at(221, 8, 41, 13)},
            {ControlKind::GroupBox, kRightGroup, "", at(218, 0, 48, 46)},
            {ControlKind::CheckBox, kMirror, "spiegeln", at(219, 24, 42, 10)},
        }};
}

int c_ExtentionsBar::OnCreate(const platform::CreateStruct& cs) {
    // A result of -1 reports failed creation to the caller, and the controls must not be
    // registered in that case.
    if (FormView::OnCreate(cs) == -1) return -1;
    // The controls are registered; the bar never asks for a layout, so they
    // keep their template positions and the bar has no minimum size.
    for (const platform::Control* c : GetForm().GetControls())
        if (c->GetDlgCtrlID() > 0) m_resizer.AddControl(c->GetDlgCtrlID());
    return 0;
}

c_ExtentionsBar::c_ExtentionsBar() : FormView(Template()) {
    m_widthLabel = GetTranslatedString(61223, "Width :");
    for (int id : {kInner, kMain, kOuter})
        MapNotify(id, platform::BN_CLICKED, [this] { FieldPartChanged(); });
    for (int id : {kEmpty, kMirror})
        MapNotify(id, platform::BN_CLICKED, [this] {
            // KindChanged writes the check boxes through UpdateData(false) with m_writing set; a
            // click notification arriving then must not read half-written controls back into the
            // members.
            if (m_writing) return;
            UpdateData(true);
            FocusView();
        });
    MapNotify(kSet, platform::BN_CLICKED, [this] {
        ApplyExtension(CurrentExtension());
        FocusView();
    });
    MapNotify(kKinds, platform::CBN_SELCHANGE, [this] { KindChanged(); });
    MapNotify(kExtensions, platform::CBN_SELCHANGE, [this] { FocusView(); });
    MapNotify(kWidths, platform::CBN_SELCHANGE, [this] { WidthChanged(); });
    // Closing a list hands the keyboard back to the facade view even when the selection did not
    // change and no selection message came.
    for (int id : {kKinds, kExtensions, kWidths})
        MapNotify(id, platform::CBN_CLOSEUP, [this] { FocusView(); });
}

c_ExtentionsBar::~c_ExtentionsBar() = default;

// Uses the document cached by OnInitialUpdate and, until that has run, asks the view for it.
// FacadeView falls back in the same way.
CVELMDoc* c_ExtentionsBar::Doc() const {
    return m_doc ? m_doc : dynamic_cast<CVELMDoc*>(GetDocument());
}

c_SideView* c_ExtentionsBar::FacadeView() const {
    if (m_view) return m_view;
    const c_SideFrm* frame = dynamic_cast<c_SideFrm*>(GetParentFrame());
    return frame ? frame->m_view : nullptr;
}

// Without a facade view the result is 0, which Settings and the editing methods treat as "no
// wall", since they require a number above zero.
int c_ExtentionsBar::StripeNo() const {
    const c_SideView* view = FacadeView();
    return view ? view->CurrentWall() : 0;
}

TScaffold* c_ExtentionsBar::Scaffold() const {
    const CVELMDoc* doc = Doc();
    return doc ? facade_edits::StripeScaffold(*doc, StripeNo()) : nullptr;
}

TStripeSettings* c_ExtentionsBar::Settings() const {
    const CVELMDoc* doc = Doc();
    const int n = StripeNo();
    return doc && n > 0 ? doc->GetStripeSettings(n) : nullptr;
}

std::string c_ExtentionsBar::CataloguePath() const {
    return RiggingCatalogueFolder().string();
}

// An empty folder path means the catalogue is switched off. The fill methods then leave their
// lists empty without a message, and ConstructionExists answers false.
bool c_ExtentionsBar::CatalogueOff() const {
    return CataloguePath().empty();
}

// Appends the project's country code to the prefix, so "E_KND_" with "DE" gives "E_KND_DE". An
// unusable code gives an empty string, and callers then report the bare prefix as the table that
// failed.
std::string c_ExtentionsBar::Table(const char* prefix) const {
    const CVELMDoc* doc = Doc();
    const std::string code = doc ? doc->Project_Country_KZ : std::string();
    return ExtLanguageCode(code) ? prefix + code : std::string();
}

void c_ExtentionsBar::TableError(const std::string& table) {
    TranslatedMessageBox(208, "error openning table '%s'", "DB table - " + table);
}

void c_ExtentionsBar::FocusView() {
    if (c_SideView* view = FacadeView(); view && view->IsCreated()) view->SetFocus();
}

void c_ExtentionsBar::DoDataExchange(platform::DataExchange& dx) {
    // The radio exchange starts at the group's first button and yields the index of the checked
    // one, which is why only kInner is named here.
    platform::DDX_Radio(dx, kInner, m_fieldPart);
    platform::DDX_Check(dx, kEmpty, m_empty);
    platform::DDX_Check(dx, kMirror, m_mirror);
    platform::DDX_Text(dx, kWidthLabel, m_widthLabel);
}

// The combo is emptied before the rows are freed because its items point into them. m_kind and
// m_width point into the same rows, so they are reset here too and stay null until a selection is
// read again.
void c_ExtentionsBar::ClearList(int id) {
    if (platform::Control* c = GetDlgItem(id)) c->ResetContent();
    if (id == kKinds) {
        m_kind = nullptr;
        m_kindRows.clear();
    } else if (id == kExtensions) {
        m_extensionRows.clear();
    } else if (id == kWidths) {
        m_width = nullptr;
        m_widthRows.clear();
    }
}

void c_ExtentionsBar::OnDestroy() {
    // The colouring helper was built on the kind combo, so it goes while that control still
    // exists.
    m_kindCombo.reset();
    ClearList(kKinds);
    ClearList(kExtensions);
    ClearList(kWidths);
    FormView::OnDestroy();
}

// The order matters: the helper must exist before FillKinds refreshes the colours, and KindChanged
// must set m_kind before FillWidths, which returns with an empty list when there is no kind.
void c_ExtentionsBar::OnInitialUpdate() {
    FormView::OnInitialUpdate();
    if (platform::Control* kinds = GetDlgItem(kKinds))
        m_kindCombo = std::make_unique<CExtensionKindCombo>(*kinds);
    m_doc = dynamic_cast<CVELMDoc*>(GetDocument());
    if (c_SideFrm* frame = dynamic_cast<c_SideFrm*>(GetParentFrame())) m_view = frame->m_view;
    FillKinds();
    platform::Control* kinds = GetDlgItem(kKinds);
    // Kind 'B' is the initial choice. If the catalogue has no such row, -1 clears the selection
    // that FillKinds made and m_kind stays null.
    int select = -1;
    for (int i = 0; kinds && i < kinds->GetCount(); ++i) {
        const auto* k = static_cast<const TE_Knd_XX_Entry*>(kinds->GetItemDataPtr(i));
        if (k && k->Kind == 'B') {
            select = i;
            break;
        }
    }
    if (kinds) kinds->SetCurSel(select);
    KindChanged();
    FillWidths();
}

// Selects the first row but leaves m_kind null, so a caller has to run KindChanged afterwards to
// bring the members in line with the list.
void c_ExtentionsBar::FillKinds() {
    ClearList(kKinds);
    platform::Control* list = GetDlgItem(kKinds);
    if (!list || CatalogueOff()) return;
    const std::string table = Table("E_KND_");
    if (table.empty() || DBE_Knd_Init(CataloguePath().c_str(), table.c_str()) != CAT_OK) {
        TableError(table.empty() ? "E_KND_" : table);
        return;
    }
    struct Row {
        std::string text;
        std::unique_ptr<TE_Knd_XX_Entry> entry;
    };
    std::vector<Row> rows;
    // Init leaves a current record to be read first, so the loop reads and then advances; a
    // failure of either call ends the list.
    for (;;) {
        char kind = 0, empty = 0, mirror = 0;
        char name[CAT_KIND_NAME_SIZE] = {};
        if (DBE_Knd_GetRec(CAT_MODE_CURRENT, &kind, name, &empty, &mirror) != CAT_OK) break;
        auto entry = std::make_unique<TE_Knd_XX_Entry>(kind, empty, mirror);
        entry->Name = name;
        rows.push_back({std::string(name) + "  (" + kind + ")", std::move(entry)});
        if (DBE_Knd_FindNext() != CAT_OK) break;
    }
    DBE_Knd_Done();
    // The list is sorted by its texts.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.text < b.text; });
    // The raw pointer is stored in the combo before the unique_ptr moves into m_kindRows. Moving
    // transfers ownership without relocating the entry, so the stored pointer stays valid.
    for (Row& r : rows) {
        const int i = list->AddString(r.text);
        list->SetItemDataPtr(i, r.entry.get());
        m_kindRows.push_back(std::move(r.entry));
    }
    list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    RefreshKindColours();
}

// Rereads the selected kind and brings the flags, the label and both dependent lists in line with
// it. It must be called by hand after SetCurSel, as OnInitialUpdate and SelectKindByLetter do.
void c_ExtentionsBar::KindChanged() {
    platform::Control* list = GetDlgItem(kKinds);
    const int sel = list ? list->GetCurSel() : -1;
    m_kind = sel >= 0 ? static_cast<TE_Knd_XX_Entry*>(list->GetItemDataPtr(sel)) : nullptr;
    if (m_kind) {
        // The catalogue's flags are the defaults of the two check boxes, so changing the kind
        // discards what the user had ticked.
        m_empty = m_kind->EmptyFlag == '1';
        m_mirror = m_kind->MirrorFlag == '1';
        FillExtensions();
        const std::string label = m_kind->Kind == 'U' ? GetTranslatedString(61224, "Length :")
                                                      : GetTranslatedString(61223, "Width :");
        // FillWidths distinguishes kinds only by whether they are 'U', which is also what decides
        // the label. A new label therefore means the widths need reloading, while a change from
        // 'B' to 'G' keeps the list and the chosen width.
        if (label != m_widthLabel) {
            m_widthLabel = label;
            FillWidths();
        }
        m_writing = true;
        UpdateData(false);
        m_writing = false;
    }
    // The width comes first: a match refills the extension list and resets it to its first row,
    // which would undo an extension preselected earlier.
    PreselectWidth();
    PreselectExtension();
    // The selection field shows the chosen kind in its colour.
    RefreshKindColours();
    FocusView();
}

// Loads the widths for the current field part and the wall's manufacturer and system. It ends in
// WidthChanged, so a non-empty result also refills the extension list.
void c_ExtentionsBar::FillWidths() {
    ClearList(kWidths);
    platform::Control* list = GetDlgItem(kWidths);
    const TStripeSettings* settings = Settings();
    if (!list || CatalogueOff() || !m_kind || !settings) return;
    int32_t manufact = settings->Manufact_No;
    int32_t system = settings->System_No;
    const TLF_Kind* gh = settings->FindLFKind('G', 'H');
    // These letters form the search key: the main field looks for group 'B' with width kind 'S',
    // consoles for 'B' with 'K', and kind 'U' for 'L' with 'U' whatever the field part.
    char group = 'B';
    char wKind = m_fieldPart == 1 ? 'S' : 'K';
    if (m_kind->Kind == 'U') {
        group = 'L';
        wKind = 'U';
    }
    // The second attempt runs only if the first failed, and its answer that the table is already
    // open counts as success; just a failure of both is reported.
    if (DBMeasur_Init(CataloguePath().c_str(), "Measur") != CAT_OK &&
        DBMeasur_Init(CataloguePath().c_str(), "Measur") != CAT_ALREADY_OPEN) {
        TableError("Measur");
        return;
    }
    struct Row {
        std::string text;
        std::unique_ptr<c_MeasurementE> width;
    };
    std::vector<Row> rows;
    const auto pass = [&](char letter) {
        // GetRec takes the key fields by pointer, so each pass starts from its own copies and a
        // second letter searches with the original manufacturer and system.
        int32_t m = manufact, s = system, measurement = 0, anchor = 0, priority = 0, service = 0;
        char g = group, w = letter;
        int mode = CAT_MODE_PARTIAL;
        while (DBMeasur_GetRec(mode, &m, &s, &g, &w, &measurement, &anchor, &priority, &service) ==
               CAT_OK) {
            // The measurement is in millimetres and the text in metres: 732 of width kind 'S'
            // becomes "0.73 (S)". The letter keeps equal widths of different kinds apart.
            rows.push_back(
                {ExtFormat("%.02f", measurement / 1000.0) + " (" + w + ")",
                 std::make_unique<c_MeasurementE>(measurement, anchor, priority, service, w)});
            if (DBMeasur_FindNext() != CAT_OK) break;
            mode = CAT_MODE_CURRENT;
        }
    };
    pass(wKind);
    // Some field parts offer a second width kind in the same list: the main field adds 'D' when
    // the wall's 'G' levels have that width kind, and the outer console adds 'T'. Kind 'U' gets
    // neither.
    if (m_fieldPart == 1 && m_kind->Kind != 'U' && gh && gh->W_Kind == 'D') pass('D');
    if (m_fieldPart == 2 && m_kind->Kind != 'U') pass('T');
    DBMeasur_Done();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.text < b.text; });
    for (Row& r : rows) {
        const int i = list->AddString(r.text);
        list->SetItemDataPtr(i, r.width.get());
        m_widthRows.push_back(std::move(r.width));
    }
    // Copies are kept because m_widthRows is freed when a console part is chosen, while
    // ServiceNoForWidth still needs the main-field widths then.
    if (m_fieldPart == 1) {
        m_mainWidths.clear();
        for (const auto& w : m_widthRows)
            m_mainWidths.push_back(std::make_unique<c_MeasurementE>(*w));
    }
    list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    WidthChanged();
}

// Takes over the selected width and reloads the extensions that depend on it. With an empty width
// list m_width becomes null and the extension list is left as it is.
void c_ExtentionsBar::WidthChanged() {
    platform::Control* list = GetDlgItem(kWidths);
    const int sel = list ? list->GetCurSel() : -1;
    m_width = sel >= 0 ? static_cast<c_MeasurementE*>(list->GetItemDataPtr(sel)) : nullptr;
    if (m_width) FillExtensions();
    FocusView();
}

// Builds the key from system, length kind, width kind, level kind and field kind, and loads the
// matching extensions of the chosen kind. The list is cleared first, so an early return leaves it
// empty.
void c_ExtentionsBar::FillExtensions() {
    ClearList(kExtensions);
    platform::Control* list = GetDlgItem(kExtensions);
    const TStripeSettings* settings = Settings();
    if (!list || CatalogueOff() || !m_kind || !settings) return;
    // 'X' is the level kind OnFieldsSelected starts from before counting the selection; the table
    // is searched under 'Z' instead.
    const char levelKind = m_levelKind == 'X' ? 'Z' : m_levelKind;
    char wKind = 'S', fieldKind = 'H';
    if (m_fieldPart == 0) {
        wKind = 'K';
        fieldKind = 'I';
    } else if (m_fieldPart == 1) {
        const TLF_Kind* gh = settings->FindLFKind('G', 'H');
        // On 'G' levels whose width kind is 'D', the main field looks up 'D' extensions unless the
        // user picked an 'S' width; then the search stays with 'S'.
        if (m_levelKind == 'G' && gh && gh->W_Kind == 'D' && (!m_width || m_width->W_Kind != 'S'))
            wKind = 'D';
    } else {
        // The outer console takes its width kind from the chosen row, 'K' or 'T', so without a
        // width there is no key to search with.
        if (!m_width) return;
        wKind = m_width->W_Kind;
        fieldKind = 'A';
    }
    const std::string table = Table("EXT_");
    if (table.empty() || DBExt_Init(CataloguePath().c_str(), table.c_str()) != CAT_OK) {
        TableError(table.empty() ? "EXT_" : table);
        return;
    }
    struct Row {
        std::string text;
        std::unique_ptr<TExtension> ext;
    };
    std::vector<Row> rows;
    int32_t manufact = settings->Manufact_No;
    // The first read positions by the exact key; after a successful FindNext the later reads take
    // the current record.
    int mode = CAT_MODE_EXACT;
    for (;;) {
        char kind = m_kind->Kind;
        int32_t typ = 0, no = 0, service = 0, spare = 0;
        char name[CAT_EXT_NAME_SIZE] = {};
        if (DBExt_GetRec(mode, settings->System_No, m_lengthKind, wKind, levelKind, fieldKind,
                         &manufact, &kind, &typ, &no, &service, name, &spare) != CAT_OK)
            break;
        rows.push_back({name, std::make_unique<TExtension>(kind, typ, no, service)});
        if (DBExt_FindNext() != CAT_OK) break;
        mode = CAT_MODE_CURRENT;
    }
    DBExt_Done();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.text < b.text; });
    for (Row& r : rows) {
        const int i = list->AddString(r.text);
        list->SetItemDataPtr(i, r.ext.get());
        m_extensionRows.push_back(std::move(r.ext));
    }
    list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    FocusView();
}

// Remembers the extension by its text because the refills free the rows and reset the selection. A
// click on the part already chosen changes nothing, and clicks caused by KindChanged are ignored.
void c_ExtentionsBar::FieldPartChanged() {
    if (m_writing) return;
    platform::Control* ext = GetDlgItem(kExtensions);
    const std::string remembered =
        ext && ext->GetCurSel() >= 0 ? ext->GetLBText(ext->GetCurSel()) : std::string();
    const int before = m_fieldPart;
    UpdateData(true);
    if (m_fieldPart != before) {
        FillWidths();
        // FillWidths reloads the extensions only when it found a width, so this call covers an
        // empty width list, where the old part's extensions would otherwise remain.
        FillExtensions();
        PreselectWidth();
        // This comes after PreselectWidth, which may refill the list once more. An extension
        // missing from the new part's list falls back to the first row.
        if (ext && !remembered.empty()) {
            const int i = ext->SelectString(0, remembered);
            if (i < 0) ext->SetCurSel(ext->GetCount() > 0 ? 0 : -1);
        }
    }
    FocusView();
}

// Selects the width the first selected level already has at the current field part. Without a
// followed level the user's choice stays.
void c_ExtentionsBar::PreselectWidth() {
    const TLevel* level = CurrentLevel();
    if (!level) return;
    std::string reference = "-";
    // A 'U' extension in the main field carries its own measure in millimetres, which takes
    // precedence over the level's width: 2500 gives "2.50".
    if (m_kind && m_kind->Kind == 'U' && m_fieldPart == 1) {
        for (const auto& c : level->Components)
            if (c && c->Ext_Kind == 'U' && c->Special_Measure > 0) {
                reference = ExtFormat("%.02f", c->Special_Measure / 1000.0);
                break;
            }
    }
    if (reference == "-") {
        if (m_fieldPart == 0) reference = ExtFormat("%.02f", level->Width_I);
        // A mirrored field has a negative width, while the list texts are positive, so -0.732 must
        // be looked up as "0.73".
        if (m_fieldPart == 1) reference = ExtFormat("%.02f", std::fabs(level->Width));
        if (m_fieldPart == 2) reference = ExtFormat("%.02f", level->Width_A);
    }
    platform::Control* list = GetDlgItem(kWidths);
    // The reference is just the number, while the rows continue with the width kind. After a match
    // WidthChanged is called so that m_width and the extensions follow the new selection.
    if (list && list->SelectString(0, reference) >= 0) WidthChanged();
}

// Looks at the level's first component of the chosen kind and selects the row with the same type
// and number. If there is no such component or row, the current selection stays.
void c_ExtentionsBar::PreselectExtension() {
    const TLevel* level = CurrentLevel();
    if (!m_kind || !level) return;
    const TComponent* found = nullptr;
    for (const auto& c : level->Components)
        if (c && c->Ext_Kind == m_kind->Kind) {
            found = c.get();
            break;
        }
    if (!found) return;
    platform::Control* list = GetDlgItem(kExtensions);
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const auto* e = static_cast<const TExtension*>(list->GetItemDataPtr(i));
        if (e && e->Ext_Typ == found->Ext_Typ && e->Ext_No == found->Ext_No) {
            list->SetCurSel(i);
            FocusView();
            break;
        }
    }
}

// Searches the scaffold afresh on each call instead of keeping a pointer, because edits may free
// levels between calls.
TLevel* c_ExtentionsBar::CurrentLevel() const {
    if (!m_followsSelection) return nullptr;
    const TScaffold* scaffold = Scaffold();
    return scaffold ? FirstSelectedLevel(*scaffold) : nullptr;
}

// Adapts the bar to a new selection in the view: which kinds are enabled, which extensions are
// listed, and whether the preselection follows the selected level.
void c_ExtentionsBar::OnFieldsSelected() {
    TScaffold* scaffold = Scaffold();
    int frames = 0, decks = 0;
    char levelKind = 'X', lengthKind = 'S';
    m_followsSelection = false;
    if (scaffold) {
        scaffold->CountSelectedFields(frames, decks, levelKind, lengthKind);
        m_followsSelection = FirstSelectedLevel(*scaffold) != nullptr;
    }
    // Level kind and length kind belong to the extension search key, so the catalogue is read
    // again only if one of them changed.
    if (levelKind != m_levelKind || lengthKind != m_lengthKind) {
        m_levelKind = levelKind;
        m_lengthKind = lengthKind;
        LogPrintf("OnFieldsSelected: Frames %d, Decks %d, levelK %c, lengthK %c", frames, decks,
                  levelKind, lengthKind);
        FillExtensions();
    }
    for (const auto& k : m_kindRows) {
        k->Enabled = true;
        if (m_followsSelection) {
            // A selection of decks alone leaves the deck kinds enabled, and one of frames alone
            // the frame kinds. With 3 decks and 0 frames 'B' stays enabled and 'F' does not; a
            // mixed selection keeps all kinds.
            if (frames == 0) k->Enabled = ExtKindIn(k->Kind, kDeckKinds);
            if (decks == 0) k->Enabled = ExtKindIn(k->Kind, kFrameKinds);
        }
    }
    if (m_followsSelection) {
        PreselectWidth();
        PreselectExtension();
    }
    RefreshKindColours();
}

void c_ExtentionsBar::RefreshKindColours() {
    if (m_kindCombo) m_kindCombo->Refresh();
    if (platform::Control* list = GetDlgItem(kKinds)) list->Invalidate();
}

// Returns 0 if the kind is already chosen, 1 if it was switched to and -1 if the list lacks it.
// ApplyKindByLetter relies on the difference between 0 and 1 to tell a repeat from a fresh start.
int c_ExtentionsBar::SelectKindByLetter(char letter) {
    if (m_kind && m_kind->Kind == letter) return 0;
    platform::Control* list = GetDlgItem(kKinds);
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const auto* k = static_cast<const TE_Knd_XX_Entry*>(list->GetItemDataPtr(i));
        if (k && k->Kind == letter) {
            list->SetCurSel(i);
            KindChanged();
            return 1;
        }
    }
    return -1;
}

// The first call for a kind selects it and applies the preselected extension; repeated calls step
// that extension through its states and then move on to the next row.
void c_ExtentionsBar::ApplyKindByLetter(char letter) {
    TScaffold* scaffold = Scaffold();
    if (!scaffold) return;
    int frames = 0, decks = 0;
    char lk = 0, lnk = 0;
    scaffold->CountSelectedFields(frames, decks, lk, lnk);
    if (frames == 0 && decks == 0) return;
    const int result = SelectKindByLetter(letter);
    if (result == 1) {
        ApplyExtension(CurrentExtension());
        g_ExtensionKindCycle = 1;
    } else if (result == 0) {
        // This is the number of calls spent on one extension. With both boxes ticked it is 3: the
        // first call puts the extension on, the second (1 % 3) mirrors it, the third (2 % 3)
        // removes it, and the fourth (3 % 3 == 0) advances to the next row, wrapping after the
        // last. With neither ticked every repeat advances.
        const int n = 1 + (m_mirror ? 1 : 0) + (m_empty ? 1 : 0);
        platform::Control* list = GetDlgItem(kExtensions);
        if (list && list->GetCount() > 0 && list->GetCurSel() >= 0) {
            if (g_ExtensionKindCycle % n == 0)
                list->SetCurSel((list->GetCurSel() + 1) % list->GetCount());
            ApplyExtension(CurrentExtension());
        }
        ++g_ExtensionKindCycle;
    }
}

// The returned extension belongs to m_extensionRows, so the pointer is good only until the list is
// next cleared.
TExtension* c_ExtentionsBar::CurrentExtension() const {
    const platform::Control* list = GetDlgItem(kExtensions);
    const int sel = list ? list->GetCurSel() : -1;
    return sel >= 0 ? static_cast<TExtension*>(list->GetItemDataPtr(sel)) : nullptr;
}

void c_ExtentionsBar::OnUpdate(platform::View* /*sender*/, long hint, void* /*object*/) {
    // Hints 0 and 19 follow edits and rigging runs that may have freed the
    // selected levels, also while the bar is hidden: when none is left the
    // bar stops following the selection.
    if ((hint == 0 || hint == 19) && !CurrentLevel()) m_followsSelection = false;
    if (!IsWindowVisible()) return;
    if (hint != 11 && hint != 20) return;
    // Hints 11 and 20 drop the selection and repaint the view; the widths are then reloaded from
    // the settings of the wall that is current now.
    if (TScaffold* scaffold = Scaffold()) scaffold->SelectAll(false);
    if (c_SideView* view = FacadeView()) view->Invalidate(false);
    m_followsSelection = false;
    FillWidths();
}

// ------------------------------------------------------------ catalogue

bool c_ExtentionsBar::ConstructionExists(int32_t manufactNo, int32_t systemNo, int32_t extTyp,
                                         char extKind, char lKind, char wKind, char hKind,
                                         float length, float width, float height) {
    // After the table has failed to open once, the remaining checks of the operation answer false
    // at once. ApplyExtension resets both the flag and the failure counter when a new operation
    // starts.
    if (CatalogueOff() || m_constructionTableBad) return false;
    if (DBConstruc_Init(CataloguePath().c_str(), "Construc") != CAT_OK) {
        // One message per operation, however many checks fail.
        m_constructionTableBad = true;
        if (m_constructionFailures++ == 0)
            TranslatedMessageBox(244, "DBConstruc_Init: table - 'Construc'");
        return false;
    }
    // Two kinds replace the column's length kind in the key: 'E' is searched under 'E', and 'U'
    // under 'U' with the chosen width standing in for the column length.
    char l = extKind == 'E' ? 'E' : lKind;
    int32_t len = facade_edits::WidthToMm(length);
    if (extKind == 'U') {
        l = 'U';
        len = m_width ? m_width->Measurement : 0;
    }
    const int32_t wid = facade_edits::WidthToMm(width);
    const int32_t hei = facade_edits::WidthToMm(height);
    int32_t artManufact = 0, recNo = 0;
    char article[CAT_TEXT_SIZE] = {};
    float x = 0, y = 0, z = 0, xt = 0, yt = 0, zt = 0;
    char neighbour = 0;
    // Only whether a record was found matters here; the article and position values it delivers
    // are dropped.
    const int32_t r = DBConstruc_GetRec(CAT_MODE_CONSTRUCTION, &manufactNo, &systemNo, &extKind,
                                        &extTyp, &l, &wKind, &hKind, &len, &wid, &hei, &artManufact,
                                        article, &recNo, &x, &y, &z, &xt, &yt, &zt, &neighbour);
    DBConstruc_Done();
    return r == CAT_OK;
}

// Kinds 'B', 'S' and 'R' take the service number of the chosen width; other kinds take that of the
// main-field width given, and fall back to the chosen one when it is not listed.
int32_t c_ExtentionsBar::ServiceNoForWidth(char kind, float width) const {
    const int32_t fallback = m_width ? m_width->Service_No : 0;
    if (kind == 'B' || kind == 'S' || kind == 'R') return fallback;
    // The comparison is exact. It matches a level width set by MainFieldWidth because both come
    // from the same conversion of the same millimetres, so changing one conversion alone would
    // break the lookup.
    for (const auto& w : m_mainWidths)
        if (static_cast<float>(w->Measurement / 1000.0) == width) return w->Service_No;
    return fallback;
}

// ------------------------------------------------------------ operations

namespace {

// Service numbers that name a field width (the main-field widths' and the
// roof-catch brackets'): a field's parts change them with its width.
bool WidthBoundService(int32_t service) {
    return (service >= 230 && service <= 260) || (service >= 116 && service <= 118);
}

template <class Pred>
void RemoveRecords(std::vector<TCompRec>& list, Pred pred) {
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

// What a record just added for the extension does to the records gathered
// so far, those of levels visited earlier included: an access deck and a
// deck of the main field exclude each other; an outer console takes the
// side protection ('G') away (a roof-catch bracket, width kind 'T', brings
// its own railing) or over to the console at the console's width.
void ApplyReplacementRules(std::vector<TCompRec>& list, const TCompRec& added) {
    // The added record is already in the list when these rules run. It survives because the
    // removals aim at a different kind: 'B' against 'E', or 'G', which the last branch excludes
    // for the added record.
    const auto kindIn = [](char kind, char field) {
        return
            [kind, field](const TCompRec& x) { return x.ExtKind == kind && x.FieldKind == field; };
    };
    if (added.ExtKind == 'E' && added.FieldKind == 'H') {
        RemoveRecords(list, kindIn('B', 'H'));
    } else if (added.ExtKind == 'B' && added.FieldKind == 'H') {
        RemoveRecords(list, kindIn('E', 'H'));
    } else if (added.ExtKind != 'G' && added.FieldKind == 'A') {
        if (added.W_Kind == 'T') {
            RemoveRecords(list, [](const TCompRec& x) { return x.ExtKind == 'G'; });
            return;
        }
        for (TCompRec& x : list)
            if (x.ExtKind == 'G') {
                x.FieldKind = 'A';
                x.AI_Width = added.AI_Width;
            }
    }
}

}  // namespace

bool c_ExtentionsBar::LevelFits(const TExtension& e, const TColumn& c, const TLevel& l) {
    // Upper-casing lets both 'D' and 'd' through on a level with no height; other kinds need a
    // height above zero.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(e.Ext_Kind)));
    if (l.Height <= 0 && upper != 'D') return false;
    if (c.Length < 0) return false;
    // A column of length 0 takes frame kinds and a longer one deck kinds, so a mixed selection
    // gets the extension just where it belongs.
    return c.Length == 0 ? ExtKindIn(e.Ext_Kind, kFrameKinds) : ExtKindIn(e.Ext_Kind, kDeckKinds);
}

// Works out what the chosen width means for one main-field level. The return value says whether
// the level itself was changed; a change of width kind is only noted in the target for
// ApplyToLevel to carry out. m_width must not be null.
bool c_ExtentionsBar::MainFieldWidth(TLevel& l, const TDepth& d, const TLF_Kind& gh,
                                     LevelTarget& t) const {
    const c_MeasurementE& w = *m_width;
    const float wm = static_cast<float>(w.Measurement / 1000.0);
    if (l.Level_Kind == 'G' && gh.W_Kind == 'D' && l.W_Kind != w.W_Kind) {
        // A level of the special height whose kind's fields are of width
        // kind 'D' takes a width of another kind with that kind's height:
        // the special one for 'D', else that of the 'Z' levels.
        t.width = wm;
        t.wKind = w.W_Kind;
        t.service = w.Service_No;
        if (l.H_Kind != 'A') {
            const TLF_Kind* heights = w.W_Kind == 'D' ? &gh : Settings()->FindLFKind('Z', 'H');
            if (heights) {
                t.hKind = heights->H_Kind;
                t.height = heights->Height / 1000.0f;
            }
        }
    }
    // A change of width kind leaves the level untouched here, because its old kind is still needed
    // to tell which records to convert. Outside the 'G' case above, a differing kind leaves the
    // target as it was too.
    if (l.W_Kind != w.W_Kind) return false;
    // Half a millimetre is rounding, one or more is a new width. A mirrored level differs as well:
    // -0.732 against 0.732 is 1.464 apart, so applying the same width again turns it back to
    // positive.
    if (std::fabs(l.Width - wm) >= 0.001f) {
        // The level takes the new width whatever the extension: parts the
        // catalogue lacks at that width go (below), the others follow it.
        l.Width = wm;
        t.width = wm;
        t.service = w.Service_No;
        return true;
    }
    // Reached when the level already has the chosen width. Fields as wide as their depth are not
    // mirrored. The target keeps the positive width, which the catalogue checks use as an absolute
    // value anyway.
    if (m_mirror && l.W_Kind == 'S' && std::fabs(l.Width - d.Width) > 0.001f) {
        l.Width = -l.Width;  // a negative width marks a mirrored field
        return true;
    }
    return false;
}

// Asks whether the catalogue has this record's part at the given width. Height comes from the
// target, not from the level, which may still hold its old one.
bool c_ExtentionsBar::RecordFits(const TLevel& l, const TColumn& c, const TCompRec& r,
                                 const LevelTarget& t, float width) {
    return ConstructionExists(l.Manufact_No, l.System_No, r.FExtTyp, r.ExtKind, c.L_Kind, r.W_Kind,
                              t.hKind, c.Length, width, t.height);
}

// Rewrites a level's components as records, with the chosen extension added, replaced, mirrored or
// removed in the edited field part. The caller must have checked that the extension exists at the
// target size.
void c_ExtentionsBar::RebuildLevel(const TExtension& e, const LevelPlace& at, const LevelTarget& t,
                                   std::vector<TCompRec>& list) {
    TLevel& l = at.level;
    const c_MeasurementE* w = m_width;
    const char editedPart = m_fieldPart == 0 ? 'I' : m_fieldPart == 2 ? 'A' : 'H';
    bool found = false;
    int nI = 0, nA = 0;
    std::vector<TCompRec> own;
    facade_edits::AppendLevelRecords(own, at.stripe, at.depth, at.column, at.index, l);
    for (TCompRec r : own) {
        // These counts tell at the end whether a console has parts left; records dropped below are
        // subtracted again.
        if (r.FieldKind == 'I') ++nI;
        if (r.FieldKind == 'A') ++nA;
        if (r.FieldKind != editedPart) {
            list.push_back(r);
            continue;
        }
        bool remove = false;
        // A 'U' extension is stored as two records, 'U' and its companion 'u', so both must go
        // through the same change.
        if (r.ExtKind == e.Ext_Kind || (r.ExtKind == 'u' && e.Ext_Kind == 'U')) {
            found = true;
            if (r.FExtTyp == e.Ext_Typ && r.ExtNo == e.Ext_No) {
                // Applying the same extension again moves it one state on. With mirror and empty
                // ticked it goes plain, mirrored, removed; with mirror alone it alternates between
                // plain and mirrored; with empty alone it is removed at once.
                if (m_mirror && !r.LRMirror)
                    r.LRMirror = 1;
                else if (m_empty)
                    remove = true;
                else if (m_mirror)
                    r.LRMirror = 0;
            } else {
                // Another extension of the same kind replaces the old one in its record and starts
                // unmirrored.
                r.FExtTyp = e.Ext_Typ;
                r.ExtNo = e.Ext_No;
                r.LRMirror = 0;
            }
        }
        if (t.service != 0 && WidthBoundService(r.ServiceNo)) r.ServiceNo = t.service;
        // When the level changes its width kind, records of the old kind move to the new one and
        // stay only if the catalogue has them at the new size.
        if (!remove && l.W_Kind != t.wKind) {
            if (r.W_Kind == l.W_Kind) r.W_Kind = t.wKind;
            remove = !RecordFits(l, at.col, r, t, std::fabs(t.width));
        }
        // Console parts of the edited side move to the chosen width, and one the catalogue lacks
        // at that width is dropped.
        if (!remove && r.FieldKind != 'H' && w && r.AI_Width != w->Measurement) {
            r.AI_Width = w->Measurement;
            remove = !RecordFits(l, at.col, r, t, w->Measurement / 1000.0f);
        }
        if (!remove) {
            list.push_back(r);
        } else if (r.FieldKind == 'I') {
            --nI;
        } else if (r.FieldKind == 'A') {
            --nA;
        }
    }
    // A console without parts loses its width. This must precede AddExtensionRecord, which sets a
    // console width only where it is 0, so a console built anew gets the chosen one.
    if (l.Width_I != 0 && nI == 0) l.Width_I = 0;
    if (l.Width_A != 0 && nA == 0) l.Width_A = 0;
    // found stays true for a record that was just removed; otherwise taking an extension off would
    // put it straight back on.
    if (!found) AddExtensionRecord(e, at, t, list);
    // From here the level's parts exist only as records in the list that ApplyExtension passes to
    // FinishComponentEdit.
    l.Components.Clear();
}

// Creates the record for an extension whose kind the edited part did not have yet. For a console
// m_width must be set, which ApplyExtension checks beforehand.
void c_ExtentionsBar::AddExtensionRecord(const TExtension& e, const LevelPlace& at,
                                         const LevelTarget& t, std::vector<TCompRec>& list) {
    TLevel& l = at.level;
    const c_MeasurementE* w = m_width;
    TCompRec r{};
    r.StripeNo = at.stripe;
    r.DepthNo = at.depth;
    r.ColumnNo = at.column;
    r.LevelNo = at.index;
    r.ServiceNo = e.Service_No != 0 ? e.Service_No : (w ? w->Service_No : 0);
    r.FExtTyp = e.Ext_Typ;
    r.ExtNo = e.Ext_No;
    r.ExtKind = e.Ext_Kind;
    r.W_Kind = t.wKind;
    r.FieldKind = 'H';
    r.Neighbour_Kind = ' ';
    bool add = true;
    if (m_fieldPart == 0 || m_fieldPart == 2) {
        const bool inner = m_fieldPart == 0;
        r.W_Kind = w->W_Kind;
        r.FieldKind = inner ? 'I' : 'A';
        r.Neighbour_Kind = inner ? 'N' : 'P';
        r.ServiceNo = ServiceNoForWidth(r.ExtKind, std::fabs(l.Width));
        float& width = inner ? l.Width_I : l.Width_A;
        // An existing console keeps its width and the new part takes that one, even if another is
        // chosen in the list.
        if (width == 0) width = w->Measurement / 1000.0f;
        r.AI_Width = facade_edits::WidthToMm(width);
        add = r.AI_Width != 0;
    }
    if (r.ExtKind == 'U' && w) {
        // The special measure and its companion record, as a rigging run
        // reports them: both carry the width as their measure.
        r.AI_Width = w->Measurement;
        r.W_Kind = 'U';
        // The 'U' record is stored first, and the same data is then reused for the companion,
        // which differs only in its kind.
        list.push_back(r);
        r.ExtKind = 'u';
    }
    if (!add) return;
    list.push_back(r);
    ApplyReplacementRules(list, r);
}

// Handles a level that takes a new width although the chosen extension does not exist there: its
// present parts are converted, and those the catalogue has at the new size are kept. The target's
// service number is nonzero here, as the caller requires it.
void c_ExtentionsBar::MigrateLevel(const LevelPlace& at, const LevelTarget& t,
                                   std::vector<TCompRec>& list) {
    TLevel& l = at.level;
    std::vector<TCompRec> own;
    facade_edits::AppendLevelRecords(own, at.stripe, at.depth, at.column, at.index, l);
    for (TCompRec r : own) {
        if (WidthBoundService(r.ServiceNo)) r.ServiceNo = t.service;
        if (l.W_Kind != t.wKind && r.W_Kind == l.W_Kind) r.W_Kind = t.wKind;
        // A console's part stands at the console's width, which the main
        // field's new width leaves as it is: checked at the main field's,
        // every bracket would go.
        const float width = r.FieldKind == 'H' ? std::fabs(t.width) : r.AI_Width / 1000.0f;
        if (RecordFits(l, at.col, r, t, width)) list.push_back(r);
    }
    l.Components.Clear();
}

bool c_ExtentionsBar::ApplyToLevel(const TExtension& e, const LevelPlace& at, const TDepth& d,
                                   const TLF_Kind& gh, std::vector<TCompRec>& list) {
    TLevel& l = at.level;
    // The target starts as the level's present state, so an untouched field means no change, and a
    // service number of 0 means that no new width was taken.
    LevelTarget t{l.H_Kind, l.W_Kind, l.Height, l.Width, 0};
    bool changed = m_fieldPart == 1 && m_width && MainFieldWidth(l, d, gh, t);
    const bool consoles = m_fieldPart != 1;
    const float checkWidth =
        consoles ? static_cast<float>(m_width->Measurement / 1000.0) : std::fabs(t.width);
    const char checkKind = consoles ? m_width->W_Kind : t.wKind;
    // If the extension exists at the target size the level is rebuilt with it. If not, a new width
    // still has to be carried through the existing parts; without a new width the components stay
    // as they are.
    if (ConstructionExists(l.Manufact_No, l.System_No, e.Ext_Typ, e.Ext_Kind, at.col.L_Kind,
                           checkKind, t.hKind, at.col.Length, checkWidth, t.height)) {
        RebuildLevel(e, at, t, list);
        changed = true;
    } else if (t.service != 0) {
        MigrateLevel(at, t, list);
        changed = true;
    }
    // Written last because RebuildLevel and MigrateLevel compare the level's old width kind with
    // the target's to decide which records to convert.
    if (l.W_Kind != t.wKind) {
        l.Height = t.height;
        l.H_Kind = t.hKind;
        l.W_Kind = t.wKind;
        l.Width = t.width;
        changed = true;
    }
    return changed;
}

// Checks every precondition before touching the scaffold, then edits the selected levels and
// finishes them together as one undo step.
void c_ExtentionsBar::ApplyExtension(const TExtension* e) {
    CVELMDoc* doc = Doc();
    const int stripe = StripeNo();
    TStripeSettings* settings = Settings();
    TScaffold* scaffold = Scaffold();
    if (!e || !FacadeView() || stripe <= 0 || !doc || !settings || !scaffold) return;
    const TLF_Kind* gh = settings->FindLFKind('G', 'H');
    if (!gh) return;
    // A console cannot be built without a width. The main field can do without one, and its levels
    // then keep the width they have.
    if (!m_width && m_fieldPart != 1) return;
    m_constructionFailures = 0;
    m_constructionTableBad = false;
    // Without the construction catalogue (switched off or unreadable) every
    // check fails: no extension could be put on, and a level taking a new
    // width would lose every part.  The operation stops before it touches
    // anything.
    if (CatalogueOff()) return;
    if (DBConstruc_Init(CataloguePath().c_str(), "Construc") != CAT_OK) {
        ++m_constructionFailures;
        TranslatedMessageBox(244, "DBConstruc_Init: table - 'Construc'");
        return;
    }
    // The opening was just a trial; ConstructionExists opens and closes the table for each check
    // on its own.
    DBConstruc_Done();
    std::vector<TCompRec> list;
    bool changed = false;
    // One list gathers the records of all visited levels, and the replacement rules act on what is
    // already in it. The direction of this walk therefore influences the result and is not a free
    // choice.
    for (int di = scaffold->Depths.GetSize() - 1; di >= 0; --di) {
        TDepth* d = scaffold->Depths[di];
        if (!d) continue;
        for (int ci = d->Columns.GetSize() - 1; ci >= 0; --ci) {
            TColumn* c = d->Columns[ci];
            if (!c) continue;
            for (int li = c->Levels.GetSize() - 1; li >= 0; --li) {
                TLevel* l = c->Levels[li];
                if (!l || !l->sel || !LevelFits(*e, *c, *l)) continue;
                const LevelPlace at{stripe, di, ci, li, *c, *l};
                if (ApplyToLevel(*e, at, *d, *gh, list)) changed = true;
            }
        }
    }
    // If no level changed, the document is not marked as modified and no undo state is saved.
    if (!changed) return;
    doc->SetModifiedFlag(true);
    doc->m_bScaffoldKept = true;
    facade_edits::FinishComponentEdit(*doc, stripe, list);
    // The undo state is saved after the edit is finished, and its title joins the label and the
    // extension's text, such as "Ausbau:" followed by the name.
    const platform::Control* ext = GetDlgItem(kExtensions);
    if (ext && ext->GetCurSel() >= 0)
        doc->SaveUndoState(GetForm().GetDlgItemText(kExtensionLabel) + " " +
                           ext->GetLBText(ext->GetCurSel()));
}

// Without a scaffold, view or wall the result is kNoSelection and the flag false. The output
// pointer may be null when the caller does not need the flag.
int c_ExtentionsBar::CheckLayerSelection(bool* gSelected) const {
    bool g = false;
    int result = facade_edits::kNoSelection;
    if (const TScaffold* scaffold = Scaffold(); scaffold && FacadeView() && StripeNo() > 0)
        result = facade_edits::CheckLayerSelection(*scaffold, g);
    if (gSelected) *gSelected = g;
    return result;
}

bool c_ExtentionsBar::ChangeFieldLength(const std::vector<int>& columns, float length,
                                        char anchor) {
    CVELMDoc* doc = Doc();
    // Without a document, view or wall nothing is edited and the caller gets false; otherwise the
    // result is that of the facade_edits function. InsertFields and InsertDeleteLayers keep the
    // same rule.
    if (!doc || !FacadeView() || StripeNo() <= 0) return false;
    return facade_edits::ChangeFieldLength(*doc, StripeNo(), columns, length, anchor);
}

bool c_ExtentionsBar::InsertFields(int column, int count, float length, char anchor) {
    CVELMDoc* doc = Doc();
    if (!doc || !FacadeView() || StripeNo() <= 0) return false;
    return facade_edits::InsertFields(*doc, StripeNo(), column, count, length, anchor);
}

bool c_ExtentionsBar::InsertDeleteLayers(int level, int count, bool remove) {
    CVELMDoc* doc = Doc();
    if (!doc || !FacadeView() || StripeNo() <= 0) return false;
    return facade_edits::InsertDeleteLayers(*doc, StripeNo(), level, count, remove);
}
