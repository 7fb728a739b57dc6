/*
 * Shows the material of one construction section, or of all erections or all dismantlements
 * merged, as a table of articles against wall stripes, and copies that table as tabbed text. The
 * constructor collects the stripes, merges the two summaries and loads the services; OnInitDialog
 * then hangs a section pointer on each tree item. A tree selection sets current_, refills the
 * service choice and rebuilds the table, while a service selection only rebuilds it. BuildTable
 * fills table_, from which the list control, the sorting and the clipboard text are all served.
 * Handlers and resizing wait for initialised_, because they need the state that OnInitDialog sets
 * up.
 */
#include "app/dialogs/costing/material_list_dialog.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/costing/clipboard_text.h"
#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/message_format.h"
#include "app/doc/messages.h"
#include "app/model/scaffold/article.h"
#include "app/rigging/records/material_merge.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

namespace material_dialog {

using platform::ControlKind;
using platform::Rect;
namespace ids = material_ids;

// Dialog units of the 8-point dialog font in pixels.
Rect Dlu(int x, int y, int w, int h) {
    // The two edges are converted, not the width and height, so controls that share an edge in
    // dialog units share it in pixels too. Division truncates: the tree at (6, 37, 82, 176) gets
    // left 9, top 481 / 8 = 60, right 132 and bottom 2769 / 8 = 346.
    return {x * 3 / 2, y * 13 / 8, (x + w) * 3 / 2, (y + h) * 13 / 8};
}

// The rectangles are the starting layout that OnInitDialog measures and Layout later stretches.
// The caption stands only until OnTreeSelection replaces it with one that names the section.
platform::DialogTemplate Template() {
    platform::DialogTemplate t;
    t.id = ids::kDialog;
    t.caption = "Materialliste";
    t.rect = Dlu(0, 0, 465, 238);
    t.controls = {
        {ControlKind::PushButton, platform::IDCANCEL, "Abbruch", Dlu(286, 219, 78, 14)},
        {ControlKind::ListView, ids::kList, "", Dlu(89, 26, 369, 187)},
        {ControlKind::Static, ids::kServiceLabel, "Leistung:", Dlu(78, 10, 60, 8)},
        {ControlKind::DropDownList, ids::kServices, "", Dlu(143, 8, 226, 80)},
        {ControlKind::PushButton, ids::kCopy, "&Kopieren", Dlu(192, 219, 85, 14)},
        {ControlKind::TreeView, ids::kTree, "", Dlu(6, 37, 82, 176)},
        {ControlKind::PushButton, ids::kSectionsButton, "Bauabschnitte:", Dlu(6, 26, 83, 12)},
        {ControlKind::PushButton, ids::kHtml, "Speichern als HTML ...", Dlu(101, 219, 82, 14)},
    };
    return t;
}

// The marking of the copy, kept for the run with the language it was read for.
struct MaskState {
    // Unset until the first read, so that even an empty language text counts as a change and
    // triggers one.
    std::optional<std::string> language;
    MaterialListMask mask;
};
// One state for the whole program run, shared by every dialog instance, so reopening the dialog
// does not read the ini file again for the same language.
MaskState& Mask() {
    static MaskState state;
    return state;
}

// The bytes of the UTF-8 characters of a text, one entry per character.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        // A character takes at least one byte, whatever that byte is, so the loop moves on even
        // when the text begins with a stray continuation byte. Bytes of the form 10xxxxxx are then
        // added to it: "nä" gives two entries of one and two bytes.
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        chars.emplace_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

// Decimal value of a table text: blanks skipped, an optional sign, digits
// up to the first other character; 0 without digits.
long long LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The sign is consumed here in either case, but only a minus sets the flag.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The bound is tested before a digit is added, so the value stays below 10^12 and the
    // differences taken in OnColumnClick cannot overflow. Further digits are ignored. The row
    // label "   12." gives 12, an empty cell 0.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000000LL; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Byte order of two texts up to the first difference; a prefix sorts first.
int CompareBytes(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so UTF-8 letters beyond ASCII sort after all ASCII
        // characters whether or not char is signed.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Case-insensitive order of the combo's sorted items.
bool SortsBefore(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        // Only A to Z are folded. The bytes of umlauts are compared as they are and so sort after
        // "z".
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return x < y;
    }
    // Equal texts give false, which makes FillServiceChoice insert a new item behind an equal one.
    return a.size() < b.size();
}

}  // namespace material_dialog

