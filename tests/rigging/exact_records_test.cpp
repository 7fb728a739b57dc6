// Exact results of rigging runs on small facades, against figures worked out
// by hand from the layout and placement rules: the bays the planner chooses
// at openings, the frames on every post, the records of a split field, the
// lowest level of a bay above a rising ground, the top level under a roof
// that stands out, the top end nodes and the alternating diagonal direction.
// Runs through kernel objects on the shipped catalogue with the extensions
// of the shipped presettings.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "rigging/kernel.h"
#include "rigging/layout/layout_state.h"
#include "tests/rigging/driver/building.h"
#include "tests/rigging/driver/catalogue_db.h"
#include "tests/rigging/driver/session.h"

namespace {

namespace fs = std::filesystem;
using rigtest::CallbackEvent;
using rigtest::Fixture;

int32_t Mm(float metres) {
    return static_cast<int32_t>(std::lround(static_cast<double>(metres) * 1000.0));
}

// A plain face 6 m high on level ground (manufacturer 1), free at both
// ends, 10 m long unless said; `wall` is the wall block after its header
// line.
std::string Facade(const std::string& wall, int system = 2, int circleMode = 2250,
                   int length = 10000) {
    return rigtest::WithPresettingExtensions(
        "placeholder layer=-1\n"
        "defaults manufact=1 system=" +
        std::to_string(system) +
        " wall_distance=300 eaves=0 angle_mode=4500 circle_mode=" + std::to_string(circleMode) +
        "\n"
        "lf A H height=2000 width=732\n"
        "lf Z H height=2000 width=732 wkind=S\n"
        "lf G H height=2000 width=732 wkind=S\n"
        "lengths S 3072:1 2572:2 2072:2 1572:2\n"
        "lengths E 3072:1 2572:1\n"
        "lengths A 3072:1 2572:1 2072:1 1572:0 1088:0 732:0\n"
        "lengths U 6144:2 5000:2\n"
        "wall 1 layer=0 begin=0,0 end=" +
        std::to_string(length) + ",0\n" + wall);
}

std::string PlainWall(const std::string& extra = "") {
    return "upper 0,6000 10000,6000\nlower 10000,0 0,0\n" + extra;
}

// The house of the kernel tests (a window in stripe 1, an ignored vent in
// stripe 3) with the shipped extensions.
std::string House() {
    return rigtest::WithPresettingExtensions(
        platform::ReadFile(rigtest::FixturePath("four_wall_house.txt")).value());
}

// What one run reported for one stripe.
struct Placed {
    std::vector<TFieldRec> bays;  // bay records, in column order
    std::map<int32_t, std::map<int32_t, std::vector<TCompRec>>> comps;  // [column][level]

    // The levels at which column `column` carries a component of `kind`.
    std::set<int32_t> Levels(int32_t column, char kind) const {
        std::set<int32_t> levels;
        const auto c = comps.find(column);
        if (c == comps.end()) return levels;
        for (const auto& [level, list] : c->second)
            for (const TCompRec& r : list)
                if (r.ExtKind == kind) levels.insert(level);
        return levels;
    }
    std::vector<int32_t> Types(int32_t column, int32_t level, char kind) const {
        std::vector<int32_t> types;
        const auto c = comps.find(column);
        if (c == comps.end() || !c->second.contains(level)) return types;
        for (const TCompRec& r : c->second.at(level))
            if (r.ExtKind == kind) types.push_back(r.FExtTyp);
        return types;
    }
    int32_t PostLines() const { return static_cast<int32_t>(bays.size()) + 1; }
};

class ExactRun : public ::testing::Test {
protected:
    // Rigs the fixture text (mode 0: all stripes, n: stripe n alone on its
    // prescribed bays) on the given catalogue folder (the shipped one when
    // empty).
    void Rig(const std::string& text, int32_t mode = 0, const std::string& catalogue = "") {
        session_ = std::make_unique<rigtest::KernelSession>(Fixture::Parse(text));
        rigtest::TestHost& host = session_->host;
        host.RegisterCallbacks();
        host.SetCatalogue(catalogue.empty() ? std::string(SHIPPED_CATALOGUE_DIR) : catalogue);
        host.SendWalls();
        host.Rig(mode);
        ASSERT_TRUE(session_->Messages().empty()) << session_->Messages().front();
    }

