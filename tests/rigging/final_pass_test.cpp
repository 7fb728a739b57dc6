// The final planning pass: what a rigging run reports for every stripe,
// through the loaded libbravik.so and through kernel objects, on the shipped
// catalogue with the extensions of the shipped presettings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/debug_output.h"
#include "platform/base/files.h"
#include "platform/base/trace_sink.h"
#include "platform/registry/registry.h"
#include "rigging/kernel.h"
#include "rigging/storage/result_files.h"
#include "tests/platform/registry/registry_test_support.h"
#include "tests/rigging/driver/building.h"
#include "tests/rigging/driver/catalogue_db.h"
#include "tests/rigging/driver/session.h"

namespace {

namespace fs = std::filesystem;
using rigtest::CallbackEvent;
using rigtest::Fixture;
using rigtest::KernelSession;
using ::testing::Contains;
using ::testing::HasSubstr;

// The extensions of the shipped presettings (manufacturer 1, system 2).
const char* const kExtensions = rigtest::kPresettingExtensions;

// A record's value in millimetres.
int32_t Mm(float metres) {
    return static_cast<int32_t>(std::lround(static_cast<double>(metres) * 1000.0));
}

// What one stripe reported, read from the host's events.
struct StripeReport {
    TFieldRec stripe{};
    int stripeRecords = 0;
    std::map<int32_t, TFieldRec> columns;                    // by ColumnNo (LevelNo -1)
    std::map<int32_t, std::map<int32_t, TFieldRec>> levels;  // [ColumnNo][LevelNo], last report
    std::vector<TCompRec> components;

    std::vector<TFieldRec> Bays() const {
        std::vector<TFieldRec> bays;
        for (const auto& [no, rec] : columns)
            if (no % 2 == 1) bays.push_back(rec);
        return bays;
    }
    int Count(char kind) const {
        return static_cast<int>(
            std::count_if(components.begin(), components.end(),
                          [&](const TCompRec& c) { return c.ExtKind == kind; }));
    }
    // The height (mm) of the bottom of level `level` in column `column`: the
    // stripe's base plus the steps of the levels below.
    double LevelBottom(int32_t column, int32_t level) const {
        double y = stripe.Y_Pos;
        const auto found = levels.find(column);
        if (found == levels.end()) return y * 1000.0;
        for (const auto& [no, rec] : found->second)
            if (no < level) y += rec.Y_Pos;
        return y * 1000.0;
    }
    // The highest deck of the stripe: the bottom of the highest level that
    // carries a deck.
    double TopDeck() const {
        double top = -1e18;
        for (const TCompRec& c : components) {
            if (c.ExtKind == 'B') top = std::max(top, LevelBottom(c.ColumnNo, c.LevelNo));
        }
        return top;
    }
};

std::map<int32_t, StripeReport> Reports(const std::vector<CallbackEvent>& events) {
    std::map<int32_t, StripeReport> reports;
    for (const CallbackEvent& e : events) {
        if (e.kind == CallbackEvent::Kind::PutField) {
            const TFieldRec& f = e.field;
            StripeReport& r = reports[int32_t{f.StripeNo}];
            if (f.DepthNo == 1) {
                r.stripe = f;
                ++r.stripeRecords;
            } else if (f.ColumnNo >= 0 && f.LevelNo < 0) {
                r.columns[int32_t{f.ColumnNo}] = f;
            } else if (f.ColumnNo >= 0) {
                r.levels[int32_t{f.ColumnNo}][int32_t{f.LevelNo}] = f;
            }
        } else if (e.kind == CallbackEvent::Kind::PutComp) {
            reports[int32_t{e.comp.StripeNo}].components.push_back(e.comp);
        }
    }
    return reports;
}

// The field and component records of the events, as bytes, in order.
std::vector<std::string> RecordBytes(const std::vector<CallbackEvent>& events) {
    std::vector<std::string> bytes;
    for (const CallbackEvent& e : events) {
        if (e.kind == CallbackEvent::Kind::PutField) {
            bytes.emplace_back(reinterpret_cast<const char*>(&e.field), sizeof e.field);
        } else if (e.kind == CallbackEvent::Kind::PutComp) {
            bytes.emplace_back(reinterpret_cast<const char*>(&e.comp), sizeof e.comp);
        }
    }
    return bytes;
}

std::string ShippedCatalogue() {
    return SHIPPED_CATALOGUE_DIR;
}

// A fresh home whose registry names an install tree with the exchange
// folders, and a polled project "Probe.xml".
class InstallHome : public testsupport::FreshHome {
protected:
    void SetUp() override {
        FreshHome::SetUp();
        base_ = home_ / "install";
        for (const char* dir : {"Designer", "Import", "Export", "control"})
            fs::create_directories(base_ / dir);
        platform::Registry::WriteString("Software\\Fernwald\\corvane\\Settings", "InstallPath2020",
                                        base_.string());
        Poll("Probe.xml");
    }
    void Poll(const std::string& name) {
        platform::WriteFileAtomic(base_ / "Designer" / "Polling_export.txt", name + "\r\n");
    }
    fs::path Import(const std::string& name) const { return base_ / "Import" / name; }

