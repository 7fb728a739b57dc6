/*
 * Describes the user interface as tables and builder functions and hands the results to the
 * platform's register functions. RegisterProgramResources drives this: it joins the button
 * pictures into one strip per bar, builds both menus, then registers keys, cursors and the about
 * box. Command ids tie the parts together, so a button, its picture, tip, menu entry and key
 * belong together only while they carry the same number. ButtonTip stands apart: it reads its
 * table directly and needs no registration first.
 */
#include "app/frame/frame_resources.h"

#include <map>

#include "app/frame/main_frame.h"
#include "app/frame/velm_app.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "platform/ui/menu.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

namespace frame_resources_detail {

using platform::CommandId;
using platform::Menu;

struct BarLayout {
    int id;
    // In display order; 0 marks a gap between groups.
    std::vector<CommandId> buttons;
};

// The order within a bar also fixes the order of the pictures in its strip, since both come from
// the same list. Moving an id therefore moves its picture too, without touching the art.
const std::vector<BarLayout>& BarLayouts() {
    static const std::vector<BarLayout> layouts = {
        {128,
         {57600, 57601, 57603, 0, 57607, 0, 57643, 57644, 0, 57635, 57634, 57637, 0, 32783, 32784}},
        {179, {32807, 0, 32838, 32840}},
        {177, {32826, 32828, 0, 32810, 32825, 32868, 0, 32818, 32820, 32819}},
        {175, {32793, 32794, 32798, 32795, 0, 32771, 32773, 0, 32842, 32843}},
        // The facade editor's tool bar.
        {134,
         {32860, 0, 32787, 32786, 32788, 0, 32797, 0, 32855, 0, 32864, 32866, 0, 32808, 32809}},
    };
    return layouts;
}

// Keyed by the letters that picture rows are written in. A new colour letter needs an entry here;
// '.', the background in CrossHair, has none.
const std::map<char, uint32_t>& Palette() {
    static const std::map<char, uint32_t> palette = {
        {'k', 0xFF000000u}, {'w', 0xFFFFFFFFu}, {'g', 0xFFC0C0C0u}, {'d', 0xFF808080u},
        {'r', 0xFFC00000u}, {'b', 0xFF0000C0u}, {'y', 0xFFFFE000u}, {'o', 0xFFA06020u},
        {'n', 0xFF20A020u}, {'c', 0xFF80C8FFu},
    };
    return palette;
}

// The first match wins. An id without art yields an empty image instead of an error, and the
// caller still adds that to the strip.
platform::Image ArtOf(CommandId id) {
    for (const ButtonArt& art : ToolBarArt())
        if (art.id == id) return platform::ImageFromRows(art.rows, Palette());
    return {};
}

// The ids of bar 134 have no entry, so ButtonTip answers them with an empty string.
const std::map<CommandId, const char*>& Tips() {
    static const std::map<CommandId, const char*> tips = {
        {57600, "Neu"},
        {57601, "Öffnen"},
        {57603, "Speichern"},
        {57607, "Drucken"},
        {57643, "Rückgängig"},
        {57644, "Wiederherstellen"},
        {57635, "Ausschneiden"},
        {57634, "Kopieren"},
        {57637, "Einfügen"},
        {32783, "Grundriss-Editor"},
        {32784, "3D-Visualisierung"},
        {32807, "Rüstung"},
        {32838, "Materialliste"},
        {32840, "Kalkulation"},
        {32826, "Koordinatenleiste"},
        {32828, "Raster"},
        {32810, "Rüstbahnen"},
        {32825, "Ausbauten"},
        {32868, "Feldbemaßung"},
        {32818, "Wandfotos"},
        {32820, "Texturen"},
        {32819, "Wände"},
        {32793, "Vergrößern"},
        {32794, "Verkleinern"},
        {32798, "Freies Zoomen"},
        {32795, "Handgriff"},
        {32771, "Um X-Achse rotieren"},
        {32773, "Um Z-Achse rotieren"},
        {32842, "Vorherige Wand"},
        {32843, "Nachfolgende Wand"},
    };
    return tips;
}

// With project false, New, Open, printer set-up and Exit remain, in three groups. The text after
// the tab is only a label: the key itself works through Accelerators, so the two have to change
// together.
void AddFileItems(Menu& file, bool project) {
    file.Add(platform::ID_FILE_NEW, "&Neu\tStrg+N");
    file.Add(platform::ID_FILE_OPEN, "Ö&ffnen...\tStrg+O");
    if (project) {
        file.Add(platform::ID_FILE_CLOSE, "S&chließen");
        file.Add(platform::ID_FILE_SAVE, "&Speichern\tStrg+S");
        file.Add(platform::ID_FILE_SAVE_AS, "Speichern &unter...");
    }
    file.AddSeparator();
    // A project's editor prints what it shows; the set-up stays for both.
    if (project) {
        file.Add(platform::ID_FILE_PRINT, "&Drucken...\tStrg+P");
        file.Add(platform::ID_FILE_PRINT_PREVIEW, "Seiten&ansicht");
    }
    file.Add(platform::ID_FILE_PRINT_SETUP, "Drucker&einrichtung...");
    file.AddSeparator();
    file.Add(platform::ID_APP_EXIT, "B&eenden");
}

void AddSettingsItems(Menu& view) {
    view.Add(kCmdEditorSettings, "&Editor-Einstellungen...");
    view.Add(kCmd3DSettings, "&3D-Einstellungen...");
}

Menu MainMenu() {
    Menu bar;
    AddFileItems(bar.AddPopup("&Datei"), false);
    AddSettingsItems(bar.AddPopup("&Ansicht"));
    bar.AddPopup("&?").Add(platform::ID_APP_ABOUT, "&Info über TEKRIN...");
    return bar;
}

// The project menu.  The frame's menu code finds "&Ansicht" at position 2
// with "&Fassaden-Editor" at 7, and "&Projekt" at 3 with
// "&Bahn-Rüstvorgaben" at 5.
Menu ProjectMenu() {
    // Each popup is filled completely before its parent gets the next entry, so no reference is
    // used after the menu that holds it has grown. Keep that order when adding entries.
    Menu bar;
    AddFileItems(bar.AddPopup("&Datei"), true);

    Menu& edit = bar.AddPopup("&Bearbeiten");
    edit.Add(platform::ID_EDIT_UNDO, "&Rückgängig\tStrg+Z");
    edit.Add(platform::ID_EDIT_REDO, "&Wiederherstellen\tStrg+Y");
    edit.AddSeparator();
    edit.Add(platform::ID_EDIT_CUT, "&Ausschneiden\tStrg+X");
    edit.Add(platform::ID_EDIT_COPY, "&Kopieren\tStrg+C");
    edit.Add(platform::ID_EDIT_PASTE, "&Einfügen\tStrg+V");

    Menu& view = bar.AddPopup("&Ansicht");
    view.Add(32783, "&Grundriss-Editor");
    view.Add(32789, "&Neuer Grundriss-Editor");
    view.AddSeparator();
    view.Add(32784, "&3D-Visualisierung");
    view.Add(32790, "N&eue 3D-Visualisierung");
    view.AddSeparator();
    view.Add(32801, "&Nur 1 Fassaden-Editor");
    // Positions count from zero and include separators: the entries from 32783 to 32801 with their
    // two separators take 0 to 6, which puts this popup at 7. An entry added or removed above
    // shifts it away from where the frame looks.
    Menu& facades = view.AddPopup("&Fassaden-Editor");
    facades.AddSeparator();
    facades.Add(32791, "Alle an&zeigen");
    facades.Add(32792, "Alle schl&ießen");
    view.AddSeparator();
    view.Add(32810, "Rüst&bahnen");
    view.Add(32812, "&Ebenen");
    view.Add(32811, "&Gerüste");
    view.Add(32819, "&Wände");
    view.Add(32818, "Wandf&otos");
    view.Add(32846, "&Dachflächen");
    view.Add(32862, "Bodenf&lächen");
    view.Add(32863, "Balkone/&Nischen");
    view.Add(32828, "&Raster");
    view.Add(32829, "&Boden der 3D-Ansicht");
    view.Add(32868, "&Feldbemaßung");
    view.Add(32872, "&Aufmaß");
    view.Add(32826, "&Koordinatenleiste");
    view.AddSeparator();
    AddSettingsItems(view);

    Menu& project = bar.AddPopup("&Projekt");
    project.Add(32807, "&Rüstung\tF2");
    project.Add(32837, "Modul-Stiele &optimieren");
    project.AddSeparator();
    project.Add(32838, "&Materialliste...");
    project.Add(32840, "&Kalkulation...");
    // Counted the same way: 32807, 32837, the separator, 32838 and 32840 take 0 to 4.
    Menu& stripe = project.AddPopup("&Bahn-Rüstvorgaben");
    stripe.Add(32825, "&Ausbauten...");
    stripe.Add(32824, "&Feldlängen...");
    stripe.Add(32823, "&System/Abstände...");
    Menu& whole = project.AddPopup("&Projekt-Rüstvorgaben");
    whole.Add(32832, "&System/Abstände...");
    whole.Add(32831, "&Feldlängen...");
    whole.Add(32830, "&Ausbauten...");
    project.AddSeparator();
    project.Add(32851, "&Import Rüstvorgaben...");
    project.Add(32850, "&Export Rüstvorgaben...");
    project.Add(32871, "E&xport für SOLVUE...");

    Menu& window = bar.AddPopup("&Fenster");
    window.Add(platform::ID_WINDOW_TILE_VERT, "&Nebeneinander");
    window.Add(platform::ID_WINDOW_TILE_HORZ, "&Untereinander");
    window.Add(platform::ID_WINDOW_CASCADE, "Ü&berlappend");

    bar.AddPopup("&?").Add(platform::ID_APP_ABOUT, "&Info über TEKRIN...");
    return bar;
}

// One table serves both menu resources, so a changed key applies with and without an open project.
// F3 and F6 have no label in the menus built here; their commands also sit on bar 175.
std::vector<platform::Accelerator> Accelerators() {
    using platform::FCONTROL;
    return {
        {'N', FCONTROL, platform::ID_FILE_NEW},
        {'O', FCONTROL, platform::ID_FILE_OPEN},
        {'S', FCONTROL, platform::ID_FILE_SAVE},
        {'P', FCONTROL, platform::ID_FILE_PRINT},
        {'Z', FCONTROL, platform::ID_EDIT_UNDO},
        {'Y', FCONTROL, platform::ID_EDIT_REDO},
        {'X', FCONTROL, platform::ID_EDIT_CUT},
        {'C', FCONTROL, platform::ID_EDIT_COPY},
        {'V', FCONTROL, platform::ID_EDIT_PASTE},
        {platform::VK_F2, 0, 32807},
        {platform::VK_F3, 0, 32842},
        {platform::VK_F6, 0, 32843},
    };
}

// Cursors: a cross-hair with the mark of what the next click inserts.
platform::Image CrossHair(std::string_view mark) {
    // The odd size gives a single centre pixel at (8, 8), the hot spot RegisterCursors passes for
    // these images.
    std::vector<std::string> rows(17, std::string(17, '.'));
    for (int i = 0; i < 17; ++i) {
        // The arms cover 0 to 5 and 11 to 16, leaving the five pixels 6 to 10 clear around the
        // target.
        if (i < 6 || i > 10) {
            rows[8][static_cast<std::size_t>(i)] = 'k';
            rows[static_cast<std::size_t>(i)][8] = 'k';
        }
    }
    // Takes x first although rows are indexed by y first. There is no range check, so both must
    // stay within 0 to 16.
    const auto set = [&](int x, int y) {
        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = 'k';
    };
    // The marks lie in the lower right quarter, clear of the arms in row and column 8: a filled 4
    // by 4 square, a vertical stroke of 7 pixels, or the outline of a 6 by 6 square. Any other
    // text, such as the empty one for cursor 190, leaves the bare cross.
    if (mark == "point") {
        for (int y = 11; y <= 14; ++y)
            for (int x = 11; x <= 14; ++x) set(x, y);
    } else if (mark == "edge") {
        for (int y = 10; y <= 16; ++y) set(13, y);
    } else if (mark == "release") {
        for (int x = 11; x <= 16; ++x) {
            set(x, 11);
            set(x, 16);
        }
        for (int y = 11; y <= 16; ++y) {
            set(11, y);
            set(16, y);
        }
    }
    // The views borrow the characters of rows, which must stay alive and unchanged until
    // ImageFromRows returns.
    std::vector<std::string_view> views(rows.begin(), rows.end());
    return platform::ImageFromRows(views, Palette());
}

void RegisterCursors() {
    using platform::CursorResource;
    using platform::RegisterCursorResource;
    // This cursor and the next reuse tool bar art, so redrawing those buttons changes the cursors
    // too, and the hot spot may then need to move.
    RegisterCursorResource(104, CursorResource{ArtOf(32795), {8, 8}, platform::IDC_HAND});
    RegisterCursorResource(105, CursorResource{ArtOf(32793), {6, 6}, platform::IDC_CROSS});
    RegisterCursorResource(151, CursorResource{{}, {0, 0}, platform::IDC_ARROW});
    RegisterCursorResource(143, CursorResource{CrossHair("point"), {8, 8}, platform::IDC_CROSS});
    RegisterCursorResource(145, CursorResource{CrossHair("edge"), {8, 8}, platform::IDC_CROSS});
    RegisterCursorResource(146, CursorResource{CrossHair("release"), {8, 8}, platform::IDC_CROSS});
    RegisterCursorResource(190, CursorResource{CrossHair(""), {8, 8}, platform::IDC_CROSS});
}

// Rectangles are left, top, right, bottom, not width and height: the button's 178 to 228 is 50
// wide and fits the box width of 235. TEKRIN_VERSION must be a string literal, because it is
// joined to the text before it at compile time.
platform::DialogTemplate AboutBox() {
    using platform::ControlKind;
    return platform::DialogTemplate{
        kAboutDialog,
        "Info über TEKRIN",
        {0, 0, 235, 62},
        {
            {ControlKind::Static,
             platform::IDC_STATIC,
             "TEKRIN Version " TEKRIN_VERSION,
             {14, 10, 170, 18}},
            {ControlKind::Static,
             platform::IDC_STATIC,
             "Planung von Fassadengerüsten",
             {14, 22, 170, 30}},
            {ControlKind::Static, platform::IDC_STATIC, "Brannholt Software", {14, 34, 170, 42}},
            {ControlKind::DefPushButton,
             platform::IDOK,
             "OK",
             {178, 7, 228, 21},
             platform::WS_VISIBLE | platform::WS_TABSTOP | platform::WS_GROUP},
        }};
}

}  // namespace frame_resources_detail