    Placed Report(int32_t stripe) const {
        Placed p;
        std::map<int32_t, TFieldRec> bays;
        for (const CallbackEvent& e : session_->host.Events()) {
            if (e.kind == CallbackEvent::Kind::PutField && e.field.StripeNo == stripe) {
                const TFieldRec& f = e.field;
                if (f.DepthNo == 0 && f.LevelNo == -1 && f.ColumnNo % 2 == 1)
                    bays[int32_t{f.ColumnNo}] = f;
            } else if (e.kind == CallbackEvent::Kind::PutComp && e.comp.StripeNo == stripe) {
                p.comps[int32_t{e.comp.ColumnNo}][int32_t{e.comp.LevelNo}].push_back(e.comp);
            }
        }
        for (const auto& [column, rec] : bays) p.bays.push_back(rec);
        return p;
    }

    // The chosen layout of a stripe: its bays with their lengths.
    std::vector<bravik::PlannedBay> Layout(int32_t stripe) {
        bravik::Kernel& k = session_->kernel;
        for (const auto& [index, record] : k.Run().Layout.Stripes) {
            if (record.Stripe_No != stripe) continue;
            return bravik::ChosenBays(*k.Model().StripeList[static_cast<size_t>(index)], record);
        }
        return {};
    }

    // "start -144: S 2.072@1928 ...": kind, length in metres, far joint.
    static std::string Text(const std::vector<bravik::PlannedBay>& bays) {
        if (bays.empty()) return "no bays";
        std::string text = "start " + std::to_string(bays.front().Pos) + ":";
        char bay[64];
        for (size_t i = 1; i < bays.size(); ++i) {
            std::snprintf(bay, sizeof bay, " %c %d.%03d@%d", bays[i].Art, bays[i].Length / 1000,
                          bays[i].Length % 1000, bays[i].Pos);
            text += bay;
        }
        return text;
    }

    int32_t SysWidth() const { return session_->kernel.Model().SysWidthKey; }