    fs::path base_;
};

// ---- through the library ---------------------------------------------------------------

class LibraryPass : public InstallHome {
protected:
    static rigtest::KernelPort& Port() {
        static const std::unique_ptr<rigtest::KernelPort> port =
            rigtest::LibraryPort(BRAVIK_LIBRARY);
        return *port;
    }
};

TEST_F(LibraryPass, APlainFaceIsRiggedWithCatalogueBaysUpToItsTop) {
    Fixture fixture = KernelSession::FixtureFile("plain_face.txt");
    rigtest::TestHost host(rigtest::Project(std::move(fixture)), Port());
    host.RegisterCallbacks();
    host.SetCatalogue(ShippedCatalogue());
    host.SendWalls();
    host.Rig(0);

    const auto reports = Reports(host.Events());
    ASSERT_EQ(reports.size(), 1u);
    const StripeReport& r = reports.at(1);
    EXPECT_EQ(r.stripeRecords, 1);
    const std::vector<TFieldRec> bays = r.Bays();
    ASSERT_GE(bays.size(), 2u);
    EXPECT_EQ(r.stripe.ColumnNo, 2 * static_cast<int32_t>(bays.size()) + 1);

    // Every bay is a standard length of the stripe or an end bay of the
    // catalogue, and stands its own length from the post before it.
    const std::set<int32_t> standard{3072, 2572, 2072, 1572};
    const std::set<int32_t> endBays{3072, 2572, 2072, 1572, 1088, 732};
    double total = 0;
    for (const TFieldRec& bay : bays) {
        const int32_t length = Mm(bay.Length);
        EXPECT_TRUE(bay.L_Kind == 'S' ? standard.contains(length) : endBays.contains(length))
            << bay.L_Kind << " " << length;
        EXPECT_EQ(Mm(bay.X_Pos), length);
        total += length;
    }
    // The bays run from the first post (the stripe record's point, along the
    // wall from x = 0) over the whole face: a free end's joint lies at most
    // half the system width (100) inside the end and at most the shortest
    // standard bay beyond it.
    const double first = r.stripe.X_Pos * 1000.0;
    EXPECT_LE(first, 100.0);
    EXPECT_GE(first, -1572.0);
    EXPECT_GE(first + total, 5000.0 - 100.0);
    EXPECT_LE(first + total, 5000.0 + 1572.0);

    // Levels: 2 m each above the base height 300; the top deck lies within
    // one level height below the top of the 3 m face.
    EXPECT_GE(r.TopDeck(), 3000.0 - 2000.0);
    EXPECT_LE(r.TopDeck(), 3000.0);
    EXPECT_EQ(r.stripe.LevelNo, 5);
    // Frames and posts, decks, railings and diagonals.
    for (const char kind : {'R', 'M', 'B', 'G', 'D'}) EXPECT_GT(r.Count(kind), 0) << kind;
    // Every component sits in a column and level of the stripe's grid.
    for (const TCompRec& c : r.components) {
        EXPECT_GE(c.ColumnNo, 0);
        EXPECT_LT(c.ColumnNo, r.stripe.ColumnNo);
        EXPECT_GE(c.LevelNo, 0);
        EXPECT_LT(c.LevelNo, r.stripe.LevelNo);
    }

    // The field file of the run reads back through the field file reader.
    const auto sizes = bravik::LoadFieldRecordSizes(Import("Probe_FRS.csv"));
    size_t bayRecords = 0;
    for (const auto& s : sizes) {
        if (s.ColumnNo % 2 == 1 && s.LevelNo == -1) {
            ++bayRecords;
            EXPECT_NEAR(s.Length, bays[static_cast<size_t>(s.ColumnNo / 2)].Length, 1e-6);
        }
    }
    EXPECT_EQ(bayRecords, bays.size());
    EXPECT_TRUE(fs::exists(Import("Probe_FRS_Space.csv")));
    EXPECT_TRUE(fs::exists(Import("Probe_FRS_Space_Analyse.csv")));

    // A second run reports the same records in the same order.
    const std::vector<std::string> firstRun = RecordBytes(host.Events());
    host.ClearLog();
    host.SendWalls();
    host.Rig(0);
    EXPECT_EQ(RecordBytes(host.Events()), firstRun);
}

// ---- through kernel objects -------------------------------------------------------------

class KernelPass : public InstallHome {
protected:
    void Open(Fixture fixture, bool ownStore = true) {
        session_ = std::make_unique<KernelSession>(std::move(fixture));
        if (ownStore) {
            session_->kernel.SetResultStore(
                std::make_unique<bravik::KernelResultStore>(session_->kernel.Model(), stores_));
        }
        session_->host.RegisterCallbacks();
        session_->host.SetCatalogue(ShippedCatalogue());
        session_->host.SendWalls();
    }
    rigtest::TestHost& Host() { return session_->host; }
    // A run as the program makes it: the walls anew (which empties the
    // kernel's stores outside a bracket), then Ruesten.
    std::map<int32_t, StripeReport> Rig(int32_t mode) {
        Host().ClearLog();
        Host().SendWalls();
        Host().Rig(mode);
        return Reports(Host().Events());
    }
    static Fixture WithExtensions(const std::string& file) {
        return Fixture::Parse(rigtest::WithPresettingExtensions(
            platform::ReadFile(rigtest::FixturePath(file)).value()));
    }

