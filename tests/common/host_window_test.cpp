/*
 * Looks for a process's main window and for a window's icon against a scripted window layer. The
 * fake hands out a fixed window list and records each icon question, so both the result and the
 * order of the search can be checked. Provider and excluded classes are set for the whole process,
 * so the fixture installs the fake before each test and removes both settings afterwards.
 */
#include "common/host_window.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/base/trace_sink.h"

namespace {

using common::HostWindowInfo;
using common::IconQuery;

class FakeWindows : public common::HostWindowProvider {
public:
    std::vector<HostWindowInfo> windows;
    std::map<IconQuery, common::IconHandle> icons;
    std::vector<IconQuery> asked;

    std::vector<HostWindowInfo> TopLevelWindows() override { return windows; }
    // An icon that was not scripted answers 0, which sends the search on to the next question. The
    // timeout is checked at each call.
    common::IconHandle QueryIcon(common::WindowHandle, IconQuery query, int timeoutMs) override {
        asked.push_back(query);
        EXPECT_EQ(timeoutMs, 1000);
        const auto found = icons.find(query);
        return found == icons.end() ? 0 : found->second;
    }
};

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override { common::SetHostWindowProvider(fake_); }
    void TearDown() override {
        common::SetHostWindowProvider(nullptr);
        common::SetExcludedHostWindowClasses({});
    }
    std::shared_ptr<FakeWindows> fake_ = std::make_shared<FakeWindows>();
};

TEST_F(HostWindowTest, FirstUnownedTitledAfxWindowOfTheProcess) {
    // Each entry before 300 fails on one point: process, owner, empty title, class, excluded
    // class. 301 would fit as well, but comes later.
    fake_->windows = {
        {1, 0, "Other process", 99, "Afx:400000:b"},
        {2, 7, "Owned", 42, "Afx:400000:b"},
        {3, 0, "", 42, "Afx:400000:b"},
        {4, 0, "Tool", 42, "ToolWindow"},
        {5, 0, "Proxy", 42, "Afx:Proxy"},
        {300, 0, "Main", 42, "Afx:400000:8:10003"},
        {301, 0, "Second", 42, "Afx:400000:8:10003"},
    };
    common::SetExcludedHostWindowClasses({"Afx:Proxy"});
    platform::MemoryTraceSink sink;
    EXPECT_EQ(common::WindowFromProcessID(42), 300u);
    std::vector<std::string> traced;
    for (const auto& line : sink.Lines()) {
        const auto body = line.find("   | ");
        traced.push_back(line.substr(line.find_first_not_of(". ", body + 5)));
    }
    // Only windows that pass the tests for process, owner and title have their class traced, so
    // the first three are absent. No line for 301 shows that the search ended at 300, which is
    // traced in decimal and as hexadecimal 12C.
    EXPECT_EQ(traced,
              (std::vector<std::string>{"> WindowFromProcessID", "ClassName: ToolWindow",
                                        "ClassName: Afx:Proxy", "ClassName: Afx:400000:8:10003",
                                        "FoundHandle=300 12C", "< WindowFromProcessID"}));
    // 7 occurs in the list only as the owner of a window, never as a process.
    EXPECT_EQ(common::WindowFromProcessID(7), 0u);
}

TEST_F(HostWindowTest, WithoutAWindowLayerThereIsNoHostWindow) {
    common::SetHostWindowProvider(nullptr);
    EXPECT_EQ(common::WindowFromProcessID(42), 0u);
    EXPECT_EQ(common::GetWindowIcon(300), 0u);
}

TEST_F(HostWindowTest, IconQuestionsStopAtTheFirstAnswer) {
    fake_->icons = {{IconQuery::BigIcon, 77}, {IconQuery::ClassIcon, 88}};
    EXPECT_EQ(common::GetWindowIcon(300), 77u);
    // The class icon is scripted too, but is not asked for once BigIcon has answered.
    EXPECT_EQ(fake_->asked, (std::vector<IconQuery>{IconQuery::SmallIcon2, IconQuery::SmallIcon,
                                                    IconQuery::BigIcon}));
    fake_->icons.clear();
    fake_->asked.clear();
    EXPECT_EQ(common::GetWindowIcon(300), 0u);
    // Without any answer all six questions are put before the result is 0.
    EXPECT_EQ(fake_->asked.size(), 6u);
}

}  // namespace
