// Endpoints, frames, shared blocks and processes, in one process and
// between two (tests/platform/ipc/ipc_probe.cpp is the second one).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/ipc_error.h"
#include "platform/ipc/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Endpoint;
using platform::IpcMessage;
using platform::IpcSender;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::Not;

// What a handler received, for a test thread to wait on.
struct Inbox {
    // The block is kept as copied bytes, so an entry does not depend on the message once the
    // handler has returned. An empty string stands for a message without a block.
    struct Entry {
        std::string name;
        std::string data;
        std::string block;
        uint64_t wParam;
        IpcSender sender;
    };
    // Guards entries, which the handler fills while a test thread waits on changed.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Entry> entries;

    // The returned function holds a pointer to this Inbox, so the Inbox has to outlive the
    // endpoint. Tests declare it first for that reason: locals are destroyed in reverse order. The
    // answer is what the sender finds in outcome.result.
    Endpoint::Handler Handler(int64_t answer = 7) {
        return [this, answer](const IpcMessage& m, const IpcSender& s) -> int64_t {
            const std::lock_guard guard(lock);
            entries.push_back({m.name, m.data,
                               m.block.Valid() ? m.block.Read(0, m.block.Size()) : "", m.wParam,
                               s});
            changed.notify_all();
            return answer;
        };
    }
    // Waits until at least count entries have arrived in total, not count new ones, and returns
    // false on timeout. The condition is checked before sleeping, so a message that came in early
    // is not missed.
    bool WaitFor(size_t count, std::chrono::milliseconds timeout = 3000ms) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, timeout, [&] { return entries.size() >= count; });
    }
};

IpcMessage Message(std::string name, std::string data = {}, uint64_t wParam = 0) {
    IpcMessage m;
    m.name = std::move(name);
    m.data = std::move(data);
    m.wParam = wParam;
    return m;
}

// The second program, beside the test programs (the entry point puts the
// build folder into the environment).
std::string ProbeProgram() {
    return (fs::path(CORVANE_BINARY_DIR) / "bin" / "ipc_probe").string();
}

// Runs the probe to its end and returns what it printed to standard output. The command goes
// through a shell without quoting, so arguments must be plain words. The exit code is dropped and
// error output is not captured: a probe that fails before sending gives an empty string, which
// matches none of the expected answers.
std::string RunProbe(const std::string& arguments) {
    const std::string command = ProbeProgram() + " " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

TEST(SharedBlock, SealedBlocksAreReadOnlyAndBounded) {
    platform::SharedBlock block = platform::SharedBlock::Create(8192);
    // 8190 + 2 is exactly the size and fits; one byte further on, 8191 + 2 = 8193 is past the end
    // and throws. Reading below keeps the same bound.
    block.Write(8190, "ab");
    EXPECT_THROW(block.Write(8191, "ab"), platform::IpcError);
    // An unsealed block is refused by a receiver.
    EXPECT_THROW(platform::SharedBlock::Adopt(::dup(block.Fd())), platform::IpcError);
    block.Seal();
    EXPECT_THROW(block.Write(0, "x"), platform::IpcError);
    // The duplicate descriptor stands for the one a receiver would get, and leaves the block's own
    // descriptor open.
    const platform::SharedBlock received = platform::SharedBlock::Adopt(::dup(block.Fd()));
    EXPECT_EQ(received.Size(), 8192u);
    EXPECT_EQ(received.Read(8190, 2), "ab");
    EXPECT_THROW(received.Read(8191, 2), platform::IpcError);
    // Sizes run from 1 to kMaxBytes; both neighbours of that range are refused.
    EXPECT_THROW(platform::SharedBlock::Create(0), platform::IpcError);
    EXPECT_THROW(platform::SharedBlock::Create(platform::SharedBlock::kMaxBytes + 1),
                 platform::IpcError);
    // Not a memory file at all.
    EXPECT_THROW(platform::SharedBlock::Adopt(::dup(0)), platform::IpcError);
}

TEST(EndpointDirectory, MetadataIsOneValuePerLine) {
    platform::EndpointInfo info;
    info.handle = 12345;
    info.pid = 77;
    info.startTime = 99;
    info.created = 5;
    // The line break would otherwise put "hidden=0" on a line of its own and change another field.
    // Formatting turns it into a blank, so the title comes back on one line and hidden stays true.
    info.title = "TEKRIN - house\nhidden=0";
    info.className = "Afx:main";
    info.hidden = true;
    const auto back = platform::ParseEndpointInfo(platform::FormatEndpointInfo(info));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->handle, 12345u);
    EXPECT_EQ(back->pid, 77);
    EXPECT_EQ(back->startTime, 99u);
    EXPECT_EQ(back->title, "TEKRIN - house hidden=0");
    EXPECT_EQ(back->className, "Afx:main");
    EXPECT_TRUE(back->hidden);
    // Parsing returns nothing, rather than a half-filled record, when the handle and pid are
    // absent or the pid is not a number.
    EXPECT_FALSE(platform::ParseEndpointInfo("title=x\n"));
    EXPECT_FALSE(platform::ParseEndpointInfo("handle=1\npid=x\n"));
}