    std::unique_ptr<rigtest::KernelSession> session_;
};

// A closing end bay at a stripe end that gives way to its neighbour is a
// 1 mm mark, not a span of its length.
bool EndMark(const std::vector<bravik::PlannedBay>& bays, size_t i) {
    return bays[i].Art == 'A' && bays[i].Pos - bays[i - 1].Pos == 1 &&
           (i == 1 || i + 1 == bays.size());
}

TEST_F(ExactRun, EveryJointIsTheJointBeforePlusItsBayAndEveryOpeningEdgeGetsOne) {
    // With a system width of 200 an opening from l to r wants a joint within
    // l - 400 .. l and one within r .. r + 400.  An opening narrower than the
    // shortest standard bay less those margins (up to 0.7 m here) is spanned
    // by one end bay from the joint before it: the end-bay length that puts
    // the next joint nearest r + 100 (0.732 from 3900 for 0.4 and 0.6 m,
    // 1.088 from 3768 for 0.7 m); wider ones take a standard bay.
    struct Case {
        const char* name;
        std::string fixture;
        int32_t stripe;
        const char* layout;
        int32_t left, right;  // the opening
    };
    const auto window = [](int32_t left, int32_t right, int32_t bottom, int32_t top) {
        return Facade(PlainWall("rect " + std::to_string(left) + "," + std::to_string(top) + "," +
                                std::to_string(right) + "," + std::to_string(bottom) + "\n"));
    };
    const std::string aroundNarrow =
        "start -144: S 2.072@1928 S 2.072@4000 A 0.732@4732 S 2.072@6804 S 1.572@8376 "
        "S 1.572@9948";
    const Case cases[] = {
        {"0.4 m", window(4000, 4400, 1000, 2250), 1, aroundNarrow.c_str(), 4000, 4400},
        {"0.6 m", window(4000, 4600, 1000, 2250), 1, aroundNarrow.c_str(), 4000, 4600},
        {"0.7 m", window(4000, 4700, 1000, 2250), 1,
         "start -376: S 2.072@1696 S 2.072@3768 A 1.088@4856 S 2.572@7428 S 2.572@10000", 4000,
         4700},
        {"0.9 m", window(4000, 4900, 1000, 2250), 1,
         "start 84: S 2.072@2156 S 1.572@3728 S 1.572@5300 S 3.072@8372 S 1.572@9944", 4000, 4900},
        {"1.2 m", window(4000, 5200, 1000, 2250), 1,
         "start 100: S 2.072@2172 S 1.572@3744 S 1.572@5316 S 3.072@8388 S 1.572@9960", 4000, 5200},
        {"upper 0.6 m", window(4000, 4600, 3500, 4500), 1, aroundNarrow.c_str(), 4000, 4600},
        {"house window", House(), 1,
         "start -944: S 1.572@628 S 1.572@2200 E 3.072@5272 S 1.572@6844 E 2.572@9416 "
         "S 1.572@10988",
         1000, 2200},
        {"house vent", House(), 3,
         "start -291: A 0.732@-290 S 2.572@2282 S 1.572@3854 A 0.732@4586 S 3.072@7658 "
         "S 2.572@10230 A 0.732@10231",
         4000, 4400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig(c.fixture);
        const std::vector<bravik::PlannedBay> bays = Layout(c.stripe);
        EXPECT_EQ(Text(bays), c.layout);
        const int32_t margin = 2 * SysWidth();
        bool leftEdge = false;
        bool rightEdge = false;
        size_t spans = 0;
        for (size_t i = 1; i < bays.size(); ++i) {
            const int32_t joint = bays[i].Pos;
            EXPECT_FALSE(joint > c.left && joint < c.right) << joint << " inside the opening";
            leftEdge = leftEdge || (joint >= c.left - margin && joint <= c.left);
            rightEdge = rightEdge || (joint >= c.right && joint <= c.right + margin);
            if (EndMark(bays, i)) continue;
            ++spans;
            EXPECT_EQ(joint - bays[i - 1].Pos, bays[i].Length) << "bay " << i;
        }
        EXPECT_TRUE(leftEdge);
        EXPECT_TRUE(rightEdge);
        // The reported bays: one per span, each as long as its posts stand
        // apart, and one post line more than bays.
        const Placed placed = Report(c.stripe);
        ASSERT_EQ(placed.bays.size(), spans);
        for (const TFieldRec& bay : placed.bays) EXPECT_EQ(Mm(bay.X_Pos), Mm(bay.Length));
    }

    // The tests' catalogue has no end bay shorter than 1572: none takes the
    // joint from 3900 into 4600 .. 5000, and the bays follow on from the
    // last joint (a standard bay spans the window).
    Rig(cases[1].fixture, 0, rigtest::TestCatalogue().string());
    EXPECT_EQ(Text(Layout(1)), "start -288: S 2.072@1784 S 2.072@3856 S 3.072@6928 S 3.072@10000");
}

// A window (1.0 to 2.25 m high) or a door (up to 2.1 m) from left to right.
struct Opening {
    int32_t left = 0, right = 0;
    bool door = false;
};

// A plain face `length` long with the given openings.
std::string FacadeWithOpenings(int32_t length, const std::vector<Opening>& openings) {
    const std::string l = std::to_string(length);
    std::string wall = "upper 0,6000 " + l + ",6000\nlower " + l + ",0 0,0\n";
    for (const Opening& o : openings) {
        wall += "rect " + std::to_string(o.left) + "," + (o.door ? "2100" : "2250") + "," +
                std::to_string(o.right) + "," + (o.door ? "0" : "1000") + "\n";
    }
    return Facade(wall, 2, 2250, length);
}

// What is wrong with a face's layout, "" when nothing: every joint must be
// the joint before it plus its bay, where an end bay (A) that closes a piece
// covers the piece's rest (it spans from 1 mm up to its length), no joint
// may stand inside an opening, and the posts at both ends must stand within
// half a system width (100) of the wall's ends or beyond them.  `rests`
// counts the end bays inside the stripe that span less than their length.
std::string LayoutFault(const std::vector<bravik::PlannedBay>& bays, int32_t length,
                        const std::vector<Opening>& openings, int* rests = nullptr) {
    if (bays.size() < 2) return "no bays";
    for (size_t i = 1; i < bays.size(); ++i) {
        const int32_t joint = bays[i].Pos;
        for (const Opening& o : openings) {
            if (joint > o.left && joint < o.right) {
                return "joint " + std::to_string(joint) + " inside the opening from " +
                       std::to_string(o.left);
            }
        }
        const int32_t span = joint - bays[i - 1].Pos;
        if (bays[i].Art == 'A' ? span <= 0 || span > bays[i].Length : span != bays[i].Length) {
            return "bay " + std::to_string(i) + " spans " + std::to_string(span);
        }
        const bool inside = i > 1 && i + 1 < bays.size();
        if (rests != nullptr && inside && span < bays[i].Length) ++*rests;
    }
    if (bays.front().Pos > 100) return "the first post stands inside the wall";
    if (bays.back().Pos < length - 100) return "the last post stands inside the wall";
    return "";
}

// Whether any sequence of the face's standard and end-bay lengths covers
// the wall (its first post from 1572 before its begin to 100 after it, its
// last from 100 before its end on) without a post inside an opening: a
// walk over every millimetre.
bool SoundLayoutExists(int32_t length, const std::vector<Opening>& openings) {
    const int32_t lengths[] = {3072, 2572, 2072, 1572, 1088, 732};
    const int32_t before = 1572, beyond = 3072;
    const auto inside = [&](int32_t x) {
        for (const Opening& o : openings)
            if (x > o.left && x < o.right) return true;
        return false;
    };
    std::vector<bool> reached(static_cast<size_t>(before + length + beyond + 1), false);
    for (int32_t x = -before; x <= length + beyond; ++x) {
        const size_t at = static_cast<size_t>(x + before);
        if (x <= 100) reached[at] = true;
        if (!reached[at] || inside(x)) continue;
        if (x >= length - 100) return true;
        for (const int32_t l : lengths)
            if (x + l <= length + beyond) reached[static_cast<size_t>(x + l + before)] = true;
    }
    return false;
}

TEST_F(ExactRun, ANarrowOpeningBeforeADoorOrWindowLeavesNoJointInAnyOpening) {
    // From the opening edge of an opening narrower than about 0.77 m no
    // standard bay reaches its closing edge: an end bay crosses it to its
    // closing edge's zone and the bays after it keep to the edges of the
    // openings that follow.  The 7.7 m face was once laid on from the last
    // joint with a post line in the middle of its second door.
    struct Case {
        const char* name;
        int32_t length;
        std::vector<Opening> openings;
        const char* layout;  // "" where only the rules are checked
    };
    const Case cases[] = {
        {"door 0.7 m, door 1.2 m",
         7700,
         {{1400, 2100, true}, {5000, 6200, true}},
         "start -204: S 1.572@1368 A 0.732@2100 S 2.072@4172 S 2.072@6244 S 1.572@7816"},
        {"window 0.5 m, window 1.2 m", 9000, {{1500, 2000, false}, {4000, 5200, false}}, ""},
        {"door 0.6 m, window 0.45 m, door 0.9 m",
         12000,
         {{1000, 1600, true}, {3500, 3950, false}, {7000, 7900, true}},
         ""},
        {"window 0.4 m, door 2.0 m", 8500, {{2000, 2400, false}, {3000, 5000, true}}, ""},
        // A pier of 0.33 m between two doors: the joint before it was once
        // left 6 mm short of its zone, and the shift chosen at the end kept
        // it in the first door; the sequence found was dropped and the
        // piece beyond the window put a post line in the second door.
        {"window 0.7 m, door 1.26 m, door 1.71 m",
         9670,
         {{2540, 3240, false}, {5830, 7090, true}, {7420, 9130, true}},
         "start -32: S 2.572@2540 S 3.072@5612 S 1.572@7184 S 2.072@9256 A 0.732@9670"},
        // One narrow opening close to the start of a short wall: the bay
        // across it starts at the wall's first post.  The post once stood
        // 1 mm before that bay's end, up to 1.2 m inside the wall.
        {"window 0.7 m near the start of a 3.72 m wall",
         3720,
         {{320, 1020, false}},
         "start 60: A 1.088@1148 S 2.572@3720"},
        {"door 0.57 m near the start of a 3.06 m wall",
         3060,
         {{300, 870, true}},
         "start -100: A 1.088@988 S 2.072@3060"},
        {"door 0.77 m, 1.54 m wall",
         1540,
         {{350, 1120, true}},
         "start 100: A 1.088@1188 A 0.732@1540"},
        {"window 0.45 m, 2.99 m wall",
         2990,
         {{310, 760, false}},
         "start 100: A 0.732@832 S 2.072@2904"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig(FacadeWithOpenings(c.length, c.openings));
        const std::vector<bravik::PlannedBay> bays = Layout(1);
        int rests = 0;
        EXPECT_EQ(LayoutFault(bays, c.length, c.openings, &rests), "") << Text(bays);
        EXPECT_EQ(rests, 0) << Text(bays);
        if (*c.layout != 0) {
            EXPECT_EQ(Text(bays), c.layout);
        }
    }
}

TEST_F(ExactRun, GeneratedFacadesWithOpeningsLeaveNoJointInAnyOpening) {
    // Plain faces with one to three windows or doors 0.4 to 2 m wide, at
    // least 0.3 m apart and from the wall's ends (10 mm steps), from a fixed
    // seed.  A face on which no sequence of bays keeps its posts out of the
    // openings is counted and keeps the kernel's layout; these 3000 faces
    // have none such.  Among them are a face with a pier of 0.33 m between
    // two doors and thirteen short walls with a narrow opening close to
    // their start, all once laid with a fault.
    std::mt19937 random(39107);
    const auto draw = [&](int32_t from, int32_t to) {  // 10 mm steps, both ends included
        const auto steps = static_cast<uint32_t>((to - from) / 10 + 1);
        return from + static_cast<int32_t>(random() % steps) * 10;
    };
    constexpr int kFaces = 3000;
    int withoutSoundLayout = 0;
    int withRest = 0;
    std::string example;
    for (int face = 0; face < kFaces; ++face) {
        std::vector<Opening> openings;
        int32_t x = draw(300, 3000);
        const int32_t count = 1 + static_cast<int32_t>(random() % 3);
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0) x += draw(300, 4000);
            const int32_t width = draw(400, 2000);
            openings.push_back({x, x + width, random() % 2 == 0});
            x += width;
        }
        const int32_t length = x + draw(300, 3000);
        std::string text = std::to_string(length) + " mm:";
        for (const Opening& o : openings) {
            text += std::string(o.door ? " door " : " window ") + std::to_string(o.left) + "-" +
                    std::to_string(o.right);
        }
        SCOPED_TRACE(text);
        Rig(FacadeWithOpenings(length, openings));
        const std::vector<bravik::PlannedBay> bays = Layout(1);
        int rests = 0;
        const std::string fault = LayoutFault(bays, length, openings, &rests);
        if (rests > 0) ++withRest;
        if (!fault.empty() && !SoundLayoutExists(length, openings)) {
            ++withoutSoundLayout;
            if (example.empty()) example = text + ": " + Text(bays);
            continue;
        }
        EXPECT_EQ(fault, "") << Text(bays);
    }
    std::cout << kFaces << " faces, " << withoutSoundLayout << " without a sound layout"
              << (example.empty() ? "" : ", e.g. " + example) << "; " << withRest
              << " with an end bay inside the stripe that covers a rest\n";
    EXPECT_EQ(withoutSoundLayout, 0);
}

TEST_F(ExactRun, EveryPostCarriesItsFramesOnEveryLevelBesideAnOpening) {
    // A door-high opening from 4 m to 5.2 m: the bay from 3744 to 5316
    // spans it.  Levels 3 (ground part) to 5 (top) on every post line,
    // also on the post right of that bay; the top frames of the two free
    // ends are the top end node's article (521), the others the frame (516).
    Rig(Facade(PlainWall("rect 4000,4500,5200,1000\n")));
    const Placed p = Report(1);
    ASSERT_EQ(p.PostLines(), 6);
    for (int32_t column = 0; column <= 10; column += 2) {
        SCOPED_TRACE(column);
        EXPECT_EQ(p.Levels(column, 'R'), (std::set<int32_t>{3, 4, 5}));
        const int32_t top = column == 0 || column == 10 ? 521 : 516;
        EXPECT_EQ(p.Types(column, 5, 'R'), (std::vector<int32_t>{top}));
    }
    // The short post beside the opening stands on post lines 4 and 6, level 4.
    EXPECT_EQ(p.Levels(4, 'S'), std::set<int32_t>{4});
    EXPECT_EQ(p.Levels(6, 'S'), std::set<int32_t>{4});

    // The house's window: every post that carries a short post at a level
    // carries a frame there too (post line 4 at level 4 beside the window).
    Rig(House());
    const Placed house = Report(1);
    for (int32_t column = 0; column < 2 * house.PostLines() - 1; column += 2) {
        const std::set<int32_t> frames = house.Levels(column, 'R');
        for (const int32_t level : house.Levels(column, 'S'))
            EXPECT_TRUE(frames.contains(level)) << "post line " << column << " level " << level;
    }
    EXPECT_TRUE(house.Levels(4, 'R').contains(4));

    // A split field (6144: two bays of 3072) spanning an opening from 1 m
    // to 5 m and up to 4.5 m: the post between its sub-bays stands in front
    // of the opening and carries the top frame alone; the post that closes
    // the field carries all its frames.
    Rig(Facade("upper 0,6000 9216,6000\nlower 9216,0 0,0\nrect 1000,4500,5000,1000\n", 2, 2250,
               9216) +
            "stripe 1\nfields _,0,0 U,6144,6144 S,3072,9216\n",
        1);
    const Placed split = Report(1);
    ASSERT_EQ(split.PostLines(), 4);
    EXPECT_EQ(split.Levels(2, 'R'), std::set<int32_t>{5});
    for (const int32_t column : {0, 4, 6})
        EXPECT_EQ(split.Levels(column, 'R'), (std::set<int32_t>{3, 4, 5})) << column;
}

TEST_F(ExactRun, ASplitFieldReportsItsSubBays) {
    // Prescribed: U 6144 (two standard bays of 3072) and U 5000, which no
    // two standard bays make: one of 3072 and the rest of 1928 as the end
    // bay that covers it (2072, the shortest end bay not below the rest),
    // its posts 1928 apart.
    Rig(Facade("upper 0,6000 11144,6000\nlower 11144,0 0,0\n", 2, 2250, 11144) +
            "stripe 1\nfields _,0,0 U,6144,6144 U,5000,11144\n",
        1);
    const Placed p = Report(1);
    struct Bay {
        char kind;
        int32_t length, span;
    };
    const std::vector<Bay> expected = {
        {'S', 3072, 3072}, {'S', 3072, 3072}, {'S', 3072, 3072}, {'A', 2072, 1928}};
    ASSERT_EQ(p.bays.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.bays[i].L_Kind, expected[i].kind);
        EXPECT_EQ(Mm(p.bays[i].Length), expected[i].length);
        EXPECT_EQ(Mm(p.bays[i].X_Pos), expected[i].span);
    }
}

