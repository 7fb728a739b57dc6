/*
 * Walks the grid of depths, columns and levels to size it, stamp systems and sections on its
 * levels, derive their kinds and evaluate the selection. The level's sel flag is the shared state:
 * the select methods write it, and the counting and collecting methods read it. Empty slots are
 * skipped in each walk. Level kinds depend on the components present and on the heights, so
 * UpdateLevelKinds has to run after those change and before CountSelectedFields or
 * CollectSelectedColumns relies on them.
 */
#include "app/model/scaffold/scaffold_grid.h"

#include "app/model/scaffold/section.h"

TLevel::TLevel(const TLevel& other)
    : sel(other.sel),
      Y_Rel(other.Y_Rel),
      Height(other.Height),
      Width(other.Width),
      Width_A(other.Width_A),
      Width_I(other.Width_I),
      H_Kind(other.H_Kind),
      W_Kind(other.W_Kind),
      Level_Kind(other.Level_Kind),
      Manufact_No(other.Manufact_No),
      System_No(other.System_No),
      Erection_No(other.Erection_No),
      Dismantlement_No(other.Dismantlement_No) {
    for (const auto& component : other.Components) {
        // Each component is cloned, so the two levels own separate objects. An empty slot is
        // copied as an empty slot, which keeps component indexes equal in both.
        Components.Add(component ? std::make_unique<TComponent>(*component) : nullptr);
    }
}

// Components before delta articles, each array from its last element.
TLevel::~TLevel() {
    // Clearing explicitly fixes the order here, whatever the order in which the members are
    // declared.
    Components.Clear();
    DeltaArticles.Clear();
}

// A negative flag accepts the first entry of the article, 0 only one whose width is zero, and a
// positive flag only one with a nonzero width. A new entry gets just its article here, so a later
// call with flag 1 matches it only once its width is nonzero.
TDeltaArticle* TLevel::FindOrAddDeltaArticle(TArticle* article, int flag) {
    for (const auto& entry : DeltaArticles) {
        if (!entry || entry->article != article) continue;
        if (flag < 0) return entry.get();
        const bool widthBound = entry->width != 0.0f;
        if (widthBound == (flag != 0)) return entry.get();
    }
    auto entry = std::make_unique<TDeltaArticle>();
    entry->article = article;
    return DeltaArticles.Add(std::move(entry));
}

TColumn::~TColumn() = default;
TDepth::~TDepth() = default;
TScaffold::~TScaffold() = default;

namespace {

// Calls f(depth, depthIndex, column, columnIndex) for every present column.
template <class F>
void ForEachColumn(const DepthsArray& depths, F f) {
    for (int d = 0; d < depths.GetSize(); ++d) {
        TDepth* depth = depths[d];
        if (!depth) continue;
        for (int c = 0; c < depth->Columns.GetSize(); ++c) {
            if (TColumn* column = depth->Columns[c]) f(*column);
        }
    }
}

template <class F>
void ForEachLevel(const DepthsArray& depths, F f) {
    ForEachColumn(depths, [&](TColumn& column) {
        for (const auto& level : column.Levels) {
            if (level) f(*level);
        }
    });
}

// An array that holds nothing but empty slots counts as having no components.
bool HasComponents(const TLevel& level) {
    for (const auto& component : level.Components) {
        if (component) return true;
    }
    return false;
}

// Example: four levels, all 'X', with components in the lower three, become 'Z', 'Z', 'A', 'X'
// from bottom to top. If the two lowest both have the special height, the second pass turns only
// the lowest into 'G'.
void UpdateColumnLevelKinds(TColumn& column, float gHeight) {
    // Top down: empty levels above the topmost level with components become
    // 'X', that level 'A' and the 'X'/'A' levels below it 'Z'; any other kind
    // ends the pass.
    char letter = 'A';
    for (int i = column.Levels.GetSize() - 1; i >= 0; --i) {
        TLevel* level = column.Levels[i];
        if (!level) continue;
        // Emptiness matters only until the topmost filled level is found; an empty level below it
        // still becomes 'Z'.
        if (letter == 'A' && !HasComponents(*level)) {
            level->Level_Kind = 'X';
            continue;
        }
        if (level->Level_Kind != 'X' && level->Level_Kind != 'A') break;
        level->Level_Kind = letter;
        letter = 'Z';
    }
    // Bottom up: the first level of the special height becomes 'G'.
    for (const auto& level : column.Levels) {
        // The heights are compared exactly, without tolerance. An 'A' or 'X' level of this height
        // is passed over and the search goes on upwards, while an existing 'G' ends it, so a
        // repeated call does not mark a further level above it.
        if (!level || level->Height != gHeight) continue;
        if (level->Level_Kind == 'G') return;
        if (level->Level_Kind == 'Z') {
            level->Level_Kind = 'G';
            return;
        }
    }
}

}  // namespace

// Works from the outside in, so that depths just appended also receive their columns and levels.
// Existing cells within the new bounds keep their contents; those beyond are deleted from the end.
void TScaffold::Resize(int depthCount, int columnCount, int levelCount) {
    Depths.Resize(depthCount, [] { return std::make_unique<TDepth>(); });
    for (const auto& depth : Depths) {
        if (!depth) continue;
        depth->Columns.Resize(columnCount, [] { return std::make_unique<TColumn>(); });
        for (const auto& column : depth->Columns) {
            if (column)
                column->Levels.Resize(levelCount, [] { return std::make_unique<TLevel>(); });
        }
    }
}