TEST(EndpointDirectory, RuntimeFolderIsPrivate) {
    const fs::path dir = platform::EnsureRuntimeFolder();
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(dir.c_str(), 0755);
    // The folder exists by now with mode 0755, so this call has to tighten an existing folder and
    // not just create one correctly.
    platform::EnsureRuntimeFolder();
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A symbolic link in its place is refused.
    fs::remove_all(dir);
    fs::create_directories(fs::path("elsewhere"));
    // The target is made absolute because a relative one would be resolved from the folder that
    // holds the link, not from the current folder.
    fs::create_directory_symlink(fs::absolute("elsewhere"), dir);
    EXPECT_THROW(platform::EnsureRuntimeFolder(), platform::IpcError);
    // Removes the link itself and not its target. Later tests in this process need the name free
    // to create the real folder again.
    fs::remove(dir);
}

TEST(Endpoints, SendPostAndBroadcastInOneProcess) {
    Inbox a, b;
    auto first = Endpoint::Open({"First", "Probe", true}, a.Handler(7));
    auto second = Endpoint::Open({"Second", "Probe", false}, b.Handler(9));
    ASSERT_NE(first->Handle(), second->Handle());
    // The same name gives the same number on each call, and numbers start at 0xC000, as with
    // registered window messages on Windows.
    EXPECT_EQ(platform::RegisterIpcMessage("x"), platform::RegisterIpcMessage("x"));
    EXPECT_GE(platform::RegisterIpcMessage("{302DECE7}"), 0xC000u);

    auto listed = platform::ListEndpoints();
    // The exact count relies on no other endpoint being open in this runtime folder, so earlier
    // tests must have closed theirs.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].title, "First");  // oldest first
    EXPECT_EQ(listed[1].pid, ::getpid());
    EXPECT_FALSE(listed[1].hidden);

    IpcMessage withBlock = Message("hello", "inline", 3);
    // Sealing has to come after the write and before the send: a sealed block takes no more
    // writes, and an unsealed one is refused by the sender. The text fills 11 of the 16 bytes,
    // hence the substr below.
    withBlock.block = platform::SharedBlock::Create(16);
    withBlock.block.Write(0, "block bytes");
    withBlock.block.Seal();
    // The status says whether the handler answered, and the result carries its return value, here
    // the 9 given to b.
    const auto outcome = platform::SendIpcMessage(first->Handle(), second->Handle(), withBlock, 1s);
    EXPECT_EQ(outcome.status, platform::SendStatus::Answered);
    EXPECT_EQ(outcome.result, 9);
    ASSERT_TRUE(b.WaitFor(1));
    EXPECT_EQ(b.entries[0].data, "inline");
    EXPECT_EQ(b.entries[0].block.substr(0, 11), "block bytes");
    EXPECT_EQ(b.entries[0].wParam, 3u);
    EXPECT_EQ(b.entries[0].sender.handle, first->Handle());
    EXPECT_EQ(b.entries[0].sender.pid, ::getpid());

    // Sender 0 means a sender without an endpoint, and the receiver sees it as handle 0. A post
    // brings back no answer, so the test waits on the inbox instead.
    EXPECT_TRUE(platform::PostIpcMessage(0, first->Handle(), Message("posted")));
    ASSERT_TRUE(a.WaitFor(1));
    EXPECT_EQ(a.entries[0].sender.handle, 0u);

    // A broadcast reaches everybody but the sender.
    EXPECT_EQ(platform::BroadcastIpcMessage(first->Handle(), Message("all"), 5000ms), 1);
    ASSERT_TRUE(b.WaitFor(2));
    EXPECT_EQ(b.entries[1].name, "all");
    EXPECT_EQ(a.entries.size(), 1u);

    // Limits are the sender's first check; an unsealed block never leaves.
    EXPECT_THROW(platform::SendIpcMessage(0, first->Handle(), Message(""), 100ms),
                 platform::IpcError);
    EXPECT_THROW(platform::SendIpcMessage(
                     0, first->Handle(),
                     Message("big", std::string(IpcMessage::kMaxDataBytes + 1, 'x')), 100ms),
                 platform::IpcError);
    IpcMessage unsealed = Message("x");
    unsealed.block = platform::SharedBlock::Create(8);
    EXPECT_THROW(platform::PostIpcMessage(0, first->Handle(), unsealed), platform::IpcError);

    // After shutdown the endpoint is gone for everybody.
    const auto handle = second->Handle();
    second->Shutdown();
    EXPECT_FALSE(platform::FindEndpoint(handle));
    EXPECT_FALSE(platform::SendIpcMessage(0, handle, Message("late"), 100ms).Delivered());
    EXPECT_EQ(platform::ListEndpoints().size(), 1u);
}

