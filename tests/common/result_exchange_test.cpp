// The result exchange as the design host sees it: a test library loaded with
// dlopen, its exports called by name, results fetched through GetData and
// GetError.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/export_guard.h"
#include "common/result_exchange.h"
#include "platform/base/trace_sink.h"
#include "tools/testhost/host_library.h"

namespace {

using testhost::HostLibrary;

// GetData returns the full length of the stored text, however little it copies, so a caller can
// see that its buffer was too short: 3 of the 5 bytes arrive, and the '#' after "hel" shows that
// no zero was added.
TEST(ResultExchange, ShortBufferGetsAPrefixWithoutTerminator) {
    const HostLibrary lib(PROBE_LIBRARY_A);
    ASSERT_EQ(lib.Call("ProbeData", {std::string("hello")}), 5);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lib.GetData(buffer, 3), 5);
    EXPECT_EQ(std::string(buffer, 4), "hel#");
    // Size 0 or below, or no buffer, copies nothing and still tells the length.
    EXPECT_EQ(lib.GetData(buffer, 0), 5);
    EXPECT_EQ(lib.GetData(buffer, -1), 5);
    EXPECT_EQ(lib.GetData(nullptr, 10), 5);
    // Still the bytes of the first copy, which shows that the three calls above wrote nothing.
    EXPECT_EQ(std::string(buffer, 4), "hel#");
}

