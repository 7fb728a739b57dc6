#pragma once

// The rigging presettings of one stripe (number 0: the project's defaults):
// scaffold system, distances, ladder accesses, staircases, bay lengths per
// length kind, widths and heights per level/field kind with their
// extensions, and the articles of the modular post optimisation.  Lengths
// are whole millimetres, angles hundredths of a degree.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/model/scaffold/optimise.h"
#include "app/model/scaffold/owning_array.h"
#include "app/model/scaffold/scaffold_grid.h"

class TArticle;

struct TStaircase {
    int32_t Wall_Offset = 0;  // position along the stripe, mm
};

// One allowed bay length of a length kind.
struct TMeasurement {
    // Note the argument order: the service number comes before the priority.
    TMeasurement(int32_t measurement, int32_t anchorGrid, int32_t serviceNo, int32_t priority)
        : Measurement(measurement),
          Anchor_Grid(anchorGrid),
          Priority(priority),
          Service_No(serviceNo) {}

    int32_t Measurement;  // bay length, mm
    int32_t Anchor_Grid;  // anchor spacing, mm
    int32_t Priority;
    int32_t Service_No;
};

class TLengthKind {
public:
    explicit TLengthKind(char lengthKind) : LengthKind(lengthKind) {}
    TLengthKind(const TLengthKind& other);  // deep copy
    TLengthKind& operator=(const TLengthKind&) = delete;
    virtual ~TLengthKind() = default;

    char LengthKind;  // 'S', 'R', 'E', 'K', 'U'
    OwningArray<TMeasurement> Lengths;
};

struct TExtension {
    TExtension(char extKind, int32_t extTyp, int32_t extNo, int32_t serviceNo)
        : Service_No(serviceNo), Ext_Typ(extTyp), Ext_No(extNo), Ext_Kind(extKind) {}

    int32_t Service_No;
    int32_t Ext_Typ;
    int32_t Ext_No;
    char Ext_Kind;
};

// One level/field kind: its size and its extensions.
class TLF_Kind {
public:
    TLF_Kind(char levelKind, char fieldKind, char wKind, char hKind, int32_t width, int32_t height)
        : Width(width),
          Height(height),
          LevelKind(levelKind),
          FieldKind(fieldKind),
          W_Kind(wKind),
          H_Kind(hKind) {}
    TLF_Kind(const TLF_Kind& other);  // deep copy
    TLF_Kind& operator=(const TLF_Kind&) = delete;
    virtual ~TLF_Kind() = default;

    // The extension of that kind, searched from the last; null when none.
    TExtension* FindExtension(char extKind) const;

    int32_t Width;   // mm
    int32_t Height;  // mm
    char LevelKind;  // 'A', 'Z', 'G'
    char FieldKind;  // 'H', 'I', 'A'
    char W_Kind;
    char H_Kind;
    OwningArray<TExtension> Extensions;
};

using LengthKindsArray = OwningArray<TLengthKind>;
using LFKindsArray = OwningArray<TLF_Kind>;

// An extension of an extension-kind entry; the facade editor derives its own.
class TE_Extension_Entry {
public:
    virtual ~TE_Extension_Entry() = default;
};

// One row of an extension-kind table as the facade editor lists it.
class TE_Knd_XX_Entry {
public:
    TE_Knd_XX_Entry(char kind, char emptyFlag, char mirrorFlag)
        : Kind(kind), EmptyFlag(emptyFlag), MirrorFlag(mirrorFlag) {}
    TE_Knd_XX_Entry(const TE_Knd_XX_Entry&) = delete;
    TE_Knd_XX_Entry& operator=(const TE_Knd_XX_Entry&) = delete;
    virtual ~TE_Knd_XX_Entry() = default;

    std::string Name;
    char Kind;
    char EmptyFlag;       // '1' means on
    char MirrorFlag;      // '1' means on
    bool Enabled = true;  // the kind applies to the current field selection
    OwningArray<TE_Extension_Entry> Entries;
};

class TStripeSettings {
public:
    TStripeSettings(int32_t number, int32_t layer);
    TStripeSettings(const TStripeSettings&) = delete;
    TStripeSettings& operator=(const TStripeSettings&) = delete;
    virtual ~TStripeSettings();

    // Searches from the last entry, so of two equal entries the later wins.
    TLF_Kind* FindLFKind(char levelKind, char fieldKind) const;
    TLengthKind* FindLengthKind(char lengthKind) const;
    // The first optimise article of the article's manufacturer and id.
    TOptimiseArticle* FindOptimiseArticle(const TArticle& article) const;

    // Replace the target by deep copies of this settings' kinds, in order.
    void CopyLengthKinds(LengthKindsArray& target) const;
    void CopyLFKinds(LFKindsArray& target) const;
    void CopyOptimiseArticlesTo(OptArticlesArray& target) const;

    // The settings copy: system, distances, modes and kinds of `source`; the
    // optimise articles too when these are the project's settings (number 0).
    void CopySystemSettings(const TStripeSettings& source);
    // The scaffold part: system, ladder accesses and kinds of `source`.
    void CopyScaffoldPart(const TStripeSettings& source);
    // Gives an empty optimise-article list the default modular posts.
    void SetDefaultOptimiseArticles();

    int32_t Stripe_No;
    int32_t Wall_No;
    int32_t Layer_No;
    int32_t Manufact_No = 0;
    int32_t System_No = 0;
    int32_t Wrench_Size = 0;
    std::string System_ui;
    std::array<int32_t, 6> SystemValues{};  // carried by the settings copies only
    int32_t Y_Abs = 0;
    int32_t Wall_Distance = 0;
    int32_t Circle_Distance = 0;
    int32_t Eaves_Distance = 0;
    int32_t Roof_Distance = 0;
    int32_t Ladder_Access_Distance = 0;
    int32_t Ladder_Access_Offset = 0;
    int32_t Angle_Mode = 0;
    int32_t Circle_Mode = 0;
    OwningArray<TStaircase> Staircases;
    LengthKindsArray LengthKinds;
    LFKindsArray LF_Kinds;
    // Wall measurements of the rigging kernel for this stripe.
    int32_t Main_Service_No = 0;
    int32_t WandLaenge = 0;
    int32_t DurchWandHoehe = 0;
    int32_t DurchWandNiveau = 0;
    int32_t MaxWandDistanz = 0;
    int32_t MaxWandHoehe = 0;
    int32_t MinWandNiveau = 0;
    // The stripe's ends, saved between reading a file and building the stripes.
    bool OverstandsRead = false;
    int32_t LeftOverstand = 0;
    int32_t RightOverstand = 0;
    bool LeftLocked = false;
    bool RightLocked = false;
    OptArticlesArray OptimiseArticles;
    // A scaffold read from the project file, held until the stripe exists.
    std::unique_ptr<TScaffold> ParkedScaffold;
};