// Reads the marking of article numbers: the first character tells where to mark ("n" means only
// numbers that begin with a digit), the rest is the marker. A single following character is the
// marker itself, a longer rest is a character code. So "n9" marks with the character 9, while
// "n39" marks with code 39, the apostrophe. A text of fewer than two characters gives the default
// mask.
MaterialListMask ParseMaterialListMask(std::string_view value) {
    MaterialListMask mask;
    const std::vector<std::string> chars = material_dialog::Characters(value);
    if (chars.size() < 2) return mask;
    // Any first character other than "n" is accepted too and simply leaves the flag off.
    mask.digitsOnly = chars[0] == "n";
    if (chars.size() == 2) {
        mask.marker = chars[1];
        return mask;
    }
    // The rest as one number in the notation of "%i": decimal, 0x hex, 0 octal.
    const std::string rest(value.substr(chars[0].size()));
    const char* begin = rest.c_str();
    char* end = nullptr;
    const long number = std::strtol(begin, &end, 0);
    // strtol leaves end at begin when it finds no number. The digit rule is kept then, and the
    // marker stays at its default.
    if (end == begin) return MaterialListMask{mask.digitsOnly};
    // Only the low byte counts, so 295 gives the same character as 39.
    const auto byte = static_cast<unsigned char>(static_cast<unsigned long>(number) & 0xFF);
    // The marker is a character of the old code page; a NUL would end the
    // copied text, so it marks nothing.
    mask.marker = byte == 0 ? std::string() : platform::Cp1252ToUtf8(std::string(1, char(byte)));
    return mask;
}