// Until an export has stored something, both getters answer 0 and leave the buffer alone.
TEST(ResultExchange, FreshLibraryHoldsNothing) {
    const HostLibrary lib(PROBE_LIBRARY_B);
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(lib.GetData(buffer, 4), 0);
    EXPECT_EQ(lib.GetError(buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "####");
}

TEST(ResultExchange, LengthsCountUtf8BytesAndTextsCanBeFetchedAgain) {
    const HostLibrary lib(PROBE_LIBRARY_A);
    // Bytes: 1 + 1 + 2 + 2 + 1 + 1 + 3 = 11. The literal is split before the "e" because a hex
    // escape takes every hex digit that follows, so "\x9Fe" would be read as one escape.
    const std::string text =
        "Gr\xC3\xB6\xC3\x9F"
        "e \xE2\x82\xAC";  // "Größe €": 7 characters
    const int32_t code = lib.Call("ProbeData", {text});
    EXPECT_EQ(code, 11);
    EXPECT_EQ(lib.Fetch(code), text);
    EXPECT_EQ(lib.Fetch(code), text);  // fetching leaves the text in place
    EXPECT_EQ(lib.CallAndFetch("ProbeData", {std::string()}).code, 0);
    EXPECT_EQ(lib.CallAndFetch("ProbeRepeat", {std::string("ab"), 3}).text, "ababab");
}

TEST(ResultExchange, ResultAndErrorBuffersAreSeparate) {
    const HostLibrary lib(PROBE_LIBRARY_A);
    ASSERT_EQ(lib.Call("ProbeData", {std::string("kept")}), 4);
    const auto failed = lib.CallAndFetch("ProbeThrow", {1, std::string("went wrong")});
    // The code of a failure is the negated length of its text: "went wrong" has 10 bytes.
    EXPECT_EQ(failed.code, -10);
    EXPECT_EQ(failed.text, "went wrong");
    EXPECT_EQ(lib.Fetch(4), "kept");  // an error does not replace the result
}

// The code carries the length, so an error text of 0 bytes would return 0 and look like a success.
// A fixed text takes its place and keeps the code negative.
TEST(ResultExchange, EmptyErrorStillReportsAFailure) {
    const HostLibrary lib(PROBE_LIBRARY_A);
    const auto result = lib.CallAndFetch("ProbeSetError", {std::string()});
    EXPECT_LT(result.code, 0);
    EXPECT_EQ(result.text, common::kEmptyErrorText);
}

TEST(ResultExchange, EveryKindOfExceptionBecomesAnErrorText) {
    const HostLibrary lib(PROBE_LIBRARY_A);
    struct Case {
        int32_t kind;
        std::string expected;
    };
    // Kinds 1 and 2 carry the text passed in. For the others the text comes from the exception
    // itself or, where it has no message, from the readable name of its type.
    const Case cases[] = {
        {1, "own failure"},
        {2, "own failure"},
        {3, "std::bad_alloc"},
        {4, "Unexpected exception of type int"},
        {5, "Unexpected exception of type (anonymous namespace)::NotAnException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto result = lib.CallAndFetch("ProbeThrow", {c.kind, std::string("own failure")});
        // The size is cast before the minus sign; negating the unsigned value would wrap around.
        // "std::bad_alloc" gives -14.
        EXPECT_EQ(result.code, -static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(result.text, c.expected);
    }
    EXPECT_EQ(lib.CallAndFetch("ProbeThrow", {0, std::string()}).text, "OK");
    // The library still works after the failures. Here the code is the sum itself and not a
    // length, so nothing is fetched.
    EXPECT_EQ(lib.Call("ProbeAdd", {40, 2}), 42);
}

TEST(ResultExchange, TextArgumentsMustBeUtf8) {
    const HostLibrary lib(PROBE_LIBRARY_A);
    const auto result = lib.CallAndFetch("ProbeData", {std::string("bad \xFF byte")});
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(result.text, "text argument is not valid UTF-8");
}

// Stores into both libraries before reading from either: with a shared buffer, a would answer with
// the texts of b. Fetch goes by the sign of the code, 6 for the result and -8 for the error.
TEST(ResultExchange, TwoLibrariesInOneProcessKeepTheirOwnBuffers) {
    const HostLibrary a(PROBE_LIBRARY_A);
    const HostLibrary b(PROBE_LIBRARY_B);
    ASSERT_EQ(a.Call("ProbeData", {std::string("from a")}), 6);
    ASSERT_EQ(a.Call("ProbeSetError", {std::string("a failed")}), -8);
    ASSERT_EQ(b.Call("ProbeData", {std::string("b")}), 1);
    ASSERT_EQ(b.Call("ProbeSetError", {std::string("b broke")}), -7);
    EXPECT_EQ(a.Fetch(6), "from a");
    EXPECT_EQ(a.Fetch(-8), "a failed");
    EXPECT_EQ(b.Fetch(1), "b");
    EXPECT_EQ(b.Fetch(-7), "b broke");
}

// In-process: the unit's own rules, which the libraries share.
TEST(ResultExchangeUnit, ErrorsAreTracedAndBadBytesReplaced) {
    // The tests of this program share the in-process buffers, so the test starts from empty ones
    // and clears them again at the end.
    common::ClearExchange();
    platform::MemoryTraceSink sink;
    EXPECT_EQ(common::SetError("disk full"), -9);
    bool traced = false;
    // Compares only the end of each line, as the trace puts its own prefix in front.
    for (const auto& line : sink.Lines()) traced = traced || line.ends_with(" Error:disk full");
    EXPECT_TRUE(traced);

    // A lone 0xFF becomes U+FFFD (3 bytes), so the host never sees bad UTF-8.
    EXPECT_EQ(common::SetData("a\xFF"), 4);
    char buffer[4];
    EXPECT_EQ(common::CopyData(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "a\xEF\xBF\xBD");
    common::ClearExchange();
    EXPECT_EQ(common::CopyData(buffer, 4), 0);
    EXPECT_EQ(common::CopyError(buffer, 4), 0);
}

TEST(ResultExchangeUnit, NamedGuardLeavesTheTraceOnEveryWayOut) {
    platform::MemoryTraceSink sink;
    const int32_t code =
        common::GuardExport("Broken", []() -> std::string { throw std::runtime_error("no"); });
    EXPECT_EQ(code, -2);
    std::vector<std::string> bodies;
    // Cuts the prefix up to and including the five characters of the separator, so only the
    // indented bodies are compared.
    for (const auto& line : sink.Lines()) bodies.push_back(line.substr(line.find("   | ") + 5));
    // The error is written inside the export's scope, one level deep.
    EXPECT_EQ(bodies, (std::vector<std::string>{" > Broken", "... Error:no", " < Broken"}));
    // The exception must close the scope too; otherwise later trace lines would stay indented.
    EXPECT_EQ(common::TheDebugOutput().CurrentDepth(), 0);
}

}  // namespace
