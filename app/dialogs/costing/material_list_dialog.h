// The material list dialog (template 166, "Materialliste"): a tree of the
// construction sections (an erection summary and a dismantlement summary,
// each with its sections below it), a choice of service, and for the
// selected section and service a table with one row per article and one
// column per stripe, a last row with the weights, which can be copied to
// the clipboard as tab-separated text.  It changes nothing in the project.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/costing/service_table.h"
#include "app/model/scaffold/section.h"
#include "app/rigging/records/string_grid.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"

class CVELMDoc;

namespace material_ids {
inline constexpr int kDialog = 166;
inline constexpr int kList = 1452;
inline constexpr int kServiceLabel = 1458;
inline constexpr int kServices = 1454;
inline constexpr int kCopy = 1436;
inline constexpr int kTree = 1456;
inline constexpr int kSectionsButton = 1435;
inline constexpr int kHtml = 1437;
// The tree's images: 16 pixels wide, on the mask colour red 0, green 128,
// blue 128.  0 a closed folder, 1 an open folder, 2 an upward arrow, 3 a
// downward arrow, 4 a closed and 5 an open folder with a downward arrow.
inline constexpr int kTreeBitmap = 174;
inline constexpr int kTreeImageWidth = 16;
inline constexpr int kTreeImageGrowth = 10;
inline constexpr std::uint32_t kTreeImageMask = 0x00808000;  // 0x00BBGGRR
}  // namespace material_ids

// Bitmap 174: the strip of the tree's images.
platform::Image MaterialTreeBitmap();

// How article numbers are marked in a copied list, read from the key
// "MatListExport_Masking" of LANGUAGE.INI in the section of the
// document's language: every number, or only numbers that begin with a
// digit, preceded by the marker (UTF-8; a no-break space by default).
struct MaterialListMask {
    bool digitsOnly = false;
    std::string marker = "\xC2\xA0";
};
// The mask of an INI value ("a;", "n'", "a59", "a0xA0", ...); the defaults
// for values of fewer than two characters or a number that does not read.
MaterialListMask ParseMaterialListMask(std::string_view value);

class MaterialListDlg : public platform::Dialog {
public:
    MaterialListDlg(platform::Window* parent, CVELMDoc& doc);
    ~MaterialListDlg() override;

    bool OnInitDialog() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnGetMinMaxInfo(platform::MinMaxInfo& info) override;

    // The text the copy button puts on the clipboard.
    std::string ClipboardText();

    TSection* CurrentSection() const { return current_; }
    int SelectedService() const { return selectedService_; }
    const TStringGrid<TArticle_Detail>& Table() const { return table_; }
    const std::vector<double>& Weights() const { return weights_; }
    // The stripe numbers of the columns 4, 5, ...
    const std::vector<int>& StripeColumns() const { return stripes_; }

private:
    void FillServiceChoice();
    void BuildTable();
    void Layout(int cx, int cy);
    void OnTreeSelection();
    // An item opened shows the open folder, closed the closed one.
    void OnTreeExpanded();
    void OnServiceSelection();
    void OnColumnClick();
    void OnCopy();

    CVELMDoc& doc_;
    std::vector<int> stripes_;
    int selectedService_ = 0;
    platform::ImageList imageList_;
    std::unique_ptr<TSection> erectionSummary_;
    std::unique_ptr<TSection> dismantlementSummary_;
    TSection* current_ = nullptr;
    ServiceTable services_;
    TStringGrid<TArticle_Detail> table_;
    std::vector<std::unique_ptr<TArticle_Detail>> cellDetails_;
    std::vector<double> weights_;
    platform::Rect initialClient_;
    platform::Rect treeRect_;
    platform::Rect comboRect_;
    platform::Rect listRect_;
    platform::Rect htmlRect_;
    bool initialised_ = false;
    int sortColumn_ = 0;
};

// Command 32838 after the frame rebuilt the scaffold lists: the material
// list dialog over the main window.
void ShowMaterialList(CVELMDoc& doc);