// Draws the tree's images from text rows and joins them into one strip. The position in the strip
// is the image index used with the tree: 0 is the closed folder, 1 the open folder, 2 the upward
// arrow. Reordering the strip means changing the indices in OnInitDialog and OnTreeExpanded as
// well.
platform::Image MaterialTreeBitmap() {
    // '.' is the mask colour, which the image list makes transparent.
    const std::map<char, uint32_t> palette = {
        {'.', 0xFF008080}, {'k', 0xFF000000}, {'y', 0xFFFFFF00}, {'o', 0xFF808000},
        {'w', 0xFFFFFFFF}, {'g', 0xFF008000}, {'r', 0xFF800000}};
    using Rows = std::vector<std::string_view>;
    const Rows closed = {
        "................", "................", "..kkkkk.........", ".kyyyyyk........",
        ".kyyyyyykkkkkkk.", ".kwwwwwwwwwwwwk.", ".kwyyyyyyyyyyok.", ".kwyyyyyyyyyyok.",
        ".kwyyyyyyyyyyok.", ".kwyyyyyyyyyyok.", ".kwyyyyyyyyyyok.", ".kwyyyyyyyyyyok.",
        ".kooooooooooook.", ".kkkkkkkkkkkkkk.", "................", "................",
    };
    const Rows open = {
        "................", "................", "..kkkkk.........", ".kyyyyyk........",
        ".kyyyyyykkkkkk..", ".kyyyyyyyyyyyk..", ".kyykkkkkkkkkkkk", ".kykwwwwwwwwwwwk",
        ".kykwyyyyyyyyyk.", ".kkwyyyyyyyyyok.", ".kkwyyyyyyyyyk..", ".kwyyyyyyyyyok..",
        ".kwyyyyyyyyyk...", ".kkkkkkkkkkkk...", "................", "................",
    };
    const Rows up = {
        "................", ".......k........", "......kgk.......", ".....kgggk......",
        "....kgggggk.....", "...kgggggggk....", "..kgggggggggk...", "..kkkgggggkkk...",
        "....kgggggk.....", "....kgggggk.....", "....kgggggk.....", "....kgggggk.....",
        "....kgggggk.....", "....kkkkkkk.....", "................", "................",
    };
    const Rows down = {
        "................", "................", "....kkkkkkk.....", "....krrrrrk.....",
        "....krrrrrk.....", "....krrrrrk.....", "....krrrrrk.....", "....krrrrrk.....",
        "..kkkrrrrrkkk...", "..krrrrrrrrrk...", "...krrrrrrrk....", "....krrrrrk.....",
        ".....krrrk......", "......krk.......", ".......k........", "................",
    };
    // The small downward arrow in the lower right corner of a folder.
    const Rows mark = {
        "................", "................", "................", "................",
        "................", "................", "................", "................",
        "..........kkk...", "..........krk...", "..........krk...", "........kkkrkkk.",
        ".........krrrk..", "..........krk...", "...........k....", "................",
    };
    // Returns strings of its own because the overlay writes into the rows, which the views of the
    // original picture do not allow. A '.' in the mark leaves the folder's pixel as it is.
    const auto marked = [&mark](const Rows& folder) {
        std::vector<std::string> rows(folder.begin(), folder.end());
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size() && x < mark[y].size(); ++x)
                if (mark[y][x] != '.') rows[y][x] = mark[y][x];
        return rows;
    };
    // The views built here point into the passed strings, which therefore have to live until the
    // image is made.
    const auto image = [&palette](const std::vector<std::string>& rows) {
        return platform::ImageFromRows(Rows(rows.begin(), rows.end()), palette);
    };
    const std::vector<std::string> closedMarked = marked(closed);
    const std::vector<std::string> openMarked = marked(open);
    return platform::JoinImages(
        {platform::ImageFromRows(closed, palette), platform::ImageFromRows(open, palette),
         platform::ImageFromRows(up, palette), platform::ImageFromRows(down, palette),
         image(closedMarked), image(openMarked)});
}

MaterialListDlg::MaterialListDlg(platform::Window* parent, CVELMDoc& doc)
    : platform::Dialog(material_dialog::Template(), parent), doc_(doc) {
    namespace ids = material_ids;
    // The order of the wall numbers collected here fixes the order of the stripe columns for the
    // life of the dialog.
    for (const TStripe* stripe : doc.m_Stripes.Elements()) stripes_.push_back(stripe->Wall_No);
    // The summaries are sections owned by the dialog. They can hang in the tree and become
    // current_ just like the document's own sections, so the rest of the code needs no special
    // case for them.
    erectionSummary_ =
        std::make_unique<TSection>(GetTranslatedString(149, "<Assemble Summary>"), true);
    dismantlementSummary_ =
        std::make_unique<TSection>(GetTranslatedString(150, "<Disassemble Summary>"), false);
    MergeMaterialLists(*erectionSummary_, doc.m_Erections);
    MergeMaterialLists(*dismantlementSummary_, doc.m_Dismantlements);
    // FillServiceChoice hands pointers to these entries to the combo box, so the table must not be
    // loaded again while the combo still holds them.
    LoadServiceTable(doc, services_);
    imageList_.Create(MaterialTreeBitmap(), ids::kTreeImageWidth, ids::kTreeImageGrowth,
                      ids::kTreeImageMask);
    // The handlers can fire while OnInitDialog is still filling the controls; those for tree and
    // service selection return early until initialised_ is set.
    MapNotify(ids::kTree, platform::TVN_SELCHANGED, [this] { OnTreeSelection(); });
    MapNotify(ids::kTree, platform::TVN_ITEMEXPANDED, [this] { OnTreeExpanded(); });
    MapNotify(ids::kServices, platform::CBN_SELCHANGE, [this] { OnServiceSelection(); });
    MapNotify(ids::kList, platform::LVN_COLUMNCLICK, [this] { OnColumnClick(); });
    MapNotify(ids::kCopy, platform::BN_CLICKED, [this] { OnCopy(); });
    MapNotify(ids::kSectionsButton, platform::BN_CLICKED,
              [this] { GotoDlgCtrl(GetDlgItem(material_ids::kTree)); });
    // The HTML button is laid out with the others and does nothing.
    MapNotify(ids::kHtml, platform::BN_CLICKED, [] {});
    MapNotify(ids::kList, platform::NM_CLICK, [] {});
    MapNotify(ids::kTree, platform::NM_CLICK, [] {});
}

