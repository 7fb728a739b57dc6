/*
 * Turns a wall into its text block and rebuilds a wall from such a block. Writing goes once
 * through the wall's fields and then through its contours. Reading parses the head, creates the
 * wall and lets a WallReader fill it from the shared tokenizer: first the head items, then contour
 * steps until one finds no further contour. The placement is worked out last, from the normal,
 * before the wall is offered to the store. Both directions have to agree on the words and on what
 * stands behind "//", because the tokenizer skips that text.
 */
#include "app/doc/projectfile/wall_block.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/doc/messages.h"
#include "app/doc/projectfile/project_text.h"
#include "app/doc/projectfile/read_helpers.h"
#include "app/model/circular_wall.h"
#include "app/model/wall.h"

namespace {

constexpr int kMaxLevel = 126;

// The name a wall is not written with: it is the one every wall gets back
// when its block has no "Name" line.
std::string DefaultWallName(int number) {
    return GetTranslatedString(154, "S. #%d", number);
}

std::string F3(double v) {
    return RealText("%.3f", v);
}

std::string F6(double v) {
    return RealText("%f", v);
}

std::string G(float v) {
    return RealText("%g", static_cast<double>(v));
}

// Writes only overhangs that are not zero, each with its own leading comma, so the result can
// follow the last coordinate directly: db 0.5 and r 0.2 give ",db 0.500,r 0.200". ReadPoint starts
// all four at 0, which restores the ones left out.
std::string Overhangs(const RoofOutstanding& o) {
    std::string s;
    if (o.db != 0.0) s += ",db " + F3(o.db);
    if (o.dh != 0.0) s += ",dh " + F3(o.dh);
    if (o.l != 0.0) s += ",l " + F3(o.l);
    if (o.r != 0.0) s += ",r " + F3(o.r);
    return s;
}

std::string Triple(const t_Point& p, const char* separator) {
    return F3(p.x) + separator + F3(p.y) + separator + F3(p.z);
}

}  // namespace