TEST(Endpoints, DeferredWorkRunsAfterTheAnswer) {
    Inbox back;
    auto receiver = Endpoint::Open({"Back", "Probe", true}, back.Handler());
    // Declared apart from the call to Open because the handler refers to it. The handler runs once
    // a frame arrives, and the ping is sent after the assignment, so echo is set by then.
    std::unique_ptr<Endpoint> echo;
    echo = Endpoint::Open(
        {"Echo", "Probe", true}, [&](const IpcMessage& m, const IpcSender& s) -> int64_t {
            // The handle and data are copied into the work because it runs after the handler has
            // returned, when m and s may be gone.
            echo->Defer([&, to = s.handle, data = m.data] {
                // Sending to the sender while it waits for our
                // answer would stall both; deferred, it is free.
                platform::SendIpcMessage(echo->Handle(), to, Message("pong", data), 1s);
            });
            return 1;
        });
    // Sending under the receiver's handle gives the echo an address for its pong. The answer
    // arrives first and the pong later, so the test still has to wait for the inbox.
    const auto outcome =
        platform::SendIpcMessage(receiver->Handle(), echo->Handle(), Message("ping", "42"), 1s);
    EXPECT_EQ(outcome.status, platform::SendStatus::Answered);
    ASSERT_TRUE(back.WaitFor(1));
    EXPECT_EQ(back.entries[0].name, "pong");
    EXPECT_EQ(back.entries[0].data, "42");
}

