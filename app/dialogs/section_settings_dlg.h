// Dialog 193 "Kalkulationsvorgaben": the costing presettings of one
// erection or dismantlement section (dates, transport, crews, lift).  A
// change to the first erection section goes to every erection section, a
// change to the last dismantlement section to every dismantlement section,
// once the planner agrees.
//
// Every field is read and checked before any of them is stored: a bad
// field stores nothing (message 251).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"

class CVELMDoc;
class TSection;
struct TLift;

class SectionSettingsDlg : public platform::Dialog {
public:
    enum : int {
        kDialogId = 193,
        kBeginDate = 1466,
        kEndDate = 1467,
        kDistance = 1471,
        kTravellingTime = 1469,
        kCapacity = 1468,
        kCarrierPersons = 1473,
        kHorizontalTime = 1474,
        kAssemblyPersons = 1475,
        kLift = 1465,
        kLiftErections = 1479,
        kLiftDismantlements = 1477,
        kLiftPersons = 1478,
        kRailCount = 1472,
        kSet = 1435,
    };

    // Without a document or a section the dialog shows empty fields.
    SectionSettingsDlg(platform::Window* owner, CVELMDoc* doc, TSection* section);

    static platform::DialogTemplate Template();

    // Called with the new begin date when one was stored; the sections
    // panel that opened the dialog shows it.
    std::function<void(int64_t beginDate)> onBeginDateStored;

    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnOK() override;

    // Whether the dialog stored a change to the section ("Setzen" or OK)
    // while it was open, however it was closed.
    bool IsChanged() const { return stored_; }
    // The steps of the buttons, public for the panel that reuses them.
    void LoadFields();
    // Asks before a change that spreads to other sections; false: refused.
    bool Confirm();
    // Reads all fields; stores them only when every one is good.
    bool Store();

private:
    void OnSet();
    void Changed() { changed_ = true; }
    void LiftChosen();
    const TLift* ChosenLift() const;

    CVELMDoc* doc_;
    TSection* section_;
    bool changed_ = false;
    bool stored_ = false;
    int64_t beginDate_ = 0;
    int64_t endDate_ = 0;
    std::string distance_;
    std::string travellingTime_;
    std::string capacity_;
    std::string carrierPersons_;
    std::string horizontalTime_;
    std::string assemblyPersons_;
    std::string liftErections_;
    std::string liftDismantlements_;
    std::string liftPersons_;
    std::string railCount_;
};