void WriteWallProjectText(const c_Wall& wall, std::string& text, int level) {
    text.clear();
    if (wall.m_worldPoints.Empty() || wall.m_contours.Empty()) return;
    level = std::clamp(level, 0, kMaxLevel);
    const std::string S(static_cast<std::size_t>(2 * level), ' ');
    const std::string I = S + "  ";
    const std::string J = S + "    ";
    const std::string number = std::to_string(wall.m_number);
    const auto* circle = dynamic_cast<const c_CircWall*>(&wall);

    if (circle) {
        // Six numbers after "start" are read back as the move and the full rotation. The clause
        // also tells the reader that the points of this wall are facade points.
        text += S + "wall (" + number + ") circle start(" + F6(wall.m_move.x) + ", " +
                F6(wall.m_move.y) + ", " + F6(wall.m_move.z) + ", " + F6(wall.m_rotate.x) + ", " +
                F6(wall.m_rotate.y) + ", " + F6(wall.m_rotate.z) + ") {";
    } else {
        // The placement stands behind "//", so the reader finds no start clause and takes "v"
        // points as world coordinates. The next piece has to begin with a line break, or "Layer"
        // would become part of the comment.
        text += S + "wall (" + number + ") { // side rotate(" + Triple(wall.m_rotate, ", ") +
                "), move(" + Triple(wall.m_move, ", ") + ")";
    }
    text += "\n" + I + "Layer=" + std::to_string(wall.m_layer) + ";";
    text += "\n" + I + "Thickness=" + G(wall.m_thickness) + ";";
    text += "\n" + I + "DormerOffset=" + G(wall.m_dormerOffset) + ";\n";
    if (wall.m_scaffold == 0) text += I + "Scaffold off;\n";
    // From here on each optional item ends with a line break and the indent for its successor, so
    // the normal is indented correctly whichever items are left out.
    text += I;
    if (!circle) {
        // Leaving the name out loses nothing within one language, because ReadWallBlock sets the
        // same default before it reads the items.
        if (wall.m_name != DefaultWallName(wall.m_number)) {
            text += "Name=" + QuoteText(wall.m_name) + ";\n" + I;
        }
        if (!wall.m_textureFileName.empty()) {
            text += "TextureFileName=" + QuoteText(wall.m_textureFileName) + ";\n" + I;
        }
        if (!wall.m_textureVertices.empty()) {
            text += "TextureVerteces={";
            for (std::size_t i = 0; i < wall.m_textureVertices.size(); ++i) {
                text +=
                    I + " " + (i ? "," : "") + "\n(" + Triple(wall.m_textureVertices[i], ",") + ")";
            }
            text += "\n" + I + "};\n" + I;
        }
    }
    // The normal keeps its three decimals unless they would turn the wall's
    // plane: then it is written exactly.
    const t_Point& n = wall.m_normal;
    text += "normal(" + ExactRealText("%.3f", n.x) + "," + ExactRealText("%.3f", n.y) + "," +
            ExactRealText("%.3f", n.z) + ");";
    if (circle) {
        text += "\n" + I + "Center(" + F6(circle->m_centreX) + "," + F6(circle->m_centreY) +
                ");\n" + I + "Radius=" + F6(circle->m_radius) + ";\n" + I +
                "Angle=" + F6(circle->m_startAngle) + ";\n";
    }

    // Contours are walked by their bounded ranges: a record whose count does
    // not match the points can neither lead past the arrays nor swallow the
    // following contours, and a contour without points is left out.
    for (int k = 0; k < int(wall.ContourCount()); ++k) {
        int first = 0;
        int end = 0;
        if (!wall.ContourRange(k, first, end) || end <= first) continue;
        const ContourData& c = wall.m_contours[uint32_t(k)];
        text += "\n" + I + "contour {";
        if (c.tolerantOff) text += "\n" + J + "Tolerant off;";
        if (c.scaffoldOff) text += "\n" + J + "Scaffold off;";
        if (c.depth != 0.0) text += "\n" + J + "Depth " + F3(c.depth) + ";";
        for (int i = first; i < end; ++i) {
            const t_Point& world = wall.m_worldPoints[uint32_t(i)];
            const t_Point& facade = wall.m_facadePoints[uint32_t(i)];
            const RoofOutstanding& over = wall.m_roofOutstanding[uint32_t(i)];
            if (circle) {
                // Only the facade x and y and the overhangs are read back here. The world point is
                // a comment, ended by the line break that starts the next piece.
                text += "\n" + J + " side(" + F3(facade.x) + "," + F3(facade.y) + Overhangs(over) +
                        ");// v(" + Triple(world, ",") + ");";
            } else {
                // The reverse of the circular case: the world point carries the data and the
                // facade point is the comment.
                text += "\n" + J + "v(" + Triple(world, ",") + Overhangs(over) + "); // side(" +
                        Triple(facade, ",") + ");";
            }
        }
        text += "\n" + I + "};";
    }
    // The block ends inside a "//" comment, so whatever is put after it needs a line break first,
    // or the tokenizer would skip it.
    text += "\n" + S + "}; // wall (" + number + ")";
}

// ------------------------------------------------------------------ reading

namespace {

// Fills one wall from the tokenizer, holding both by reference, so both must outlive it.
// ReadHeadItems has to run before the contour steps: it stops at the first word it does not know,
// and that word is where the contours begin.
struct WallReader {
    c_Lexic& lex;
    c_Wall& wall;
    bool startRead;  // a start placement was read: points are facade points
    // Set by the first point that could not be appended, so that one overlong wall counts one such
    // error and not one per point.
    bool failedPoint = false;