std::string ButtonTip(platform::CommandId id) {
    const auto& tips = frame_resources_detail::Tips();
    const auto it = tips.find(id);
    return it == tips.end() ? std::string() : std::string(it->second);
}

void RegisterProgramResources() {
    // The initialiser of a local static runs on the first call only, and the language makes
    // concurrent first callers wait for it. Later calls do nothing; if the lambda throws, the next
    // call starts again from the first bar.
    static const bool done = [] {
        namespace d = frame_resources_detail;
        for (const d::BarLayout& bar : d::BarLayouts()) {
            std::vector<platform::Image> images;
            // Gaps add no picture, so the strip is shorter than the button list: bar 179 has four
            // entries but three pictures, and 32838 uses the second one.
            for (const platform::CommandId id : bar.buttons)
                if (id != platform::ID_SEPARATOR) images.push_back(d::ArtOf(id));
            platform::RegisterToolBarLayout(platform::ToolBarLayout{
                bar.id, {16, 15}, bar.buttons, platform::JoinImages(images)});
        }
        platform::RegisterMenuResource(128, d::MainMenu());
        platform::RegisterMenuResource(kDocResource, d::ProjectMenu());
        platform::RegisterAccelerators(128, d::Accelerators());
        platform::RegisterAccelerators(kDocResource, d::Accelerators());
        d::RegisterCursors();
        platform::RegisterDialogTemplate(d::AboutBox());
        return true;
    }();
    (void)done;
}