MaterialListDlg::~MaterialListDlg() {
    // The cells of table_ point to details owned by cellDetails_, so the table lets go of them
    // before the members are destroyed.
    table_.Clear();
}

bool MaterialListDlg::OnInitDialog() {
    namespace ids = material_ids;
    platform::Dialog::OnInitDialog();
    // Taken before anything is moved. Layout computes every position from these first rectangles
    // and this first client size, so they must stay unchanged afterwards.
    initialClient_ = GetClientRect();
    const auto rectOf = [this](int id) {
        const platform::Control* c = GetDlgItem(id);
        return c != nullptr ? c->GetWindowRect() : platform::Rect{};
    };
    treeRect_ = rectOf(ids::kTree);
    comboRect_ = rectOf(ids::kServices);
    listRect_ = rectOf(ids::kList);
    htmlRect_ = rectOf(ids::kHtml);

    platform::Control* tree = GetDlgItem(ids::kTree);
    tree->SetImageList(imageList_);
    // The tree stores bare pointers. The summaries belong to the dialog and the sections to the
    // document, so the document must not drop a section while the dialog is open.
    const auto data = [](TSection* s) { return reinterpret_cast<std::intptr_t>(s); };
    // The summaries as open folders, the sections below them with the arrow.
    const platform::TreeItem erections = tree->InsertTreeItem(
        erectionSummary_->Section_Name, 1, 1, platform::TVI_ROOT, data(erectionSummary_.get()));
    const platform::TreeItem dismantlements =
        tree->InsertTreeItem(dismantlementSummary_->Section_Name, 1, 1, platform::TVI_ROOT,
                             data(dismantlementSummary_.get()));
    for (const auto& s : doc_.m_Erections)
        if (s) tree->InsertTreeItem(s->Section_Name, 2, 2, erections, data(s.get()));
    for (const auto& s : doc_.m_Dismantlements)
        if (s) tree->InsertTreeItem(s->Section_Name, 2, 2, dismantlements, data(s.get()));
    tree->Expand(erections);
    tree->Expand(dismantlements);
    tree->SelectTreeItem(erections);
    // Set by hand because OnTreeSelection ignores selections until initialised_ is true.
    // FillServiceChoice and BuildTable both read current_ and need it from here on.
    current_ = reinterpret_cast<TSection*>(tree->GetTreeItemData(tree->GetSelectedItem()));

    FillServiceChoice();
    platform::Control* combo = GetDlgItem(ids::kServices);
    if (combo->GetCount() > 0) {
        // The first item in sorted order becomes the choice, and its number goes to
        // selectedService_ directly; BuildTable reads that member and not the combo.
        combo->SetCurSel(0);
        selectedService_ = static_cast<const TServiceData*>(combo->GetItemDataPtr(0))->Service_No;
    }
    BuildTable();
    GotoDlgCtrl(tree);
    Layout(initialClient_.Width(), initialClient_.Height());
    // Set last, once the rectangles, the current section and the table exist for the handlers and
    // OnSize to work with.
    initialised_ = true;
    // False tells the dialog code that the focus was already placed, here on the tree.
    return false;
}