    void ReadHeadItems();
    void ReadNormal();
    void ReadTextureVertices();
    bool ReadContourStep();
    void ReadEntry();
    void ReadPoint(const std::string& name);
    ContourData& LastContour();
};

// Gives the record that entries apply to. With no contour yet, an empty record is created, so a
// "Depth" or "Tolerant off" outside a "contour {" still has a place to go.
ContourData& WallReader::LastContour() {
    if (wall.m_contours.Empty()) wall.m_contours.Append(ContourData{});
    return wall.m_contours[wall.m_contours.Count() - 1];
}

// Runs with the tokenizer just past "normal". Without a '(' an error is counted and the old normal
// stays. The third component may be missing, as in "normal(0,1)", and then keeps the value a new
// t_Point starts with.
void WallReader::ReadNormal() {
    if (!lex.Expect(c_Token::SY_LPAREN)) {
        lex.Accept(c_Token::SY_SEMICOLON);
        return;
    }
    t_Point n;
    n.x = lex.ReadReal();
    lex.Expect(c_Token::SY_COMMA);
    n.y = lex.ReadReal();
    if (lex.Accept(c_Token::SY_COMMA)) n.z = lex.ReadReal();
    lex.Expect(c_Token::SY_RPAREN);
    lex.Expect(c_Token::SY_SEMICOLON);
    wall.m_normal = n;
}

// Appends to the list, so a second block in the same wall extends the first. The bounds are taken
// afterwards over the complete list.
void WallReader::ReadTextureVertices() {
    lex.Accept(c_Token::SY_EQUAL);
    if (!lex.Expect(c_Token::SY_LBRACE)) {
        lex.Expect(c_Token::SY_SEMICOLON);
        return;
    }
    // Entries are read only from a file without errors so far, and end at
    // the first faulty one.
    while (lex.ErrorCount() == 0 && lex.Accept(c_Token::SY_LPAREN)) {
        const double u = lex.ReadReal();
        lex.Expect(c_Token::SY_COMMA);
        const double v = lex.ReadReal();
        lex.Expect(c_Token::SY_COMMA);
        lex.ReadReal();  // the third value is not kept
        lex.Expect(c_Token::SY_RPAREN);
        // Checked before the append, so an entry with a faulty number or a missing bracket is not
        // kept.
        if (lex.ErrorCount() != 0) break;
        wall.m_textureVertices.push_back(t_Point(u, v, 0.0));
        lex.Accept(c_Token::SY_COMMA);
    }
    lex.Expect(c_Token::SY_RBRACE);
    lex.Expect(c_Token::SY_SEMICOLON);
    const auto& tv = wall.m_textureVertices;
    wall.m_textureMax.SetMaxOf(tv.data(), tv.size());
    wall.m_textureMin.SetMinOf(tv.data(), tv.size());
}

// Takes items in any order; a repeated single value overwrites the earlier one. It returns without
// consuming the token as soon as that is no known key, which leaves "contour" or a closing brace
// to ReadContourStep.
void WallReader::ReadHeadItems() {
    auto* circle = dynamic_cast<c_CircWall*>(&wall);
    for (;;) {
        if (lex.Token() != c_Token::SY_IDENT) return;
        // A copy is needed, because NextToken writes the following word into the same text value
        // while the key is still being compared further down.
        const std::string key = lex.TextValue();
        if (key == "normal") {
            lex.NextToken();
            ReadNormal();
        } else if (key == "Name" || key == "TextureFileName") {
            lex.NextToken();
            lex.Expect(c_Token::SY_EQUAL);
            if (lex.Token() == c_Token::SY_STRING) {
                const std::string value = lex.TextValue();
                lex.NextToken();
                if (key == "Name") {
                    wall.m_name = value;
                } else {
                    wall.m_textureFileName = value;
                    // The flag follows the file name, so an empty name switches the texture off.
                    wall.m_hasTexture = value.empty() ? 0 : 1;
                }
            } else {
                // Counts the error but leaves the wrong token in place; the wall keeps the name or
                // file name it had.
                lex.ExpectError(c_Token::SY_STRING);
            }
            lex.Expect(c_Token::SY_SEMICOLON);
        } else if (key == "TextureVerteces") {
            lex.NextToken();
            ReadTextureVertices();
        } else if (key == "Layer") {
            lex.NextToken();
            lex.Expect(c_Token::SY_EQUAL);
            wall.m_layer = lex.ReadInteger();
            lex.Expect(c_Token::SY_SEMICOLON);
        } else if (key == "Thickness" || key == "DormerOffset" || key == "Radius" ||
                   key == "Angle") {
            lex.NextToken();
            lex.Expect(c_Token::SY_EQUAL);
            // "Radius" and "Angle" are parsed for a straight wall too and then dropped, so the
            // tokenizer stays in step with the text.
            const double v = lex.ReadReal();
            lex.Expect(c_Token::SY_SEMICOLON);
            if (key == "Thickness") {
                wall.m_thickness = static_cast<float>(v);
            } else if (key == "DormerOffset") {
                wall.m_dormerOffset = static_cast<float>(v);
            } else if (circle && key == "Radius") {
                circle->m_radius = v;
            } else if (circle) {
                circle->m_startAngle = v;
            }
        } else if (key == "Scaffold") {
            // In the head this switches off the whole wall's scaffold; the same words after a
            // contour has opened reach ReadEntry and affect that contour. A word other than "off"
            // is skipped without effect.
            lex.NextToken();
            if (IsIdent(lex, "off")) {
                wall.m_scaffold = 0;
                lex.NextToken();
            } else if (lex.Token() == c_Token::SY_IDENT) {
                lex.NextToken();
            }
            lex.Expect(c_Token::SY_SEMICOLON);
        } else if (key == "Center") {
            lex.NextToken();
            lex.Expect(c_Token::SY_LPAREN);
            const double x = lex.ReadReal();
            lex.Expect(c_Token::SY_COMMA);
            const double y = lex.ReadReal();
            if (lex.Accept(c_Token::SY_COMMA)) lex.ReadReal();
            lex.Expect(c_Token::SY_RPAREN);
            lex.Expect(c_Token::SY_SEMICOLON);
            if (circle) {
                circle->m_centreX = x;
                circle->m_centreY = y;
            }
        } else {
            return;
        }
    }
}

// Reads the bracket for every entry name before looking at what the name means, so an unknown
// entry is passed over as a whole. "side" gives a facade point, "v" and "vertex" a world point
// unless a start clause was read, and "n" replaces the wall's normal instead of adding a point.
void WallReader::ReadPoint(const std::string& name) {
    lex.Expect(c_Token::SY_LPAREN);
    t_Point p;
    RoofOutstanding over{0.0, 0.0, 0.0, 0.0};
    p.x = lex.ReadReal();
    lex.Expect(c_Token::SY_COMMA);
    p.y = lex.ReadReal();
    if (lex.Accept(c_Token::SY_COMMA)) {
        // After the second comma comes either z or the first overhang. In "side(1.000,2.500,db
        // 0.300)" the word db shows that z is absent; in "v(1.000,2.000,3.000,l 0.200)" the 3.000
        // is z and the loop starts at l.
        if (lex.Token() != c_Token::SY_IDENT) {
            p.z = lex.ReadReal();
            lex.Accept(c_Token::SY_COMMA);
        }
        // Overhang pairs "db 0.5"; a pair of another name is read and dropped.
        while (lex.Token() == c_Token::SY_IDENT) {
            const std::string which = lex.TextValue();
            lex.NextToken();
            const double v = lex.ReadReal();
            if (which == "db") {
                over.db = v;
            } else if (which == "dh") {
                over.dh = v;
            } else if (which == "l") {
                over.l = v;
            } else if (which == "r") {
                over.r = v;
            }
            lex.Accept(c_Token::SY_COMMA);
        }
    }
    lex.Expect(c_Token::SY_RPAREN);

    int world = -1;
    if (name == "side") {
        world = 0;
    } else if (name == "v" || name == "vertex") {
        world = startRead ? 0 : 1;
    } else if (name == "n") {
        wall.m_normal = p;
        return;
    }
    if (world < 0) return;
    // The new point lands at the end of the last contour.
    int first = 0;
    int end = 0;
    // Taken before the append, end is the index the new point will get: a last contour covering
    // points 4 to 6 has end 7, and the overhangs are stored at 7 below.
    wall.ContourRange(int(wall.ContourCount()) - 1, first, end);
    if (!wall.AppendPoint(p, world, -1)) {
        // A contour holds at most 32767 points; a file that has more cannot
        // be held and is reported, not cut silently.
        if (!failedPoint) lex.Error(c_Lexic::ERR_DESCRIPTION);
        failedPoint = true;
        return;
    }
    wall.m_roofOutstanding[uint32_t(end)] = over;
}

// Handles one named entry. The name is consumed first, so each call moves on by at least one token
// and the loop in ReadContourStep cannot stall on a faulty entry.
void WallReader::ReadEntry() {
    const std::string name = lex.TextValue();
    lex.NextToken();
    if (name == "Tolerant" || name == "Scaffold") {
        if (IsIdent(lex, "off")) {
            lex.NextToken();
            ContourData& c = LastContour();
            (name == "Tolerant" ? c.tolerantOff : c.scaffoldOff) = 1;
        }
    } else if (name == "Depth") {
        lex.Accept(c_Token::SY_EQUAL);
        const double d = lex.ReadReal();
        LastContour().depth = d;
    } else {
        ReadPoint(name);
    }
    // Either separator may follow, and neither is required, so a missing one counts no error.
    if (!lex.Accept(c_Token::SY_SEMICOLON)) lex.Accept(c_Token::SY_COMMA);
}

// One round of the contour step; true when a contour was opened and closed,
// so that another contour (or the wall's end) follows.
bool WallReader::ReadContourStep() {
    bool opened = false;
    if (IsIdent(lex, "contour")) {
        lex.NextToken();
        if (lex.Expect(c_Token::SY_LBRACE)) {
            wall.m_contours.Append(ContourData{});
            opened = true;
        }
    }
    while (lex.Token() == c_Token::SY_IDENT) ReadEntry();
    // The wall's own "};" is consumed here as well: no contour was opened and no entry read, so
    // the result is false and the caller's loop ends. A contour's "};" gives true and leads to
    // another round.
    const bool brace = lex.Expect(c_Token::SY_RBRACE);
    const bool semicolon = lex.Expect(c_Token::SY_SEMICOLON);
    // Without its closing "};" a contour would be opened again and again at
    // the same token: the wall ends there.
    return opened && brace && semicolon;
}

// The start clause and the normal describe one placement.  Derived again
// from the normal it comes out a few millionths away (angles are converted
// with the single-precision pi, and the start values have six decimals);
// taking that as the wall's placement would move it a little with every
// save and load.  So a derived placement that agrees with the start clause
// keeps the start clause's values; one that does not (an older file whose
// four-number start means something else) stands.
void KeepStartPlacement(c_Wall& wall, const t_Point& move, const t_Point& rotate) {
    constexpr double kMoveTolerance = 1e-3;    // metres
    constexpr double kRotateTolerance = 1e-3;  // degrees
    // Compares each coordinate on its own. A start angle of 90 and a derived 90.000004 differ by
    // 0.000004, within 0.001, so 90 is kept; a single coordinate further off lets the whole
    // derived placement stand.
    auto near = [](const t_Point& a, const t_Point& b, double tol) {
        return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
               std::fabs(a.z - b.z) <= tol;
    };
    if (near(wall.m_move, move, kMoveTolerance) && near(wall.m_rotate, rotate, kRotateTolerance)) {
        wall.m_move = move;
        wall.m_rotate = rotate;
    }
}

}  // namespace

