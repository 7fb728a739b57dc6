// The result store plugged into the kernel: what the PutField and PutComp
// wrappers report is kept, the wall reset and BeginRuesten empty it, and
// EndRuesten writes the field file or traces why it could not.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/base/trace_sink.h"
#include "rigging/kernel.h"
#include "rigging/storage/result_files.h"
#include "tests/rigging/storage/storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using storagetest::Field;

class StorageKernel : public storagetest::InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        auto store = std::make_unique<bravik::KernelResultStore>(kernel_.Model(), stores_, [this] {
            return bravik::BracketSettings{base_, "de-DE", ""};
        });
        kernel_.SetResultStore(std::move(store));
        PutWall(1, {0, 0}, {0, 5000});
    }

    void PutWall(int32_t no, TRecPoint begin, TRecPoint end) {
        TWallRec wall{};
        wall.Wall_No = no;
        wall.Wall_Begin = begin;
        wall.Wall_End = end;
        wall.Wall_Centre = begin;
        kernel_.PutWall(&wall);
    }
    // A stripe record and one bay with a component, as the final pass
    // reports them.
    void Report() {
        TFieldRec stripe = Field(1, 1, 2, 1);
        stripe.X_Pos = 5.0f;
        stripe.W_Kind = stripe.L_Kind = stripe.H_Kind = stripe.Level_Kind = 'X';
        kernel_.Host().PutField(stripe);
        kernel_.Host().PutField(Field(1, 0, -1, -1));
        kernel_.Host().PutField(Field(1, 0, 1, -1));
        TFieldRec bay = Field(1, 0, 1, 0);
        bay.Y_Pos = 2.0f;
        bay.Height = 2.0f;
        kernel_.Host().PutField(bay);
        TCompRec deck{};
        deck.StripeNo = 1;
        deck.ColumnNo = 1;
        deck.ServiceNo = 116;
        kernel_.Host().PutComp(deck);
    }

    bravik::Kernel kernel_;
    bravik::ResultStores stores_;
};

TEST_F(StorageKernel, TheWrappersFillTheStoresAndTheResetsEmptyThem) {
    Report();
    EXPECT_EQ(stores_.Fields.Count(), 4u);
    EXPECT_EQ(stores_.Comps.Count(), 1u);
    EXPECT_EQ(stores_.Fields.FindFieldRec(1, 0, 1, 0)->CompCount, 1);

    TWallRec reset{};
    reset.Wall_No = -1;
    kernel_.PutWall(&reset);  // outside a bracket the wall reset empties the stores
    EXPECT_EQ(stores_.Fields.Count(), 0u);

    PutWall(1, {0, 0}, {0, 5000});
    Report();
    kernel_.BeginRuesten();
    kernel_.BeginRuesten();
    EXPECT_EQ(stores_.Fields.Count(), 0u);
    EXPECT_EQ(stores_.Comps.Count(), 0u);

    Report();
    kernel_.PutWall(&reset);  // inside a bracket results accumulate
    PutWall(1, {0, 0}, {0, 5000});
    EXPECT_EQ(stores_.Fields.Count(), 4u);
}

TEST_F(StorageKernel, EndRuestenWritesTheFieldFile) {
    PollProject("Haus12.xml");
    kernel_.BeginRuesten();
    Report();
    kernel_.EndRuesten();

    const std::string file = storagetest::ReadText(Import("Haus12_FRS.csv"));
    EXPECT_EQ(file.substr(0, file.find("\r\n")),
              "W,1,1,2,1,0,0,90,0.000,0.000,0.000,0.000,X,X,X,X,0,0.000,0,0.00,0");
    EXPECT_EQ(storagetest::ReadText(Export("Artcles.csv")), "");
    EXPECT_EQ(stores_.Fields.Count(), 4u);  // the stores keep their content
}

