// The field-length and level dialogs the facade editor opens on the bays
// it has selected in a rigged stripe.  They only collect the planner's
// answers; the facade editor applies them (and re-rigs the stripe when
// asked to).  Neither dialog changes the stripe's settings.
#pragma once

#include <cstdint>

#include "app/model/scaffold/owning_array.h"
#include "app/model/scaffold/stripe_settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"

class CVELMDoc;
class TColumn;
class TScaffold;

// Dialog 201 "Feldlängen": change, insert or delete bays.
class LengthSettingsDlg : public platform::Dialog {
public:
    enum : int {
        kDialogId = 201,
        kModeChange = 1442,  // radio group: change, insert, delete
        kModeInsert = 1443,
        kModeDelete = 1444,
        kLengthKinds = 1465,
        kLengths = 1454,
        kCount = 1401,
        kAlignLeft = 1491,  // radio group: left-, right-aligned
        kAlignRight = 1492,
        kReRigVertically = 1431,
        kNewFieldDivision = 1432,
    };
    enum : int { ModeChange = 0, ModeInsert = 1, ModeDelete = 2 };

    // The owner must be a facade editor view; its wall's stripe is shown.
    // columnIndex: the single selected column of the stripe's first depth,
    // -1 when none or several are selected.
    LengthSettingsDlg(platform::View* owner, CVELMDoc* doc, int columnIndex);

    static platform::DialogTemplate Template();

    // What the caller reads after "&OK".
    int32_t Length = 0;  // mm; -1 when no length is selected
    int Mode = ModeChange;
    int Align = 0;  // 0 left-aligned, 1 right-aligned
    int Count = 1;
    bool ReRigVertically = false;
    bool NewFieldDivision = false;

    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;

    TColumn* SelectedColumn() const { return column_; }

private:
    void FillLengthList();
    void TakeLength();
    void ModeClicked();
    void ReRigClicked();

    platform::View* ownerView_;
    CVELMDoc* doc_;
    int columnIndex_;
    TColumn* column_ = nullptr;
    TScaffold* scaffold_ = nullptr;
    platform::Control* kindBox_ = nullptr;
    platform::Control* lengthBox_ = nullptr;
    // Length kinds read from the catalogue for the kind list.
    OwningArray<TLengthKind> catalogueKinds_;
};

// Dialog 203 "Lagen": insert or delete levels.
class HeightSettingsDlg : public platform::Dialog {
public:
    enum : int {
        kDialogId = 203,
        kModeInsert = 1442,  // radio group: insert, delete
        kModeDelete = 1443,
        kCount = 1401,
    };
    enum : int { ModeInsert = 0, ModeDelete = 1 };

    // noDelete: only inserting is offered.
    HeightSettingsDlg(platform::Window* owner, bool noDelete);

    static platform::DialogTemplate Template();

    int Mode = ModeInsert;
    int Count = 1;

    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    bool noDelete_;
};

// The most bays or levels one answer inserts or deletes.
inline constexpr int kMaxFieldCount = 999;