// Parses the head up to '{' before creating the wall, because "circle" decides its class. A
// missing '{' ends the call with an error counted and no wall stored. Until the store takes it,
// the wall belongs to this function and is deleted on every return.
void ReadWallBlock(c_Lexic& lex, CVELMDoc* doc, WallStore* store, bool presettings,
                   std::vector<int>* dropped) {
    lex.NextToken();  // past "wall"
    int number = 1;
    if (lex.Accept(c_Token::SY_LPAREN)) {
        // Anything but an integer gives number 0, and the Expect below counts the error. A minus
        // sign is a token of its own, so "(-1)" ends up here too.
        number = lex.Token() == c_Token::SY_INTEGER ? lex.IntValue() : 0;
        lex.Expect(c_Token::SY_INTEGER);
        lex.Expect(c_Token::SY_RPAREN);
    } else {
        // A block without "(n)" takes the first free number, or 1 when there is no store.
        number = store ? store->FirstFreeNumber() : 1;
    }
    bool circular = false;
    if (IsIdent(lex, "circle")) {
        lex.NextToken();
        circular = true;
    }
    bool startSeen = false;
    bool startRead = false;
    t_Point move;
    t_Point rotate;
    if (IsIdent(lex, "start")) {
        lex.NextToken();
        startSeen = true;
        if (lex.Expect(c_Token::SY_LPAREN)) {
            double v[4];
            for (int i = 0; i < 4; ++i) {
                if (i > 0) lex.Expect(c_Token::SY_COMMA);
                v[i] = lex.ReadReal();
            }
            move = t_Point(v[0], v[1], v[2]);
            if (lex.Accept(c_Token::SY_COMMA)) {
                const double e = lex.ReadReal();
                lex.Expect(c_Token::SY_COMMA);
                const double f = lex.ReadReal();
                rotate = t_Point(v[3], e, f);
            } else {
                // With only four numbers the fourth is the third rotation angle, and the first two
                // are fixed at 90 and 0: start(1,2,0,45) gives move (1,2,0) and rotation
                // (90,0,45).
                rotate = t_Point(90.0, 0.0, v[3]);
            }
            lex.Expect(c_Token::SY_RPAREN);
            startRead = true;
        }
    }
    if (!lex.Expect(c_Token::SY_LBRACE)) return;

    std::unique_ptr<c_Wall> wall;
    if (circular) {
        wall = std::make_unique<c_CircWall>(number, doc);
    } else {
        wall = std::make_unique<c_FlatWall>(number, doc);
    }
    wall->m_name = DefaultWallName(number);
    if (startRead) {
        // The placement is set before any point is read, because the points of such a wall are
        // given in facade coordinates.
        wall->m_move = move;
        wall->m_rotate = rotate;
        wall->CalcPlacementFromAngles();
    }
    WallReader reader{lex, *wall, startRead};
    reader.ReadHeadItems();
    while (reader.ReadContourStep()) {
    }

    // The block had to be read to its end all the same, so that the tokenizer stands behind it for
    // the caller.
    if (presettings) return;
    // A normal shorter than 0.1 counts as missing and is derived from the points, so this has to
    // wait until they are read and has to come before the placement is taken from the normal.
    if (wall->m_normal.Length() < 0.1) wall->NormalFromFirstPoints(startSeen);
    wall->CalcPlacementFromNormal();
    // Has to follow the derivation, since it compares the derived placement with the start clause
    // and may put the latter back.
    if (startRead) KeepStartPlacement(*wall, move, rotate);
    if (!store) return;
    // The range is tested first, so Store is not called with a number outside it. On success the
    // wall has moved into the store and must not be used here any more.
    const bool stored = number >= 0 && number <= 10000 && store->Store(wall);
    if (!stored && dropped) dropped->push_back(number);
}
