#pragma once

// TStringGrid: a rectangle of texts with an object per cell, in which the
// costing and material-list dialogs build their tables before they show
// them.  The grid does not own the cell objects: their owner deletes them
// before it clears the grid.

#include <cstdint>
#include <string>
#include <vector>

template <class T>
class TStringGrid {
public:
    TStringGrid() = default;
    TStringGrid(const TStringGrid&) = delete;
    TStringGrid& operator=(const TStringGrid&) = delete;
    virtual ~TStringGrid() { Clear(); }

    // Gives the grid `rows` rows of `cols` empty texts and null objects.  A
    // grid that is not empty is cleared first; negative sizes count as 0.
    void SetSize(int rows, int cols) {
        Clear();
        Rows = rows > 0 ? rows : 0;
        Cols = cols > 0 ? cols : 0;
        texts_.assign(static_cast<size_t>(Rows),
                      std::vector<std::string>(static_cast<size_t>(Cols)));
        objects_.assign(static_cast<size_t>(Rows),
                        std::vector<T*>(static_cast<size_t>(Cols), nullptr));
    }

    // Empties every row and sets the size to 0; the cell objects are not deleted.
    void Clear() {
        texts_.clear();
        objects_.clear();
        Rows = 0;
        Cols = 0;
    }

    bool Contains(int row, int col) const {
        return row >= 0 && row < Rows && col >= 0 && col < Cols;
    }

    // Cell access; outside the grid the text is empty, the object null, and
    // writes are ignored (returning false).
    std::string GetText(int row, int col) const {
        return Contains(row, col) ? texts_[Index(row)][Index(col)] : std::string();
    }
    bool SetText(int row, int col, std::string text) {
        if (!Contains(row, col)) return false;
        texts_[Index(row)][Index(col)] = std::move(text);
        return true;
    }
    T* GetObject(int row, int col) const {
        return Contains(row, col) ? objects_[Index(row)][Index(col)] : nullptr;
    }
    bool SetObject(int row, int col, T* object) {
        if (!Contains(row, col)) return false;
        objects_[Index(row)][Index(col)] = object;
        return true;
    }

    // Shows the grid in a report list: all items deleted, then one item per
    // row in grid order with the text of column 0 and the row index as its
    // data, then the texts of the further columns.  The list keeps the
    // grid's order and every item names its grid row.  `List` is the
    // framework's list control (InsertItem, SetItemText, SetRowData,
    // DeleteAllItems); a template parameter so that the records do not
    // depend on the user-interface layer.
    template <class List>
    void FillListCtrl(List& list) const {
        list.DeleteAllItems();
        for (int r = 0; r < Rows; ++r) {
            const int item = list.InsertItem(r, GetText(r, 0));
            list.SetRowData(item, r);
            for (int c = 1; c < Cols; ++c) list.SetItemText(item, c, GetText(r, c));
        }
    }

    int32_t Rows = 0;
    int32_t Cols = 0;

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    std::vector<std::vector<std::string>> texts_;
    std::vector<std::vector<T*>> objects_;
};
