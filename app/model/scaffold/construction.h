#pragma once

// Constructions: the kinds of component of a scaffold system, keyed by system,
// extension and sizes, each with the positions of the articles that make it
// up.  The document keeps them sorted by key in a TConstructionList.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model/scaffold/owning_array.h"

class TColumn;
class TLevel;
struct TComponent;

// Where one article sits in a construction.
struct TArticlePosition {
    std::string Name;  // the article key "%d.%s"
    float X_Rel = 0.0f;
    float Y_Rel = 0.0f;
    float Z_Rel = 0.0f;
    float X_Turn_Rel = 0.0f;
    float Y_Turn_Rel = 0.0f;
    float Z_Turn_Rel = 0.0f;
    std::string KeyText;  // catalogue key text of the position; not stored in the project file
};

class ArticlePositionArray {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    TArticlePosition& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
    const TArticlePosition& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }

    // Appends a copy at the next free index and returns that index.
    int Add(const TArticlePosition& position);
    // Stores a copy at `index`, growing the array with empty positions first.
    void SetAtGrow(int index, const TArticlePosition& position);
    // Resizes to `count` positions: 0 frees the storage, a larger count adds
    // empty positions.  A negative count throws std::invalid_argument; a
    // growth step of 0 or more is kept (the storage policy is the vector's).
    void SetSize(int count, int growBy = -1);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TArticlePosition> items_;
    int growBy_ = -1;
};

class TConstruction {
public:
    TConstruction() = default;
    TConstruction(int32_t manufactNo, int32_t systemNo, int32_t extTyp, int32_t extNo, float length,
                  float width, float height, char extKind, char lKind, char wKind, char hKind,
                  char neighbourKind)
        : Manufact_No(manufactNo),
          System_No(systemNo),
          Ext_Typ(extTyp),
          Ext_No(extNo),
          Length(length),
          Width(width),
          Height(height),
          Ext_Kind(extKind),
          L_Kind(lKind),
          W_Kind(wKind),
          H_Kind(hKind),
          Neighbour_Kind(neighbourKind) {}
    TConstruction(const TConstruction&) = default;
    TConstruction& operator=(const TConstruction&) = default;
    virtual ~TConstruction() = default;

    // A construction with the same key, without positions and display list.
    std::unique_ptr<TConstruction> CloneKey() const;
    void SetPositionCount(int count, int growBy) { ArticlePosition.SetSize(count, growBy); }

    int32_t Manufact_No = 0;
    int32_t System_No = 0;
    int32_t Ext_Typ = 0;
    int32_t Ext_No = 0;
    float Length = 0.0f;  // metres
    float Width = 0.0f;
    float Height = 0.0f;
    char Ext_Kind = 0;
    char L_Kind = 0;
    char W_Kind = 0;
    char H_Kind = 0;
    char Neighbour_Kind = 0;
    uint32_t DisplayList = 0;  // 0 = none
    ArticlePositionArray ArticlePosition;
};

// Orders two constructions by Manufact_No, System_No, Ext_Kind, Ext_Typ,
// Ext_No, L_Kind, W_Kind, H_Kind, Neighbour_Kind (signed), then Length,
// Width, Height (exact); returns -1, 0 or 1.
int CompareConstructionKeys(const TConstruction& a, const TConstruction& b);

// The construction key of a placed component: system from the level, sizes
// and kinds from the column, level and component, with the lower-case
// extension kinds l, m, y, u folded to upper case, 'U' taking its length from
// the component's special measure, and console components taking the
// console width of their level.
TConstruction MakeConstructionKey(const TColumn& column, const TLevel& level,
                                  const TComponent& component);

class TConstructionList {
public:
    TConstructionList() = default;
    TConstructionList(const TConstructionList&) = delete;
    TConstructionList& operator=(const TConstructionList&) = delete;
    virtual ~TConstructionList() { RemoveAll(); }

    // Binary search: the index of the key, insertPos -1; or -1 with the index
    // where the key belongs in insertPos.
    int Find(const TConstruction& key, int& insertPos) const;
    // The index of the component's construction, or -1.
    int FindForComponent(const TColumn& column, const TLevel& level,
                         const TComponent& component) const;
    // Searches the key and inserts a copy of it where it belongs when it is
    // missing; returns the construction of the key.
    TConstruction* FindOrInsert(const TConstruction& key);
    TConstruction* InsertAt(int index, std::unique_ptr<TConstruction> construction) {
        return constructions_.InsertAt(index, std::move(construction));
    }
    // Deletes every construction, first to last, and frees the array.
    void RemoveAll();

    int GetSize() const { return constructions_.GetSize(); }
    TConstruction* GetAt(int i) const { return constructions_.GetAt(i); }
    const OwningArray<TConstruction>& Constructions() const { return constructions_; }

private:
    OwningArray<TConstruction> constructions_;
};

// One scaffold system of the catalogue.
struct TScaffoldSystem {
    int32_t Manufact_No = 0;
    int32_t System_No = 0;
    std::string Name;
};

class TScaffoldSystemList {
public:
    TScaffoldSystemList() = default;
    TScaffoldSystemList(const TScaffoldSystemList&) = delete;
    TScaffoldSystemList& operator=(const TScaffoldSystemList&) = delete;
    virtual ~TScaffoldSystemList() { RemoveAll(); }

    // Deletes every system from the last to the first and frees the array.
    void RemoveAll() { Systems.Clear(); }

    std::string Text;
    OwningArray<TScaffoldSystem> Systems;
};