void TScaffold::SetLevelSystems(int32_t manufactNo, int32_t systemNo) {
    ForEachLevel(Depths, [&](TLevel& level) {
        level.Manufact_No = manufactNo;
        level.System_No = systemNo;
    });
}

void TScaffold::UpdateLevelKinds(int32_t gHeightMm) {
    // The same conversion as the project reader's, so that loaded heights compare equal.
    const float gHeight = static_cast<float>(gHeightMm / 1000.0);
    ForEachColumn(Depths, [&](TColumn& column) { UpdateColumnLevelKinds(column, gHeight); });
}

void TScaffold::SelectAll(bool flag) {
    ForEachLevel(Depths, [&](TLevel& level) { level.sel = flag; });
}

// Replaces the whole selection: levels of other sections are deselected, not left as they were.
void TScaffold::SelectSectionLevels(const TSection& section) {
    ForEachLevel(Depths, [&](TLevel& level) {
        const int32_t number = section.IsErection ? level.Erection_No : level.Dismantlement_No;
        level.sel = number == section.Section_No;
    });
}

void TScaffold::ReassignSection(const TSection& from, const TSection& to) {
    // Erection and dismantlement numbers live in separate fields, so a number of one sort must not
    // be written over the other.
    if (from.IsErection != to.IsErection) return;
    ForEachLevel(Depths, [&](TLevel& level) {
        int32_t& number = from.IsErection ? level.Erection_No : level.Dismantlement_No;
        if (number == from.Section_No) number = to.Section_No;
    });
}

TLevel* TScaffold::CountSelectedFields(int& frames, int& decks, char& levelKind,
                                       char& lengthKind) const {
    frames = 0;
    decks = 0;
    levelKind = 'X';
    lengthKind = ' ';
    if (Depths.IsEmpty()) {
        lengthKind = 'S';
        return nullptr;
    }
    TLevel* last = nullptr;
    int countA = 0, countZ = 0, countG = 0;
    bool deckSeen = false;
    for (auto d = Depths.rbegin(); d != Depths.rend(); ++d) {
        if (!*d) continue;
        for (auto c = (*d)->Columns.rbegin(); c != (*d)->Columns.rend(); ++c) {
            const TColumn* column = c->get();
            if (!column) continue;
            for (auto l = column->Levels.rbegin(); l != column->Levels.rend(); ++l) {
                TLevel* level = l->get();
                if (!level || !level->sel) continue;
                // The walk runs from the highest indexes to the lowest, so the level returned is
                // the selected one with the lowest depth, column and level index.
                last = level;
                countA += level->Level_Kind == 'A';
                countZ += level->Level_Kind == 'Z';
                countG += level->Level_Kind == 'G';
                // Frames are counted but have no say in the length kind.
                if (column->IsFrame()) {
                    ++frames;
                    continue;
                }
                ++decks;
                // A standard deck anywhere in the selection makes the result standard.
                if (!deckSeen) {
                    lengthKind = column->L_Kind;
                    deckSeen = true;
                } else if (column->L_Kind != lengthKind && column->L_Kind == 'S') {
                    lengthKind = 'S';
                }
            }
        }
    }
    // A kind is reported only when it is the sole one among 'A', 'Z' and 'G'. Two 'A' levels and
    // one 'X' give 'A', because 'X' is not counted, while one 'A' and one 'Z' leave the initial
    // 'X'.
    if (countA > 0 && countZ == 0 && countG == 0) {
        levelKind = 'A';
    } else if (countA == 0 && countG > 0 && countZ == 0) {
        levelKind = 'G';
    } else if (countA == 0 && countZ > 0 && countG == 0) {
        levelKind = 'Z';
    }
    // Reached with a blank when no deck is selected, for example with frames alone; the result
    // then falls back to standard.
    if (lengthKind == ' ') lengthKind = 'S';
    return last;
}

// Appends without clearing, in descending order within a depth. An index appears once for each
// depth whose column qualifies, so it can occur repeatedly.
int TScaffold::CollectSelectedColumns(std::vector<int>& indices) const {
    for (auto d = Depths.rbegin(); d != Depths.rend(); ++d) {
        if (!*d) continue;
        const ColumnsArray& columns = (*d)->Columns;
        for (int c = columns.GetSize() - 1; c >= 0; --c) {
            const TColumn* column = columns[c];
            if (!column || !(column->Length > 0.0f)) continue;
            bool allSelected = true;
            for (auto l = column->Levels.rbegin(); l != column->Levels.rend(); ++l) {
                const TLevel* level = l->get();
                // Levels of kind 'X' or without height cannot veto their column. A column with no
                // other levels therefore counts as fully selected.
                if (!level || level->H_Kind == 'X' || level->Level_Kind == 'X') continue;
                if (!(level->Height > 0.0f)) continue;
                if (!level->sel) {
                    allSelected = false;
                    break;
                }
            }
            if (allSelected) indices.push_back(c);
        }
    }
    return 0;
}

// An absent depth or column ends the lookup with null, so callers must check the result.
TLevel* TScaffold::GetLevel(int depth, int column, int level) const {
    const TDepth* d = Depths[depth];
    const TColumn* c = d ? d->Columns[column] : nullptr;
    return c ? c->Levels[level] : nullptr;
}