// Without a language setting the German article texts are read: the
// articles are found and the field file is written with their weights.
TEST_F(StorageKernel, EndRuestenWithoutALanguageWritesTheFieldFile) {
    auto store = std::make_unique<bravik::KernelResultStore>(kernel_.Model(), stores_, [this] {
        return bravik::BracketSettings{base_, "", ""};
    });
    kernel_.SetResultStore(std::move(store));
    storagetest::MakeSystemDb(
        SystemDb(), {{"L.BST307", "BST307", "Stahlboden 3,07 m", 2, 1, 7, 22.6, 108, 61.5}});
    storagetest::WriteText(Import("Polling.xml"), storagetest::PollingXml({{1, 1, 0, "L.BST307"}}));
    PollProject("Haus12.xml");
    kernel_.BeginRuesten();
    Report();
    kernel_.EndRuesten();
    const std::string file = storagetest::ReadText(Import("Haus12_FRS.csv"));
    EXPECT_NE(file.find("F,1,0,1,0,"), std::string::npos) << file;
    EXPECT_NE(file.find(",22.600,108,61.50,0\r\n"), std::string::npos) << file;
    EXPECT_NE(storagetest::ReadText(Export("Artcles.csv")).find("Stahlboden 3,07 m"),
              std::string::npos);
}

// The project the program serves, as its callback gives it.
std::string g_servedProject;
uint8_t ServedProject(char* name, int32_t size) {
    if (g_servedProject.empty() || g_servedProject.size() >= size_t(size)) return 0;
    std::copy(g_servedProject.c_str(), g_servedProject.c_str() + g_servedProject.size() + 1, name);
    return 1;
}

// The host has already asked for the next project when a request's bracket
// ends: the field file and its weights belong to the request the program
// serves, not to the name the polling file holds by now.
TEST_F(StorageKernel, TheServedProjectNamesTheFieldFileAndItsWeights) {
    kernel_.SetRuestungCallback(BRAVIK_CALLBACK_PROJECT_NAME,
                                reinterpret_cast<void*>(&ServedProject));
    storagetest::MakeSystemDb(
        SystemDb(), {{"L.BST307", "BST307", "Stahlboden 3,07 m", 2, 1, 7, 22.6, 108, 61.5}});
    storagetest::WriteText(Import("Haus12.xml"), storagetest::PollingXml({{1, 1, 0, "L.BST307"}}));
    storagetest::WriteText(Import("Polling.xml"), storagetest::PollingXml({}));
    PollProject("Haus13.xml");
    g_servedProject = "Haus12.xml";
    kernel_.BeginRuesten();
    Report();
    kernel_.EndRuesten();
    const std::string file = storagetest::ReadText(Import("Haus12_FRS.csv"));
    EXPECT_NE(file.find(",22.600,108,61.50,0\r\n"), std::string::npos) << file;
    EXPECT_FALSE(fs::exists(Import("Haus13_FRS.csv")));

    // Outside a request the program gives no name: the polling file's.
    g_servedProject.clear();
    kernel_.EndRuesten();
    EXPECT_TRUE(fs::exists(Import("Haus13_FRS.csv")));
    // A name that is no plain file name writes nothing.
    g_servedProject = "../Haus14.xml";
    fs::remove(Import("Haus13_FRS.csv"));
    kernel_.EndRuesten();
    g_servedProject.clear();
    EXPECT_FALSE(fs::exists(base_ / "Haus14_FRS.csv"));
    EXPECT_FALSE(fs::exists(Import("Haus13_FRS.csv")));
}

TEST_F(StorageKernel, EndRuestenWithoutAPolledNameTracesAndWritesNoFieldFile) {
    kernel_.BeginRuesten();
    Report();
    platform::MemoryTraceSink trace;
    kernel_.EndRuesten();  // returns normally
    bool traced = false;
    for (const std::string& line : trace.Lines()) {
        traced = traced || (line.find(" E |") != std::string::npos &&
                            line.find("Exception=\"") != std::string::npos &&
                            line.find("Polling_export.txt") != std::string::npos);
    }
    EXPECT_TRUE(traced);
    EXPECT_TRUE(fs::is_empty(base_ / "Import"));
}

}  // namespace
