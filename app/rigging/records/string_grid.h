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

    int32_t Rows = 0;
    int32_t Cols = 0;

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    std::vector<std::vector<std::string>> texts_;
    std::vector<std::vector<T*>> objects_;
};
