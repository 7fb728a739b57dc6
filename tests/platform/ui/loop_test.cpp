/*
 * Tests the application's task queue, idle passes and timers on the headless backend. Posted
 * commands and tasks wait until the test pumps or runs the loop, so a test can check the state
 * before and after. Worker threads only post; the work itself runs on the thread that pumps. The
 * timer tests give the application a clock they move by hand and so need no real waiting.
 */
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework_fixture.h"

namespace platform::testing {
namespace {

constexpr CommandId kPollingImport = 32873;

TEST(PostedCommand, WorkerDataArrivesWithItsCommandOnTheUiThread) {
    TestApp app;
    const auto uiThread = std::this_thread::get_id();
    std::vector<std::string> imported;
    std::vector<std::thread::id> threads;
    app.MapCommand(kPollingImport, [&](const Command& c) {
        threads.push_back(std::this_thread::get_id());
        EXPECT_EQ(c.source, CommandSource::Posted);
        imported.push_back(std::any_cast<std::string>(c.data));
    });

    std::thread watcher([&app] {
        for (const char* name : {"polling.xml", "second.xml", "third.xml"}) {
            EXPECT_TRUE(app.PostCommand(kPollingImport, std::string(name)));
        }
    });
    // Once joined, all three posts are done, so the empty list below shows that posting alone runs
    // nothing.
    watcher.join();
    EXPECT_TRUE(imported.empty());  // nothing runs before the UI thread pumps

    app.RunUntilIdle();
    EXPECT_EQ(imported, (std::vector<std::string>{"polling.xml", "second.xml", "third.xml"}));
    for (const auto& id : threads) EXPECT_EQ(id, uiThread);
}

TEST(PostedCommand, RoutedLikeAMenuCommandThroughTheActiveView) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    int seen = 0;
    // The command is posted to the application but mapped in the view, so 42 arrives only if
    // posted commands take the normal route with their data.
    FirstView(*doc)->MapCommand(kPollingImport,
                                [&](const Command& c) { seen = std::any_cast<int>(c.data); });
    std::thread([&app] { app.PostCommand(kPollingImport, 42); }).join();
    app.RunUntilIdle();
    EXPECT_EQ(seen, 42);
}

// A turn runs what was waiting when it began: the first returns 2 for tasks 1 and 2, and the task
// posted meanwhile runs in the second, which returns 1.
TEST(UiQueue, TasksRunInOrderAndRepostsWaitForTheNextTurn) {
    UiQueue queue;
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        queue.Post([&] { order.push_back(3); });
    });
    queue.Post([&] { order.push_back(2); });
    EXPECT_EQ(queue.RunPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(UiQueue, ThrowingTaskKeepsTheRestOfItsBatch) {
    UiQueue queue;
    std::vector<int> order;
    queue.Post([&] { order.push_back(1); });
    queue.Post([] { throw std::runtime_error("bad task"); });
    queue.Post([&] { order.push_back(3); });
    EXPECT_THROW(queue.RunPending(), std::runtime_error);
    // Three tasks were posted, the first ran and the second is used up by its throw, which leaves
    // one.
    EXPECT_EQ(queue.Size(), 1u);
    queue.RunPending();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(UiQueue, ClosedQueueRefusesPostsAndDropsWaitingTasks) {
    UiQueue queue;
    int runs = 0;
    queue.Post([&] { ++runs; });
    queue.Close();
    EXPECT_FALSE(queue.Post([&] { ++runs; }));
    EXPECT_EQ(queue.RunPending(), 0u);
    EXPECT_EQ(runs, 0);
}

TEST(UiQueue, ManyWorkersLoseNothing) {
    UiQueue queue;
    std::atomic<int> posted{0};
    // A plain int is enough because the tasks run on this thread; the workers write posted, so
    // that one is atomic.
    int ran = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (queue.Post([&ran] { ++ran; })) ++posted;
            }
        });
    }
    // Ends when 4 x 500 = 2000 tasks have run, so a lost task shows as a test that does not
    // finish.
    while (ran < 2000) {
        queue.WaitForTask(std::chrono::milliseconds(50));
        queue.RunPending();
    }
    for (auto& t : workers) t.join();
    queue.RunPending();
    EXPECT_EQ(posted.load(), 2000);
    EXPECT_EQ(ran, 2000);
}