// The levels at which each bay of stripe 1 carries a deck, by bay column.
std::map<int32_t, std::set<int32_t>> DeckLevels(const Placed& p) {
    std::map<int32_t, std::set<int32_t>> decks;
    for (int32_t column = 1; column < 2 * p.PostLines() - 1; column += 2)
        decks[column] = p.Levels(column, 'B');
    return decks;
}

TEST_F(ExactRun, TheGroundAndTheRoofSetTheLowestAndTheHighestLevelOfABay) {
    // Wall top 6000, base height 300, level height 2000: the lowest level
    // number is 3 and levels are reported 2 higher; the posts stand on level
    // 1 and the top deck is level 3, so every bay has decks on reported
    // levels 3 to 5.
    Rig(Facade(PlainWall()));
    const std::set<int32_t> full{3, 4, 5};
    for (const auto& [column, levels] : DeckLevels(Report(1))) EXPECT_EQ(levels, full) << column;

    // Ground rising to 2.5 m at x = 4500, between the posts at 3712 and
    // 5284 that both stand at 0: that bay starts at level 3 - (5700 - 2500)
    // div 2000 = 2, one above its posts.
    Rig(Facade("upper 0,6000 10000,6000\nlower 10000,0 4600,0 4500,2500 4400,0 0,0\n"));
    for (const auto& [column, levels] : DeckLevels(Report(1)))
        EXPECT_EQ(levels, column == 5 ? (std::set<int32_t>{4, 5}) : full) << column;

    // A roof standing out 500, beyond the wall distance of 300: the eaves
    // gradient becomes -100, the upper limit 6000 - 100 lies in level 3, and
    // the top level is one less.
    Rig(Facade("upper 0,6000,0,0,500 10000,6000,0,0,500\nlower 10000,0 0,0\n"));
    for (const auto& [column, levels] : DeckLevels(Report(1)))
        EXPECT_EQ(levels, (std::set<int32_t>{3, 4})) << column;
}

