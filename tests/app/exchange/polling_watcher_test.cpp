// The polled name: what the host may write into the polling file, how it is
// read, where it may lead, and the watcher that hands it on.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/exchange/polling_watcher.h"
#include "tests/app/exchange/exchange_fixture.h"

namespace fs = std::filesystem;

// Follows a polled name through its stages: a check on the bare string, reading the first line of
// the polling file, resolving the name inside a folder, and the watcher that hands accepted names
// to a callback. The first three are called directly and explain a refusal through a returned
// value or a reason string. The watcher works beside the test, so its refusals are observed
// through the log and its accepted name through a vector guarded by a mutex. The tests write real
// files under the working directory.
TEST(PolledNames, OnlyPlainXmlFileNamesOfAtMost99Characters) {
    const std::string longest = std::string(95, 'a') + ".xml";
    // 95 letters plus the four characters of ".xml" give 99, the longest accepted name; the
    // refused list puts one "a" in front to reach 100.
    ASSERT_EQ(longest.size(), 99u);
    for (const std::string& ok :
         {std::string("house.xml"), std::string("HAUS 12.XML"), longest, std::string("a..b.xml")})
        EXPECT_FALSE(exchange::RefusePolledName(ok)) << ok;
    // Both slash directions count as separators, whatever the platform. Two dots inside a name
    // pass, as in "a..b.xml", but ".." alone or an extension with nothing before it does not.
    for (const std::string& bad :
         {std::string(), "a" + longest, std::string("sub/house.xml"), std::string("sub\\house.xml"),
          std::string("/etc/house.xml"), std::string("..\\house.xml"), std::string(".."),
          std::string(".xml"), std::string("house.tkp"), std::string("ho\tuse.xml"),
          std::string("house.xml\r")})
        EXPECT_TRUE(exchange::RefusePolledName(bad)) << bad;
}

TEST(PolledNames, TheFirstLineIsReadWholeOrRefused) {
    struct Case {
        std::string content;
        std::optional<std::string> name;
    };
    const std::string name99 = std::string(95, 'n') + ".xml";
    // The line of 154 characters must be refused, not cut to 99. A blank first line is refused
    // too, even though a usable name follows it.
    for (const Case& c : {Case{"house.xml\r\nrest", "house.xml"}, Case{"house.xml", "house.xml"},
                          Case{name99 + "\n", name99}, Case{std::string(150, 'x') + ".xml\n", {}},
                          Case{"\r\nhouse.xml", {}}, Case{"", {}}}) {
        // The temporary stream closes at the end of this statement, so the content is on file
        // before it is read. Binary mode keeps "\r\n" as written.
        std::ofstream("Polling_export.txt", std::ios::binary | std::ios::trunc) << c.content;
        std::string reason;
        EXPECT_EQ(exchange::ReadPolledName("Polling_export.txt", reason), c.name) << c.content;
        if (!c.name) {
            EXPECT_FALSE(reason.empty());
        }
    }
    std::string reason;
    EXPECT_FALSE(exchange::ReadPolledName("missing.txt", reason));
    EXPECT_EQ(reason, "cannot be read");
}

TEST(PolledNames, AreResolvedInsideTheFolder) {
    fs::create_directories("Export");
    fs::create_directories("Other");
    std::ofstream("Export/Haus.xml") << "<CORVANE/>";
    std::ofstream("Other/secret.xml") << "<CORVANE/>";
    // The target is relative to the link's own folder, so this one leaves Export. create_symlink
    // throws if the link already exists.
    fs::create_symlink("../Other/secret.xml", "Export/out.xml");
    fs::create_symlink("Haus.xml", "Export/in.xml");
    fs::create_symlink("nowhere.xml", "Export/dangling.xml");
    const fs::path folder = fs::absolute("Export");
    std::string reason;
    // Found without regard to letter case, as the host named it on Windows.
    EXPECT_EQ(exchange::ResolvePolledFile(folder, "haus.xml", reason), folder / "Haus.xml");
    // The result is the path of the link itself, not that of its target Haus.xml.
    EXPECT_EQ(exchange::ResolvePolledFile(folder, "in.xml", reason), folder / "in.xml");
    EXPECT_FALSE(exchange::ResolvePolledFile(folder, "out.xml", reason));
    EXPECT_NE(reason.find("leads out"), std::string::npos);
    EXPECT_FALSE(exchange::ResolvePolledFile(folder, "dangling.xml", reason));
    EXPECT_FALSE(exchange::ResolvePolledFile(folder, "../Other/secret.xml", reason));
    // A name that is not there yet resolves inside; opening it fails later.
    EXPECT_EQ(exchange::ResolvePolledFile(folder, "new.xml", reason), folder / "new.xml");
}

TEST_F(ExchangeTest, TheWatcherHandsOnCheckedNamesAndLogsRefusals) {
    fs::create_directories("Designer");
    const fs::path file = fs::absolute("Designer/Polling_export.txt");
    // Declared before the watcher, these outlive it, as its callback refers to them.
    std::mutex m;
    std::condition_variable posted;
    std::vector<std::string> names;
    exchange::CRampelFileChangedEvent watcher([&](const std::string& name) {
        {
            const std::lock_guard lock(m);
            names.push_back(name);
        }
        posted.notify_all();
        return true;
    });
    watcher.AddFile(file);
    ASSERT_TRUE(watcher.StartWatch());
    // Each write is read when the watcher gets to it, so the test waits for
    // the log line of one write before it makes the next.
    const auto writeAndWait = [&](const std::string& text, const std::string& line) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        const auto start = std::chrono::steady_clock::now();
        // The log keeps earlier lines, so the expected text must differ from write to write;
        // otherwise an old line would end the wait at once.
        while (!LogHas(line) && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return LogHas(line);
    };
    EXPECT_TRUE(writeAndWait(std::string(150, 'x') + ".xml\r\n",
                             "Polling-Anfrage abgelehnt (first line longer than 99 characters)"));
    EXPECT_TRUE(
        writeAndWait("../escape.xml\r\n",
                     "Polling-Anfrage abgelehnt (name with a folder separator): ../escape.xml"));
    EXPECT_TRUE(writeAndWait("\r\n", "Error reading " + file.string() + "."));
    {
        const std::lock_guard lock(m);
        EXPECT_TRUE(names.empty());
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "house.xml\r\n";
    std::unique_lock lock(m);
    // The name may arrive before the wait begins; the predicate sees it then, where a bare wait
    // would miss the notification.
    ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(2), [&] { return !names.empty(); }));
    EXPECT_EQ(names, std::vector<std::string>{"house.xml"});
    // The callback takes m as well. Holding it here could deadlock if stopping has to wait for a
    // running callback.
    lock.unlock();
    watcher.StopWatch();
    EXPECT_TRUE(LogHas("Änderung an Datei " + file.string()));
}