// ---------------------------------------------------------------------------
// Idle processing

class CountingApp : public TestApp {
public:
    std::vector<long> passes;
    long wantUntil = 1;  // passes below this ask for more
    // Returning true asks for another pass: with wantUntil 3, passes 0, 1 and 2 ask on and pass 3
    // ends it.
    bool OnIdle(long count) override {
        passes.push_back(count);
        TestApp::OnIdle(count);
        return count < wantUntil;
    }
};

TEST(Idle, PassesRunUntilTheHandlerIsDone) {
    CountingApp app;
    app.wantUntil = 3;
    app.RunIdle();
    EXPECT_EQ(app.passes, (std::vector<long>{0, 1, 2, 3}));
}

TEST(Idle, PostedWorkEndsTheIdlePasses) {
    CountingApp app;
    app.wantUntil = 1000000;  // a view that turns forever
    // The task does nothing but wait in the queue, which is enough to keep RunIdle from making a
    // single pass until Pump has run it.
    app.Post([] {});
    app.RunIdle();
    EXPECT_TRUE(app.passes.empty());
    app.Pump();
    app.RunIdle();
    EXPECT_FALSE(app.passes.empty());  // bounded, so a test still returns
}

TEST(Idle, RunLoopIdlesPumpsAndEndsOnQuit) {
    CountingApp app;
    std::thread worker([&app] {
        app.PostCommand(kPollingImport, std::string("x"));
        // Posted behind the command, so the command is handled before the loop ends.
        app.Post([&app] { app.Quit(3); });
    });
    int handled = 0;
    // Mapping after the worker has started is in time, since posted commands wait for RunLoop.
    app.MapCommand(kPollingImport, [&] { ++handled; });
    EXPECT_EQ(app.Backend().RunLoop(app), 0);
    worker.join();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(app.ExitInstance(), 3);
}

// ---------------------------------------------------------------------------
// Timers

class TimerWindow : public Window {
public:
    std::vector<unsigned> fired;
    void OnTimer(unsigned id) override { fired.push_back(id); }
};

TEST(Timers, FireOncePerTurnWhenDueAndStopWhenKilled) {
    TestApp app;
    auto now = std::chrono::steady_clock::time_point{};
    app.SetClock([&] { return now; });
    TimerWindow w;
    w.SetTimer(7, 100);

    app.Pump();
    EXPECT_TRUE(w.fired.empty());
    now += std::chrono::milliseconds(350);  // three periods missed
    app.Pump();
    app.Pump();
    EXPECT_EQ(w.fired, std::vector<unsigned>{7});  // coalesced into one call
    // The next period counts from the late firing at 350 ms, so it is due at 450; keeping to the
    // old steps would give 50 here.
    EXPECT_EQ(app.NextTimerIn(), std::chrono::milliseconds(100));

    now += std::chrono::milliseconds(100);
    w.KillTimer(7);
    app.Pump();
    EXPECT_EQ(w.fired.size(), 1u);
}

TEST(Timers, WindowThatIsGoneGetsNoTimer) {
    TestApp app;
    auto now = std::chrono::steady_clock::time_point{};
    app.SetClock([&] { return now; });
    {
        // The window goes out of scope with its timer still set, so its end has to remove the
        // timer.
        TimerWindow w;
        w.SetTimer(1, 10);
    }
    now += std::chrono::milliseconds(20);
    EXPECT_EQ(app.FireDueTimers(), 0u);
    EXPECT_FALSE(app.NextTimerIn().has_value());
}

TEST(PostedClose, CloseOfAWindowThatIsGoneIsHarmless) {
    TestApp app;
    TextDoc* doc = app.NewDoc();
    Frame* frame = FrameOf(*doc);
    frame->PostClose();
    // Both closes are queued before either runs, so the second one meets a frame that the first
    // has already closed.
    frame->PostClose();
    app.RunUntilIdle();
    EXPECT_TRUE(app.GetDocuments().empty());
    EXPECT_TRUE(app.mainFrame->GetChildren().empty());
}

}  // namespace
}  // namespace platform::testing
