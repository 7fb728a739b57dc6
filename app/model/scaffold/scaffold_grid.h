#pragma once

// The rigged scaffold of one stripe: a strictly owned tree of depths (rows
// across the wall), columns (frames and bays along the stripe), levels
// (storeys, bottom first) and the components placed on each level.  Lengths
// are metres and turns degrees, both as 32-bit reals; kind fields are single
// characters, 0 meaning "none".

#include <cstdint>
#include <string>
#include <vector>

#include "app/model/scaffold/owning_array.h"

class TArticle;
class TSection;

// One placed part of a level.
struct TComponent {
    TComponent() = default;
    TComponent(char fieldKind, char wKind, char extKind, char neighbourKind, int32_t extTyp,
               int32_t extNo, int32_t serviceNo, bool leftRightMirror)
        : Service_No(serviceNo),
          Ext_Typ(extTyp),
          Ext_No(extNo),
          Ext_Kind(extKind),
          W_Kind(wKind),
          Field_Kind(fieldKind),
          Neighbour_Kind(neighbourKind),
          LeftRightMirror(leftRightMirror) {}

    int32_t Service_No = 0;
    int32_t Ext_Typ = 0;
    int32_t Ext_No = 0;
    int32_t Special_Measure = 0;  // mm; set for extension kinds 'U' and 'u'
    char Ext_Kind = 0;            // upper and lower case are different kinds
    char W_Kind = 0;
    char Field_Kind = 0;  // 'H' main field, 'I' inner console, 'A' outer console
    char Neighbour_Kind = 0;
    bool LeftRightMirror = false;
    std::string Text;  // free text; not stored in the project file
};

// An article correction of the modular post optimisation on one level.
struct TDeltaArticle {
    TArticle* article = nullptr;  // not owned; also the search key
    int32_t count = 0;            // pieces added (positive) or taken away (negative)
    int32_t used = 0;
    float value = 0.0f;
    float width = 0.0f;  // width of the level the entry is bound to; non-zero marks such an entry
};

using ComponentsArray = OwningArray<TComponent>;
using DeltaArticlesArray = OwningArray<TDeltaArticle>;

class TLevel {
public:
    TLevel() = default;
    // Copies every scalar and deep-copies the components; the delta articles
    // belong to the optimisation of this very level and are not copied.
    TLevel(const TLevel& other);
    TLevel& operator=(const TLevel&) = delete;
    virtual ~TLevel();

    // The delta article of `article`: with flag < 0 the first entry of the
    // article; with flag 0 the one of zero width, with flag > 0 the one of
    // non-zero width.  Appends a new empty entry when none matches.
    TDeltaArticle* FindOrAddDeltaArticle(TArticle* article, int flag);

    bool sel = false;
    float Y_Rel = 0.0f;
    float Height = 0.0f;
    float Width = 0.0f;
    float Width_A = 0.0f;
    float Width_I = 0.0f;
    char H_Kind = 0;
    char W_Kind = 0;
    // 'A' top level with components, 'Z' a level below it, 'G' a level of the
    // special height, 'X' an empty level above the top one.
    char Level_Kind = 0;
    int32_t Manufact_No = 0;
    int32_t System_No = 0;
    int32_t Erection_No = 1;
    int32_t Dismantlement_No = 100;
    ComponentsArray Components;
    DeltaArticlesArray DeltaArticles;
};

using LevelsArray = OwningArray<TLevel>;

class TColumn {
public:
    TColumn() = default;
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;
    virtual ~TColumn();

    bool IsFrame() const { return Length == 0.0f; }

    float X_Rel = 0.0f;
    float Z_Rel = 0.0f;
    float Y_Turn_Rel = 0.0f;
    float Length = 0.0f;  // 0: a frame; otherwise a bay
    char L_Kind = 0;      // 'S', 'R', 'E', 'K', 'U'
    LevelsArray Levels;   // bottom level first
};

using ColumnsArray = OwningArray<TColumn>;

// Value the depth carries in its sixth place until something defines it.
inline constexpr float kUndefinedDepthMarker = -2147483648.0f;

class TDepth {
public:
    TDepth() = default;
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;
    virtual ~TDepth();

    float X_Rel = 0.0f;
    float Z_Rel = 0.0f;
    float Y_Turn_Rel = 0.0f;
    float Width = 0.0f;
    char W_Kind = 0;  // 'H', 'I', 'A'
    float Marker = kUndefinedDepthMarker;
    ColumnsArray Columns;
};

using DepthsArray = OwningArray<TDepth>;

class TScaffold {
public:
    TScaffold() = default;
    TScaffold(const TScaffold&) = delete;
    TScaffold& operator=(const TScaffold&) = delete;
    virtual ~TScaffold();

    // Brings the grid to the given numbers of depths, columns per depth and
    // levels per column: surplus elements are deleted from the end, missing
    // ones appended with their defaults.
    void Resize(int depthCount, int columnCount, int levelCount);
    // Gives every level the scaffold system of the stripe.
    void SetLevelSystems(int32_t manufactNo, int32_t systemNo);

    // Derives the level kinds from the components; gHeightMm is the height
    // of the special level kind of the stripe settings.
    void UpdateLevelKinds(int32_t gHeightMm);
    void SelectAll(bool flag);
    void SelectSectionLevels(const TSection& section);
    void ReassignSection(const TSection& from, const TSection& to);

    // Counts the selected frames and decks and merges their kinds; returns
    // the last selected level visited, or null.
    TLevel* CountSelectedFields(int& frames, int& decks, char& levelKind, char& lengthKind) const;
    // Appends the index of every bay column whose real levels are all
    // selected; returns 0.
    int CollectSelectedColumns(std::vector<int>& indices) const;

    TLevel* GetLevel(int depth, int column, int level) const;

    float X_Abs = 0.0f;
    float Y_Abs = 0.0f;
    float Z_Abs = 0.0f;
    float Y_Turn_Abs = 0.0f;
    DepthsArray Depths;
    // Display list of the drawn scaffold; 0 = none.  Freed by the owner of
    // the rendering context, never by the destructor.
    uint32_t DisplayList = 0;
};