// Offers only the services that occur in the current section. It first clears the marks of the
// last section, then marks each service found in the material rows, and finally inserts the marked
// entries in sorted order. It changes neither selectedService_ nor the table; callers select an
// item and call BuildTable afterwards.
void MaterialListDlg::FillServiceChoice() {
    platform::Control* combo = GetDlgItem(material_ids::kServices);
    combo->ResetContent();
    // Entry 0 is the one for all services and keeps its mark, hence the start at 1.
    for (int i = 1; i < services_.GetCount(); ++i)
        if (TServiceData* entry = services_.GetObject(i)) entry->Used = false;
    const TMaterialList& list = current_->MaterialList;
    for (int r = 0; r < list.GetCount(); ++r) {
        const TMaterialListObject* row = list.GetObject(r);
        if (row == nullptr) continue;
        for (const auto& service : row->Services) {
            if (!service) continue;
            const int entry = FindServiceEntry(services_, service->Service_No);
            // Several rows may use the same service; the mark makes it count once.
            if (entry > 0) services_.GetObject(entry)->Used = true;
        }
    }
    // With two services in use the insertion loop starts at entry 0, with one or none at entry 1.
    int used = 0;
    for (int i = 1; i < services_.GetCount(); ++i) used += services_.GetObject(i)->Used ? 1 : 0;
    // With one service only, the entry for all services is not offered.
    for (int i = used > 1 ? 0 : 1; i < services_.GetCount(); ++i) {
        TServiceData* entry = services_.GetObject(i);
        if (entry == nullptr || !entry->Used) continue;
        const std::string text = services_.GetString(i);
        // Looks for the first item that sorts after the new text, so the combo is in order after
        // each insertion. The entry for all services is sorted in like the others.
        int at = 0;
        while (at < combo->GetCount() && !material_dialog::SortsBefore(text, combo->GetLBText(at)))
            ++at;
        at = combo->InsertString(at, text);
        // The item carries its table entry, since its place in the combo says nothing about its
        // index in services_.
        combo->SetItemDataPtr(at, entry);
    }
}

