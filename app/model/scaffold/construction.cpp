/*
 * Identifies a construction by twelve key fields and keeps the list sorted by them, so that
 * lookups can bisect. A placed component is turned into a key from its column, its level and its
 * own fields, and the search uses the same comparison that decides where a missing key is
 * inserted. An entry inserted this way starts with the key alone, without article positions.
 */
#include "app/model/scaffold/construction.h"

#include <stdexcept>

#include "app/model/scaffold/scaffold_grid.h"

int ArticlePositionArray::Add(const TArticlePosition& position) {
    items_.push_back(position);
    return GetSize() - 1;
}

void ArticlePositionArray::SetAtGrow(int index, const TArticlePosition& position) {
    if (index < 0) throw std::invalid_argument("ArticlePositionArray: negative index");
    // Index 5 in an array of 2 grows it to 6, leaving 2 to 4 empty.
    if (index >= GetSize()) items_.resize(static_cast<size_t>(index) + 1);
    items_[static_cast<size_t>(index)] = position;
}

void ArticlePositionArray::SetSize(int count, int growBy) {
    if (count < 0) throw std::invalid_argument("ArticlePositionArray: negative count");
    if (growBy >= 0) growBy_ = growBy;
    if (count == 0) {
        // Swapping with a temporary releases the memory, which resize(0) would keep.
        std::vector<TArticlePosition>().swap(items_);
        return;
    }
    items_.resize(static_cast<size_t>(count));
}

std::unique_ptr<TConstruction> TConstruction::CloneKey() const {
    return std::make_unique<TConstruction>(Manufact_No, System_No, Ext_Typ, Ext_No, Length, Width,
                                           Height, Ext_Kind, L_Kind, W_Kind, H_Kind,
                                           Neighbour_Kind);
}

namespace {

template <class V>
int Compare(V a, V b) {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

int CompareKind(char a, char b) {
    // Plain char is signed or unsigned by platform; the cast fixes the order, so byte 0xE4 sorts
    // as -28, before 'A'.
    return Compare(static_cast<signed char>(a), static_cast<signed char>(b));
}

}  // namespace

int CompareConstructionKeys(const TConstruction& a, const TConstruction& b) {
    // The list's sort order: the first nonzero step decides. Sizes compare exactly, so a length
    // differing in its last bit is another key.
    const int steps[] = {
        Compare(a.Manufact_No, b.Manufact_No),
        Compare(a.System_No, b.System_No),
        CompareKind(a.Ext_Kind, b.Ext_Kind),
        Compare(a.Ext_Typ, b.Ext_Typ),
        Compare(a.Ext_No, b.Ext_No),
        CompareKind(a.L_Kind, b.L_Kind),
        CompareKind(a.W_Kind, b.W_Kind),
        CompareKind(a.H_Kind, b.H_Kind),
        CompareKind(a.Neighbour_Kind, b.Neighbour_Kind),
        Compare(a.Length, b.Length),
        Compare(a.Width, b.Width),
        Compare(a.Height, b.Height),
    };
    for (const int c : steps) {
        if (c != 0) return c;
    }
    return 0;
}

TConstruction MakeConstructionKey(const TColumn& column, const TLevel& level,
                                  const TComponent& component) {
    TConstruction key(level.Manufact_No, level.System_No, component.Ext_Typ, component.Ext_No,
                      column.Length, level.Width < 0.0f ? -level.Width : level.Width, level.Height,
                      component.Ext_Kind, column.L_Kind, component.W_Kind, level.H_Kind,
                      component.Neighbour_Kind);
    switch (key.Ext_Kind) {
        case 'l':
        case 'm':
        case 'y':
        case 'u':
            key.Ext_Kind = static_cast<char>(key.Ext_Kind - 'a' + 'A');
            break;
        default:
            break;
    }
    // Tested after the folding, so 'u' gets here too. A Special_Measure of 2570 gives Length 2.57,
    // replacing the column's length.
    if (key.Ext_Kind == 'U') {
        key.Length = static_cast<float>(component.Special_Measure / 1000.0);
        key.L_Kind = component.W_Kind;
    }
    // Replaces the absolute level width set above; this one keeps its stored sign.
    if (component.Field_Kind != 'H') {
        key.Width = component.Field_Kind == 'A' ? level.Width_A : level.Width_I;
    }
    return key;
}

int TConstructionList::Find(const TConstruction& key, int& insertPos) const {
    int lo = 0;
    int hi = GetSize() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const TConstruction* element = constructions_[mid];
        // An empty slot never occurs in a sorted list; treat it as smaller.
        const int c = element ? CompareConstructionKeys(key, *element) : 1;
        if (c == 0) {
            insertPos = -1;
            return mid;
        }
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    // lo is now the first element greater than the key. With three elements and a key between the
    // last two, lo goes 0, 2 and hi 2, 1, giving 2.
    insertPos = lo;
    return -1;
}

int TConstructionList::FindForComponent(const TColumn& column, const TLevel& level,
                                        const TComponent& component) const {
    int insertPos = -1;
    return Find(MakeConstructionKey(column, level, component), insertPos);
}

TConstruction* TConstructionList::FindOrInsert(const TConstruction& key) {
    int insertPos = -1;
    const int index = Find(key, insertPos);
    if (index >= 0) return GetAt(index);
    // Inserting anywhere but insertPos would break the order that Find relies on.
    return InsertAt(insertPos, key.CloneKey());
}

void TConstructionList::RemoveAll() {
    for (int i = 0; i < GetSize(); ++i) constructions_.Detach(i).reset();
    constructions_.Clear();
}