// The level records a column keeps (the later of two records with the same
// keys wins, as in the program's grid), by column and level.
std::map<int32_t, std::map<int32_t, TFieldRec>> KeptLevels(
    const std::vector<CallbackEvent>& events, int32_t stripe) {
    std::map<int32_t, std::map<int32_t, TFieldRec>> kept;
    for (const CallbackEvent& e : events) {
        // The record is packed: its keys are copied out before use.
        const TFieldRec f = e.field;
        const int32_t column = f.ColumnNo, level = f.LevelNo;
        if (e.kind == CallbackEvent::Kind::PutField && f.StripeNo == stripe && f.DepthNo == 0 &&
            column >= 0 && level >= 0)
            kept[column][level] = f;
    }
    return kept;
}

TEST_F(ExactRun, EveryColumnMarksItsFirstFrameLevelAsTheGroundLevel) {
    // The sample house's south face: eaves 1300 below the wall top of 6000,
    // so the top deck lies at 4700; base height 300, level height 2000:
    // 4700 - 300 = 2 x 2000 + 400.  The posts stand on 400 of adjusting
    // height (no adjusting frame is that low) over the 300 of the base, the
    // first frames rise from 700 to 2700 on reported level 3 with the base
    // node 'M' and the first decks, and level 2 below them is the adjusting
    // level on the post lines and the base level in the bays.  Every column
    // marks level 3 as its ground level 'G', whether the ground level's
    // height equals the standard height (the house) or not (a 1000 ground
    // level over 1400 of adjusting height, its floor at 1700).
    struct Case {
        int32_t groundHeight;
        int32_t yAbs, floor;  // mm: the stripe's base and the first frame's foot
    } const cases[] = {{2000, -1300, 700}, {1000, -300, 1700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groundHeight);
        std::string text = Facade(PlainWall());
        text.replace(text.find("eaves=0"), 7, "eaves=1300");
        text.replace(text.find("lf G H height=2000"), 18,
                     "lf G H height=" + std::to_string(c.groundHeight));
        Rig(text);
        int32_t yAbs = 0;
        for (const CallbackEvent& e : session_->host.Events())
            if (e.kind == CallbackEvent::Kind::PutField && e.field.StripeNo == 1 &&
                e.field.DepthNo == 1)
                yAbs = Mm(e.field.Y_Pos);
        EXPECT_EQ(yAbs, c.yAbs);
        const Placed p = Report(1);
        const auto kept = KeptLevels(session_->host.Events(), 1);
        ASSERT_EQ(kept.size(), static_cast<size_t>(2 * p.PostLines() - 1));
        for (const auto& [column, levels] : kept) {
            SCOPED_TRACE(column);
            if (column % 2 == 0) {
                EXPECT_EQ(p.Levels(column, 'M'), (std::set<int32_t>{3}));
            } else {
                EXPECT_TRUE(p.Levels(column, 'B').contains(3));
            }
            int32_t floor = yAbs;
            for (const auto& [level, f] : levels) {
                if (level == 3) {
                    EXPECT_EQ(floor, c.floor);
                    EXPECT_EQ(f.Level_Kind, 'G');
                    EXPECT_EQ(Mm(f.Height), c.groundHeight);
                } else if (level < 3) {
                    // Below the first frames: the adjusting level and its
                    // fillers, or the bays' base level, never a ground level.
                    EXPECT_TRUE(f.H_Kind == 'A' || f.Level_Kind == 'X') << level;
                }
                floor += Mm(f.Y_Pos);
            }
        }
    }
}