TEST(Endpoints, ShutdownFromInsideTheHandler) {
    std::unique_ptr<Endpoint> self;
    // The shutdown happens while a sender is waiting, and the handler's 5 must still reach it.
    // Shutdown therefore cannot wait for its own handler to finish or drop the open connection.
    self = Endpoint::Open({"Self", "Probe", true}, [&](const IpcMessage&, const IpcSender&) {
        self->Shutdown();
        return int64_t{5};
    });
    const auto handle = self->Handle();
    EXPECT_EQ(platform::SendIpcMessage(0, handle, Message("close"), 1s).result, 5);
    EXPECT_TRUE(self->IsShutDown());
    EXPECT_FALSE(platform::FindEndpoint(handle));
    // Destroys an endpoint that is already shut down, and does so from the test thread, outside
    // the handler.
    self.reset();
}

// Starts the probe in echo mode for each test and keeps its process handle and endpoint record.
// The probe ends by itself only on a "quit" frame, which these tests do not send, so TearDown has
// to end it.
class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SpawnOptions options;
        options.program = ProbeProgram();
        options.arguments = {"echo", "TEKRIN probe"};
        probe_ = platform::ProcessHandle::Spawn(options);
        // The process exists before its endpoint does, so sending right after Spawn could fail. A
        // timeout here is fatal, which keeps the test body from running but still lets TearDown
        // end the probe.
        const auto info = platform::WaitForEndpointOfProcess(probe_.Pid(), 5s);
        ASSERT_TRUE(info) << "the probe opened no endpoint";
        probeInfo_ = *info;
    }
    void TearDown() override { probe_.Terminate(); }

    platform::ProcessHandle probe_;
    platform::EndpointInfo probeInfo_;
};

TEST_F(TwoProcesses, MessagesBothWays) {
    EXPECT_EQ(probeInfo_.title, "TEKRIN probe");
    EXPECT_EQ(probeInfo_.className, "IpcProbe");
    Inbox inbox;
    auto own = Endpoint::Open({"Test", "Probe", true}, inbox.Handler());
    // The probe answers wParam + 1, so 10 comes back as 11. For the name "reply" it also defers a
    // "pong" that carries the same data, a copy of the block and, in wParam, the pid it saw as the
    // sender.
    IpcMessage m = Message("reply", "to and fro", 10);
    const std::string text(20000, 'z');
    // The block is larger than its text, 24576 against 20000 bytes, and the probe copies it whole,
    // so only the front part is compared at the end.
    m.block = platform::SharedBlock::Create(24576);
    m.block.Write(0, text);
    m.block.Seal();
    const auto outcome = platform::SendIpcMessage(own->Handle(), probeInfo_.handle, m, 2s);
    EXPECT_EQ(outcome.status, platform::SendStatus::Answered);
    EXPECT_EQ(outcome.result, 11);
    ASSERT_TRUE(inbox.WaitFor(1));
    const auto& pong = inbox.entries[0];
    EXPECT_EQ(pong.name, "pong");
    EXPECT_EQ(pong.data, "to and fro");
    EXPECT_EQ(pong.sender.pid, probe_.Pid());
    EXPECT_EQ(pong.sender.handle, probeInfo_.handle);
    EXPECT_EQ(pong.wParam, static_cast<uint64_t>(::getpid()));  // the probe saw our pid
    EXPECT_EQ(pong.block.substr(0, text.size()), text);

    // A third process without endpoint of its own.
    EXPECT_EQ(RunProbe("send " + std::to_string(probeInfo_.handle) + " hi x"), "answered 42\n");
    // The program is found by its file name.
    bool found = false;
    // The upper-case name shows that case is ignored. Other copies of the probe may be running, so
    // the loop looks for our pid among the matches.
    for (const auto& p : platform::FindProcessesByProgram("IPC_PROBE"))
        found |= p.pid == probe_.Pid();
    EXPECT_TRUE(found);
}