// Rebuilds the table for current_ and selectedService_, where service 0 stands for all. The first
// pass adds the matching details into one cell per article and stripe, the second turns the cells
// into texts and sums the weights, and the last row takes the totals. Row i is always entry i of
// the material list, which the sorting and the copy rely on.
void MaterialListDlg::BuildTable() {
    // The table is cleared before the details its cells point to are destroyed.
    table_.Clear();
    cellDetails_.clear();
    const TMaterialList& list = current_->MaterialList;
    const int rows = list.GetCount();
    const int stripes = static_cast<int>(stripes_.size());
    // One extra row holds the weights. The four fixed columns are position, amount, article number
    // and article name, so stripe k stands in column 4 + k; three stripes give seven columns.
    table_.SetSize(rows + 1, stripes + 4);
    const auto columnOf = [this](int32_t stripeNo) {
        for (std::size_t k = 0; k < stripes_.size(); ++k)
            if (stripes_[k] == stripeNo) return static_cast<int>(k) + 4;
        return -1;  // no stripe of that number any more: no column
    };

    for (int i = 0; i < rows; ++i) {
        const TMaterialListObject* m = list.GetObject(i);
        // A row without an article stays blank but keeps its place, so the rows after it keep
        // their numbers. The second pass skips the same rows.
        if (m == nullptr || m->Article == nullptr) continue;
        table_.SetText(i, 0, platform::CFormat("%5d.", i + 1));
        // The amount of the whole list entry. It holds for all services; with one service chosen,
        // the second pass overwrites it with that service's sum.
        table_.SetText(i, 1, platform::CFormat("%d", m->Amount));
        table_.SetText(i, 2, m->Article->Article_ID);
        table_.SetText(i, 3, m->Article->Article_Name);
        for (const auto& service : m->Services) {
            if (!service) continue;
            if (selectedService_ != 0 && service->Service_No != selectedService_) continue;
            for (const auto& detail : service->Details) {
                if (!detail) continue;
                const int column = columnOf(detail->Stripe_No);
                if (column < 0) continue;
                // The cell is created at the first matching detail. Later details for the same
                // article and stripe, from this or another service, are added to it, so the
                // details in the document stay untouched.
                TArticle_Detail* cell = table_.GetObject(i, column);
                if (cell == nullptr) {
                    cellDetails_.push_back(std::make_unique<TArticle_Detail>(detail->Stripe_No));
                    cell = cellDetails_.back().get();
                    table_.SetObject(i, column, cell);
                }
                for (std::size_t k = 0; k < 3; ++k) cell->Amount[k] += detail->Amount[k];
            }
        }
    }

    // Index 0 is the total and k + 1 belongs to stripe k, so the second stripe's weight is in
    // weights_[2].
    weights_.assign(static_cast<std::size_t>(stripes) + 1, 0.0);
    for (int i = 0; i < rows; ++i) {
        const TMaterialListObject* m = list.GetObject(i);
        if (m == nullptr || m->Article == nullptr) continue;
        long long rowSum = 0;
        for (int k = 0; k < stripes; ++k) {
            const TArticle_Detail* cell = table_.GetObject(i, 4 + k);
            if (cell == nullptr) continue;
            table_.SetText(i, 4 + k, platform::CFormat("%d", cell->Total()));
            rowSum += cell->Total();
            // Pieces times the weight of one piece: 12 pieces of 8.5 kg add 102 to the stripe.
            weights_[static_cast<std::size_t>(k) + 1] += cell->Total() * m->Article->Weight;
        }
        // A row to which the chosen service adds nothing shows an empty amount instead of 0.
        if (selectedService_ != 0)
            table_.SetText(i, 1, rowSum != 0 ? platform::CFormat("%lld", rowSum) : "");
    }
    table_.SetText(rows, 0, platform::CFormat("%5d.", rows + 1));
    table_.SetText(rows, 2, GetTranslatedString(189, "Weight [kg]"));
    for (int k = 0; k < stripes; ++k) {
        const double w = weights_[static_cast<std::size_t>(k) + 1];
        // Stripes without a positive weight keep an empty cell and add nothing to the total.
        if (!(w > 0.0)) continue;
        table_.SetText(rows, 4 + k, platform::CFormat("%7.0f", w));
        weights_[0] += w;
    }
    table_.SetText(rows, 1, platform::CFormat("%7.0f", weights_[0]));

    platform::Control* listControl = GetDlgItem(material_ids::kList);
    if (listControl == nullptr) return;
    // The columns are made once. They fit every later section too, because stripes_ does not
    // change after construction.
    if (listControl->GetColumnCount() == 0) {
        // The widths are pixels of the 8-point dialog font, in which 600
        // dialog units are 900 pixels across; a larger font widens them
        // alike (as the costing dialog's list does).
        platform::Rect span{0, 0, 600, 0};
        MapDialogRect(span);
        // Adding 450, half the divisor, rounds to the nearest pixel. If the 600 units map to 1200
        // pixels, a width of 50 becomes 60450 / 900 = 67.
        const auto px = [&](int width) { return (width * span.right + 450) / 900; };
        listControl->InsertColumn(0, "N", platform::LVCFMT_RIGHT, px(30));
        listControl->InsertColumn(1, GetTranslatedString(151, "Amount"), platform::LVCFMT_RIGHT,
                                  px(50));
        listControl->InsertColumn(2, GetTranslatedString(152, "Number"), platform::LVCFMT_LEFT,
                                  px(80));
        listControl->InsertColumn(3, GetTranslatedString(153, "Article"), platform::LVCFMT_LEFT,
                                  px(160));
        for (int k = 0; k < stripes; ++k) {
            listControl->InsertColumn(
                4 + k, GetTranslatedString(154, "S. #%d", stripes_[static_cast<std::size_t>(k)]),
                platform::LVCFMT_RIGHT, px(50));
        }
    }
    table_.FillListCtrl(*listControl);
}