TEST_F(ExactRun, TheDiagonalDirectionAlternatesFromBayToBay) {
    // An odd system (3, otherwise the shipped system 2) gets a diagonal
    // direction from its circle mode: 1 below 2250, -1 above, none at 2250.
    // A deck laid in direction -1 takes its type + 40.
    const fs::path folder = fs::absolute("odd-system-catalogue");
    fs::create_directories(folder);
    fs::copy_file(fs::path(SHIPPED_CATALOGUE_DIR) / "catalogue.db", folder / "catalogue.db",
                  fs::copy_options::overwrite_existing);
    std::string sql;
    for (const char* table : {"SCAFF_DE", "SCAFF_EN", "Measur", "EXT_DE", "EXT_EN", "Construc"}) {
        const std::string t = table;
        sql += "CREATE TEMP TABLE c_" + t + " AS SELECT * FROM " + t +
               " WHERE Manufact_No = 1 AND System_No = 2; UPDATE c_" + t +
               " SET System_No = 3; INSERT INTO " + t + " SELECT * FROM c_" + t + ";";
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "catalogue.db").c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);

    struct Case {
        int circleMode;
        int32_t first, second;  // deck types of odd and even bays
    } const cases[] = {{1500, 411, 451}, {2300, 451, 411}, {2250, 411, 411}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.circleMode);
        Rig(Facade(PlainWall(), 3, c.circleMode), 0, folder.string());
        const Placed p = Report(1);
        ASSERT_EQ(p.bays.size(), 6u);
        for (int32_t bay = 0; bay < 6; ++bay) {
            const int32_t type = bay % 2 == 0 ? c.first : c.second;
            for (const int32_t level : {3, 4, 5})
                EXPECT_EQ(p.Types(2 * bay + 1, level, 'B'), (std::vector<int32_t>{type}))
                    << "bay " << bay << " level " << level;
        }
    }
}

}  // namespace