TEST_F(TwoProcesses, StaleEndpointIsCleanedUp) {
    ::kill(probe_.Pid(), SIGKILL);
    // SIGKILL leaves the probe no chance to remove its files. Waiting for its end matters, because
    // the checks below need a process that is really gone.
    ASSERT_TRUE(probe_.Wait(5s));
    // Its files are still there, but nobody answers for them.
    EXPECT_TRUE(fs::exists(platform::EndpointSocketPath(probeInfo_.handle)));
    // The failed send does the cleaning: it finds nobody behind the socket and removes the files
    // of that endpoint, as the next line checks.
    EXPECT_FALSE(platform::SendIpcMessage(0, probeInfo_.handle, Message("x"), 100ms).Delivered());
    EXPECT_FALSE(fs::exists(platform::EndpointInfoPath(probeInfo_.handle)));

    // A second dead endpoint is removed by the next listing.
    platform::SpawnOptions options;
    options.program = ProbeProgram();
    options.arguments = {"echo", "second"};
    platform::ProcessHandle other = platform::ProcessHandle::Spawn(options);
    const auto info = platform::WaitForEndpointOfProcess(other.Pid(), 5s);
    ASSERT_TRUE(info);
    ::kill(other.Pid(), SIGKILL);
    ASSERT_TRUE(other.Wait(5s));
    // Counts one and not two, because the send above has already removed the files of the first
    // probe.
    EXPECT_EQ(platform::RemoveStaleEndpoints(), 1);
    EXPECT_FALSE(fs::exists(platform::EndpointSocketPath(info->handle)));
    EXPECT_TRUE(platform::ListEndpoints().empty());
}

TEST(Endpoints, AnotherUserIsRefused) {
    // Switching to another user needs root, so without it the test is skipped and not failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    Inbox inbox;
    auto own = Endpoint::Open({"Own", "Probe", true}, inbox.Handler());
    const std::string handle = std::to_string(own->Handle());
    // The private folder keeps the other user out altogether.
    EXPECT_EQ(RunProbe("--as-nobody send " + handle + " hi x"), "not delivered\n");
    EXPECT_EQ(own->RefusedFrames(), 0);

    // Opened up, the connection reaches the endpoint, which refuses it by
    // the sender's credentials before reading a byte.
    std::vector<std::pair<fs::path, fs::perms>> opened;
    // Reaching a file needs search permission on every folder above it, so each one up to the root
    // is opened a little and its old permissions are noted. The checks in between do not abort the
    // test, so the restoring loop runs even if one fails.
    for (fs::path dir = platform::RuntimeDir(); dir != dir.root_path(); dir = dir.parent_path()) {
        opened.emplace_back(dir, fs::status(dir).permissions());
        fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
    }
    const fs::path socket = platform::EndpointSocketPath(own->Handle());
    // Connecting to a Unix socket on Linux needs write permission on the socket file itself,
    // besides access to its folders.
    fs::permissions(socket, fs::perms::others_read | fs::perms::others_write,
                    fs::perm_options::add);
    EXPECT_EQ(RunProbe("--as-nobody send " + handle + " hi x"), "not delivered\n");
    for (const auto& [dir, perms] : opened) fs::permissions(dir, perms);
    // The same output as before, but this time the endpoint counted one refusal, so it turned the
    // sender away itself. The handler was never called.
    EXPECT_EQ(own->RefusedFrames(), 1);
    EXPECT_TRUE(inbox.entries.empty());
}