void MaterialListDlg::OnTreeExpanded() {
    // Only the two summaries have children, so the folder images 0 and 1 never replace the arrow
    // of a section.
    platform::Control* tree = GetDlgItem(material_ids::kTree);
    const int image = tree->WasExpanded() ? 1 : 0;
    tree->SetTreeItemImage(tree->GetExpandedItem(), image, image);
}

// Switches the dialog to the chosen section. current_ has to be set first, since the service
// choice and the table are both built from it. The service chosen for the former section is not
// carried over; the first item of the new choice is taken.
void MaterialListDlg::OnTreeSelection() {
    if (!initialised_) return;
    platform::Control* tree = GetDlgItem(material_ids::kTree);
    auto* section = reinterpret_cast<TSection*>(tree->GetTreeItemData(tree->GetSelectedItem()));
    if (section == nullptr) return;
    current_ = section;
    SetWindowText(GetTranslatedString(155, "Material List     <%s>", section->Section_Name));
    FillServiceChoice();
    platform::Control* combo = GetDlgItem(material_ids::kServices);
    if (combo->GetCount() > 0) {
        combo->SetCurSel(0);
        selectedService_ = static_cast<const TServiceData*>(combo->GetItemDataPtr(0))->Service_No;
    }
    BuildTable();
}

void MaterialListDlg::OnServiceSelection() {
    if (!initialised_) return;
    const platform::Control* combo = GetDlgItem(material_ids::kServices);
    const int selected = combo->GetCurSel();
    // A negative index means that nothing is selected, so there is no item data to read.
    if (selected < 0) return;
    const auto* entry = static_cast<const TServiceData*>(combo->GetItemDataPtr(selected));
    // Choosing the same service again leaves the table and the list as they are.
    if (entry == nullptr || entry->Service_No == selectedService_) return;
    selectedService_ = entry->Service_No;
    BuildTable();
}

// Sorts the rows of the list control by the clicked column, always in ascending order. The values
// passed to the comparison are used as row numbers of table_, which is only read, so the table
// keeps its order.
void MaterialListDlg::OnColumnClick() {
    platform::Control* list = GetDlgItem(material_ids::kList);
    sortColumn_ = list->GetClickedColumn();
    const int last = table_.Rows - 1;
    const int column = sortColumn_;
    const auto compare = [this, last, column](std::intptr_t a, std::intptr_t b) -> long long {
        // The weight row has the highest number, so the difference puts it behind every other row
        // whatever the column.
        if (a == last || b == last) return static_cast<long long>(a - b);
        const std::string x = table_.GetText(static_cast<int>(a), column);
        const std::string y = table_.GetText(static_cast<int>(b), column);
        // Article number and name are compared as text, all other columns by value: 9 comes before
        // 10, although as bytes "10" would come first. Empty cells count as 0.
        if (column == 2 || column == 3) return material_dialog::CompareBytes(x, y);
        return material_dialog::LeadingNumber(x) - material_dialog::LeadingNumber(y);
    };
    list->SortItems([&compare](std::intptr_t a, std::intptr_t b) { return compare(a, b) < 0; });
}

