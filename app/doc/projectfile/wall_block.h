// The block every wall writes into the project text file, and the reader
// step that rebuilds a wall from it.  A straight wall keeps its points in
// world coordinates and its placement only as a comment; a circular wall
// keeps its placement ("start"), its circle and its points in facade
// coordinates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/doc/tokenizer.h"

class CVELMDoc;
class c_Wall;

// Where the reader puts the walls it reads: the document's wall array,
// indexed by wall number.
class WallStore {
public:
    virtual ~WallStore() = default;
    // Deletes every wall.
    virtual void Clear() = 0;
    // The lowest empty slot from 1 up; the array's size when every slot is
    // taken; 1 for an array without slots.
    virtual int FirstFreeNumber() const = 0;
    // Takes the wall into the slot of its number (0..10000, slot empty) and
    // leaves `wall` empty; false, with the wall left to the caller, otherwise.
    virtual bool Store(std::unique_ptr<c_Wall>& wall) = 0;
};

// A WallStore over an id array (t_IdArray of walls): the array's Add does
// the range and slot checks.
template <class WallArray>
class IdArrayWallStore : public WallStore {
public:
    explicit IdArrayWallStore(WallArray& walls) : m_walls(walls) {}
    void Clear() override { m_walls.DeleteAll(); }
    int FirstFreeNumber() const override { return m_walls.FirstFreeIndex(1); }
    bool Store(std::unique_ptr<c_Wall>& wall) override { return m_walls.Add(wall); }

private:
    WallArray& m_walls;
};

// Replaces `text` with the wall's block, indented by 2 x level blanks
// (level 0..126), ending in "}; // wall (n)" without a line break.  A wall
// without points or contour records gives an empty text.
void WriteWallProjectText(const c_Wall& wall, std::string& text, int level);

// Reads one wall block; the tokenizer stands on the identifier "wall".  The
// finished wall goes to `store` (walls of a number outside 0..10000 or of a
// taken slot are dropped, and their number is appended to `dropped` when
// given); in presettings mode every wall is read in full and dropped, and
// `store` may be null.  `doc` is handed to the new wall.
void ReadWallBlock(c_Lexic& lex, CVELMDoc* doc, WallStore* store, bool presettings,
                   std::vector<int>* dropped = nullptr);