TEST(Processes, StartWaitAndEnd) {
    platform::SpawnOptions options;
    options.program = "/bin/sleep";
    options.arguments = {"30"};
    options.workingFolder = fs::current_path();
    platform::ProcessHandle sleeper = platform::ProcessHandle::Spawn(options);
    EXPECT_TRUE(sleeper.IsRunning());
    // Wait returns no value when the time runs out and the exit result once the process has ended.
    EXPECT_FALSE(sleeper.Wait(10ms));
    // A second handle made from the pid alone; it has to notice the end that the first handle
    // brings about.
    auto attached = platform::ProcessHandle::Attach(sleeper.Pid());
    ASSERT_TRUE(attached);
    EXPECT_TRUE(attached->IsRunning());
    EXPECT_TRUE(sleeper.Terminate());
    EXPECT_FALSE(sleeper.IsRunning());
    EXPECT_TRUE(attached->Wait(1s));
    EXPECT_FALSE(platform::WaitForEndpointOfProcess(sleeper.Pid(), 50ms));

    options.program = "/bin/true";
    options.arguments = {};
    platform::ProcessHandle quick = platform::ProcessHandle::Spawn(options);
    // Exit code 0 is a value and a timeout is none, so this comparison fails if the program does
    // not finish in time.
    EXPECT_EQ(quick.Wait(5s), 0);

    options.program = "/nonexistent/program";
    // A program that cannot be started, or a working folder that cannot be entered, is reported by
    // Spawn itself and not as an exit code of the child.
    EXPECT_THROW(platform::ProcessHandle::Spawn(options), platform::IpcError);
    options.program = "/bin/true";
    options.workingFolder = "/nonexistent/folder";
    EXPECT_THROW(platform::ProcessHandle::Spawn(options), platform::IpcError);
    // 1 << 30 is far above the largest pid Linux hands out, so no process can have it.
    EXPECT_FALSE(platform::ProcessHandle::Attach(1 << 30));
}

TEST(Processes, FoundByTheirProgramFileNotByName) {
    // The real program, a copy under the same name elsewhere and a link to
    // the real one.
    const fs::path folder = fs::current_path() / "programs";
    fs::create_directories(folder);
    // The copy has the same name and bytes but is a separate file, which is what the checks below
    // tell apart.
    fs::copy_file("/bin/sleep", folder / "sleep", fs::copy_options::overwrite_existing);
    fs::create_symlink("/bin/sleep", folder / "linked");
    platform::SpawnOptions options;
    options.program = "/bin/sleep";
    options.arguments = {"30"};
    platform::ProcessHandle real = platform::ProcessHandle::Spawn(options);
    options.program = folder / "sleep";
    platform::ProcessHandle copy = platform::ProcessHandle::Spawn(options);

    const auto pids = [](const fs::path& program) {
        std::vector<int32_t> found;
        for (const auto& p : platform::FindProcessesRunning(program)) found.push_back(p.pid);
        return found;
    };
    // The system may be running other sleep processes, so this asks only that ours is among them.
    // The copy in the test's own folder is started once, so there the list must match exactly.
    EXPECT_THAT(pids("/bin/sleep"), Contains(real.Pid()));
    EXPECT_THAT(pids("/bin/sleep"), Not(Contains(copy.Pid())));
    // The link is followed to /bin/sleep before comparing, so the process counts although it was
    // started under another path.
    EXPECT_THAT(pids(folder / "linked"), Contains(real.Pid()));
    EXPECT_THAT(pids(folder / "sleep"), ElementsAre(copy.Pid()));
    EXPECT_TRUE(platform::ProcessRuns(real.Pid(), folder / "linked"));
    EXPECT_FALSE(platform::ProcessRuns(copy.Pid(), "/bin/sleep"));
    EXPECT_TRUE(pids(folder / "missing").empty());
    // By name both are "sleep".
    std::vector<int32_t> byName;
    for (const auto& p : platform::FindProcessesByProgram("sleep")) byName.push_back(p.pid);
    EXPECT_THAT(byName, IsSupersetOf({real.Pid(), copy.Pid()}));

    // A program file replaced while it runs is another file.
    fs::remove(folder / "sleep");
    fs::copy_file("/bin/sleep", folder / "sleep");
    // The old process still runs from the deleted file, and the new one has the same path and
    // contents. The answer is no, so neither path nor contents decide the match, but the file
    // itself.
    EXPECT_FALSE(platform::ProcessRuns(copy.Pid(), folder / "sleep"));
    real.Terminate();
    copy.Terminate();
    // Once a process has ended, its pid no longer counts as running the program.
    EXPECT_FALSE(platform::ProcessRuns(real.Pid(), "/bin/sleep"));
}

}  // namespace