// Builds the text for the clipboard: a line of column headings, then every table row including the
// weights, with a tab after each cell and a line feed after each row. It reads table_ and not the
// list control, so the rows come in the order of the material list even after a sort by column.
std::string MaterialListDlg::ClipboardText() {
    material_dialog::MaskState& state = material_dialog::Mask();
    const std::string& language = doc_.Project_Country_KZ;
    if (!state.language || *state.language != language) {
        // Back to the default first, so a language without an entry does not inherit the marking
        // of the one before.
        state.mask = MaterialListMask{};
        const platform::IniFile ini(g_DocumentServices.languageIniPath);
        if (std::optional<std::string> value = ini.Read(language, "MatListExport_Masking")) {
            CutUtf8(*value, 99);  // the value is read with a buffer of 100 characters
            state.mask = ParseMaterialListMask(*value);
        }
        // Stored even when no entry was found, so the next copy in this language does not read the
        // file again.
        state.language = language;
    }
    const MaterialListMask& mask = state.mask;

    std::string text;
    if (const platform::Control* list = GetDlgItem(material_ids::kList)) {
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            std::string caption = list->GetColumnHeading(c);
            CutUtf8(caption, 255);
            text += caption;
            text += '\t';
        }
    }
    text += '\n';
    for (int r = 0; r < table_.Rows; ++r) {
        for (int c = 0; c < table_.Cols; ++c) {
            const std::string cell = table_.GetText(r, c);
            // Only the article number is marked. The last row is left out because its column 2
            // holds the weight label.
            if (c == 2 && r < table_.Rows - 1) {
                // With the digit rule and an apostrophe as marker, "0123" is copied as "'0123"
                // while "A123" stays as it is. An empty cell has no digit.
                const bool digit = !cell.empty() && cell[0] >= '0' && cell[0] <= '9';
                if (!mask.digitsOnly || digit) text += mask.marker;
            }
            text += cell;
            text += '\t';
        }
        text += '\n';
    }
    return text;
}

void MaterialListDlg::OnCopy() {
    PutTextOnClipboard(ClipboardText());
}

void MaterialListDlg::OnSize(unsigned type, int cx, int cy) {
    platform::Dialog::OnSize(type, cx, cy);
    // A size message that arrives before OnInitDialog has finished is ignored, as the starting
    // rectangles would not be complete.
    if (initialised_) Layout(cx, cy);
}

void MaterialListDlg::OnGetMinMaxInfo(platform::MinMaxInfo& info) {
    info.minTrackSize = {600, 400};
    platform::Dialog::OnGetMinMaxInfo(info);
}

// Places the controls for a client area of cx by cy. Each edge is its starting position plus the
// growth since the start, so repeated resizing adds up no rounding errors: the tree grows
// downwards, the service choice to the right and the list both ways.
void MaterialListDlg::Layout(int cx, int cy) {
    namespace ids = material_ids;
    const int W0 = initialClient_.Width();
    const int H0 = initialClient_.Height();
    if (platform::Control* tree = GetDlgItem(ids::kTree)) {
        platform::Rect r = treeRect_;
        r.bottom = treeRect_.bottom - H0 + cy;
        tree->MoveWindow(r, false);
    }
    if (platform::Control* combo = GetDlgItem(ids::kServices)) {
        platform::Rect r = comboRect_;
        r.right = comboRect_.right - W0 + cx;
        combo->MoveWindow(r, false);
    }
    if (platform::Control* list = GetDlgItem(ids::kList)) {
        platform::Rect r = listRect_;
        r.right = listRect_.right - W0 + cx;
        r.bottom = listRect_.bottom - H0 + cy;
        list->MoveWindow(r, false);
    }
    const int width = htmlRect_.Width();
    const int height = htmlRect_.Height();
    // The button row moves by half the added width. With a starting width of 697 and left edge
    // 151, a width of 897 gives 448 - 348 + 151 = 251, which is 100 more for 200 added.
    int left = cx / 2 - W0 / 2 + htmlRect_.left;
    const int top = htmlRect_.top - H0 + cy;
    // All three buttons take the size of the HTML button and follow each other at 20 pixels
    // distance, whatever their widths in the template.
    for (const int id : {ids::kHtml, ids::kCopy, static_cast<int>(platform::IDCANCEL)}) {
        if (platform::Control* button = GetDlgItem(id))
            button->MoveWindow({left, top, left + width, top + height}, false);
        left += width + 20;
    }
}

// Runs the dialog modally over the main window, or without a parent when there is no application
// object. The call returns once the dialog is closed, so the document only has to outlive this
// call.
void ShowMaterialList(CVELMDoc& doc) {
    platform::Application* app = platform::Application::Current();
    MaterialListDlg dialog(app != nullptr ? app->GetMainWnd() : nullptr, doc);
    dialog.DoModal();
}
