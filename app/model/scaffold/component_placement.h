// Where a placed component stands in its field: the one placement rule that
// the views (facade editor, 3-D view) and the export for the design host
// share, so a part has one height everywhere.
//
// A level's position is its top (the scaffold's Y_Abs plus the Y_Rel of the
// levels up to and including it) at the column's post line.  From there a
// component's origin is:
//   'B', 'H' (decks, toe boards), 'D', 'd' (diagonals), 'E' (access decks):
//       back along the bay by its Length, down to the level's base (its
//       deck), across by the depth offset;
//   'V' (anchors): down to the level's base, across;
//   'G', 'g' (side protection), 'U', 'u' (bridging ledgers): back along
//       the bay, at the level's top, across;
//   'L', 'M', 'l', 'm' (posts) and 'Y' (the base node's companion): on an
//       adjusting level, or on the level right above one (where the rigging
//       reports a post line's base node), at the adjusting level's foot,
//       across; elsewhere at the level's position itself;
//   any other letter (frames, end guards, brackets): at the level's
//       position, across.
// A construction's article positions are measured from this origin
// (data/catalogue/README.md), so a rail placed at its level's top carries
// positions one level height below its own height above the deck.
#pragma once

class TColumn;
class TLevel;
struct TComponent;

struct ComponentOrigin {
    double along = 0.0;  // added to the position along the scaffold
    double up = 0.0;     // added to the level's top
    bool across = true;  // whether the component's depth offset applies
};

// `below` is the column's level under `level` (null for the lowest).
ComponentOrigin PlaceComponentOrigin(const TComponent& component, const TColumn& column,
                                     const TLevel& level, const TLevel* below);