    bravik::ResultStores stores_;
    std::unique_ptr<KernelSession> session_;
};

TEST_F(KernelPass, TheFourWallHouseIsRiggedWithAnchorsRoundItsCorners) {
    Fixture fixture = WithExtensions("four_wall_house.txt");
    // Outer consoles of 0.73 m on every stripe.
    fixture.defaults.lf[{'A', 'A'}] = rigtest::LfKind{2000, 732, 'K'};
    for (auto& [no, settings] : fixture.stripes)
        settings.lf[{'A', 'A'}] = fixture.defaults.lf[{'A', 'A'}];
    Open(std::move(fixture));
    const auto reports = Rig(0);
    ASSERT_EQ(reports.size(), 4u);
    int anchors = 0;
    for (const auto& [no, r] : reports) {
        SCOPED_TRACE(no);
        EXPECT_EQ(r.stripeRecords, 1);
        EXPECT_FALSE(r.Bays().empty());
        for (const char kind : {'R', 'B', 'G'}) EXPECT_GT(r.Count(kind), 0) << kind;
        anchors += r.Count('V');
        // Eaves at 6 m less the eaves distance of 0.5 m: the top deck is
        // within one level height below them, and no more than one level
        // height above the highest point of the wall (the gables rise to
        // 9 m; their top levels are rounded up to a whole level).
        EXPECT_GE(r.TopDeck(), 5500.0 - 2000.0);
        EXPECT_LE(r.TopDeck(), (no % 2 == 0 ? 9000.0 : 6000.0) + 2000.0);
    }
    EXPECT_GT(anchors, 0);
    // Every end of the house is a right-angled outer corner: the end flags
    // reach the settings check, which takes the K bay that matches the
    // neighbour's console width at both ends of every stripe.
    const auto& layouts = session_->kernel.Run().Layout.Stripes;
    for (const auto& [index, record] : layouts) {
        EXPECT_EQ(record.Bays.KBayKind[bravik::kLeft], 'K') << record.Stripe_No;
        EXPECT_EQ(record.Bays.KBayKind[bravik::kRight], 'K') << record.Stripe_No;
    }
}

TEST_F(KernelPass, ReRiggingOneStripeReportsThatStripeAlone) {
    Open(WithExtensions("four_wall_house.txt"));
    const auto reports = Rig(3);  // stripe 3 has prescribed bays
    ASSERT_EQ(reports.size(), 1u);
    const StripeReport& r = reports.at(3);
    EXPECT_EQ(r.stripeRecords, 1);
    const std::vector<TFieldRec> bays = r.Bays();
    ASSERT_EQ(bays.size(), 3u);  // S 3072, S 3072 and the closing A bay of 1088
    EXPECT_EQ(Mm(bays[0].Length), 3072);
    EXPECT_EQ(Mm(bays[1].Length), 3072);
    EXPECT_EQ(bays[2].L_Kind, 'A');
}

TEST_F(KernelPass, StripesThatCannotBeRiggedAreSkippedWithTheMessage) {
    Open(Fixture::Parse(std::string(R"(
placeholder layer=-1
defaults manufact=1 system=2 wall_distance=300 angle_mode=4500 circle_mode=2250
lf Z H height=2000 width=732 wkind=S
lf G H height=2000 width=732 wkind=S
lengths S 3072:1 2572:2 2072:2 1572:2
lengths R 2572 1572 732
)") + kExtensions + R"(
stripe 3
lf Z H height=0 width=732 wkind=S
stripe 4
lengths S
stripe 5 circle_distance=-6000
wall 1 layer=0 begin=0,0 end=5000,0
upper 0,3000 5000,3000
lower 5000,0 0,0
wall 2 layer=0 begin=8000,0 end=8000,0
upper 0,3000 5000,3000
lower 5000,0 0,0
wall 3 layer=0 begin=12000,0 end=17000,0
upper 0,3000 5000,3000
lower 5000,0 0,0
wall 4 layer=0 begin=20000,0 end=25000,0
upper 0,3000 5000,3000
lower 5000,0 0,0
wall 5 layer=0 begin=30000,0 end=40000,0 centre=35000,-1000
upper 0,3000 12000,3000
lower 12000,0 0,0
wall 6 layer=0 begin=0,25000 end=0,20000
upper 0,3000 5000,3000
lower 5000,0 0,0
wall 7 layer=0 begin=50000,0 end=55000,0
upper 0,3000000 5000,3000000
lower 5000,0 0,0
)"));
    const auto reports = Rig(0);
    // A wall without length, no level height, an arc whose scaffold has no
    // radius, a face three kilometres high: the message, nothing reported.
    EXPECT_THAT(session_->Messages(),
                ::testing::ElementsAre(HasSubstr("Rüstbahn 2: Wandlänge 0"),
                                       HasSubstr("Rüstbahn 3: Lagenhöhe 0"),
                                       HasSubstr("Rüstbahn 5: Radius 0"),
                                       HasSubstr("Rüstbahn 7: unplausibles Lagenraster")));
    for (const int32_t no : {2, 3, 5, 7}) EXPECT_FALSE(reports.contains(no)) << no;
    // A stripe without a layout: its stripe record alone, with no columns.
    ASSERT_TRUE(reports.contains(4));
    EXPECT_EQ(reports.at(4).stripeRecords, 1);
    EXPECT_EQ(reports.at(4).stripe.ColumnNo, 0);
    EXPECT_TRUE(reports.at(4).columns.empty());
    // The others are rigged; a wall running in -y points at 270 degrees.
    EXPECT_FALSE(reports.at(1).Bays().empty());
    EXPECT_FLOAT_EQ(reports.at(1).stripe.Y_Turn, 0.0f);
    EXPECT_FALSE(reports.at(6).Bays().empty());
    EXPECT_FLOAT_EQ(reports.at(6).stripe.Y_Turn, 270.0f);
}

TEST_F(KernelPass, OutsideABracketAPolledFieldFileIsKept) {
    Open(KernelSession::FixtureFile("plain_face.txt"));
    const fs::path plain = Import("Probe_FRS.csv");
    platform::WriteFileAtomic(plain, "polled\r\n");
    Rig(0);
    EXPECT_EQ(platform::ReadFile(plain).value(), "polled\r\n");
    EXPECT_TRUE(fs::exists(Import("Probe_FRS_Space.csv")));

    // A field file a run wrote is the run's own: the next run replaces it.
    fs::remove(plain);
    Rig(0);
    const std::string written = platform::ReadFile(plain).value();
    EXPECT_EQ(written.substr(0, 2), "W,");
    platform::WriteFileAtomic(plain, "stale\r\n");
    Rig(0);
    EXPECT_EQ(platform::ReadFile(plain).value(), written);
}

// Each line of a field file that is a field record, as its keys and
// measures rounded to millimetres: the plain and the padded layout of the
// same records give the same rows.
std::vector<std::string> FieldRows(const fs::path& file) {
    std::vector<std::string> rows;
    std::string text = platform::ReadFile(file).value_or("");
    std::erase(text, ' ');
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (!line.starts_with("F,")) continue;
        std::vector<std::string> f;
        std::size_t p = 2;
        while (f.size() < 11) {
            const std::size_t comma = line.find(',', p);
            f.push_back(line.substr(p, comma - p));
            if (comma == std::string::npos) break;
            p = comma + 1;
        }
        std::string row = f[0] + "," + f[1] + "," + f[2] + "," + f[3];
        for (std::size_t i = 4; i < f.size(); ++i)
            row += "," + std::to_string(std::lround(std::stod(f[i]) * 1000));
        rows.push_back(row);
    }
    return rows;
}

// The kernel library rigs a plain face in a process of its own (rig-fixture),
// as the program does after every start.  A field file a run wrote stays the
// runs' own across restarts: the next process replaces it, so the plain file
// and its padded siblings agree; a file rewritten by anyone else is kept.
TEST_F(InstallHome, AfterARestartTheRunReplacesTheFieldFileARunWrote) {
    const std::string face = platform::ReadFile(rigtest::FixturePath("plain_face.txt")).value();
    const auto rig = [&](int32_t length) {
        std::string fixture = face;
        for (const std::string from : {"end=5000,0", "5000,3000", "5000,0 0,0"}) {
            std::string to = from;
            to.replace(to.find("5000"), 4, std::to_string(length));
            fixture.replace(fixture.find(from), from.size(), to);
        }
        const fs::path file = home_ / "face.txt";
        platform::WriteFileAtomic(file, fixture);
        const std::string command = std::string(RIG_FIXTURE) + " " + file.string() +
                                    " --mode 0 --library " + BRAVIK_LIBRARY + " --catalogue " +
                                    ShippedCatalogue() + " > /dev/null";
        return std::system(command.c_str());
    };
    const fs::path plain = Import("Probe_FRS.csv");
    const fs::path analysed = Import("Probe_FRS_Space_Analyse.csv");
    ASSERT_EQ(rig(5000), 0);
    const std::vector<std::string> first = FieldRows(plain);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(FieldRows(analysed), first);

    ASSERT_EQ(rig(7000), 0);  // a new process: the first one's file is replaced
    const std::vector<std::string> second = FieldRows(plain);
    EXPECT_NE(second, first);
    EXPECT_EQ(FieldRows(analysed), second);

    // Rewritten by another writer (a bracket's end, the host): kept.
    const std::string foreign = platform::ReadFile(plain).value() + "F,9,0,1,0\r\n";
    platform::WriteFileAtomic(plain, foreign);
    ASSERT_EQ(rig(5000), 0);
    EXPECT_EQ(platform::ReadFile(plain).value(), foreign);
    EXPECT_EQ(FieldRows(analysed), first);
}

TEST_F(KernelPass, WithoutAPolledNameTheRunWritesNoFileAndGoesOn) {
    fs::remove(base_ / "Designer" / "Polling_export.txt");
    Open(KernelSession::FixtureFile("plain_face.txt"));
    common::TheDebugOutput().SetIsSilent(false);
    platform::MemoryTraceSink trace;
    const auto reports = Rig(0);
    common::TheDebugOutput().SetIsSilent(true);
    EXPECT_FALSE(reports.at(1).Bays().empty());
    EXPECT_TRUE(session_->Messages().empty());
    EXPECT_TRUE(fs::is_empty(base_ / "Import"));
    EXPECT_THAT(trace.Lines(), Contains(HasSubstr("Polling_export.txt: no field file written")));
}

TEST_F(KernelPass, InsideABracketTheRunWritesNothingAndTheEndWritesTheFieldFile) {
    Open(WithExtensions("four_wall_house.txt"));
    session_->kernel.BeginRuesten();
    Rig(0);
    EXPECT_TRUE(fs::is_empty(base_ / "Import"));
    session_->kernel.EndRuesten();
    const auto sizes = bravik::LoadFieldRecordSizes(Import("Probe_FRS.csv"));
    std::set<int32_t> stripes;
    for (const auto& s : sizes) stripes.insert(s.StripeNo);
    EXPECT_EQ(stripes, (std::set<int32_t>{1, 2, 3, 4}));
}

}  // namespace
