/*
 * Checks the message box service without opening a window: which answer the flags make the
 * default, and what the headless boxes record and return. The service keeps its backend and mode
 * in static state, so the tests that show boxes hold a ScopedHeadlessMessageBoxes, whose end
 * restores both. In unattended mode no box is recorded; the text goes to the line sink or, without
 * one, to the trace.
 */
#include "platform/ui/message_box.h"

#include "platform/base/trace_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(MessageBox, DefaultButtonFollowsFlags) {
    struct Case {
        unsigned flags;
        MessageBoxAnswer expected;
    };
    // The MB_DEFBUTTON flag counts through the buttons of the set: the second of OK and Cancel is
    // Cancel, the second of Abort, Retry and Ignore is Retry.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {0xE, IDOK},  // unknown button set counts as OK
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultAnswerOf(c.flags), c.expected) << std::hex << c.flags;
    }
}

TEST(MessageBox, HeadlessRecordsBoxesAndReturnsScriptedAnswers) {
    ScopedHeadlessMessageBoxes boxes;
    boxes->QueueAnswer(IDNO);
    boxes->QueueAnswer(IDCANCEL);  // not a button of the second box
    EXPECT_EQ(MessageBoxService::Show("Weiter?", "Bitte bestätigen", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    // Uses up the queued IDCANCEL although an OK box cannot return it, so the default comes back
    // and the next box finds no answer waiting.
    EXPECT_EQ(MessageBoxService::Show("Fehler", "Warnung!", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxService::Show("Noch einmal?", "x", MB_YESNO), IDYES);  // queue empty

    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Weiter?");
    EXPECT_EQ(shown[0].caption, "Bitte bestätigen");
    EXPECT_EQ(shown[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(shown[1].flags & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_EQ(boxes->PendingAnswers(), 0u);
}

TEST(MessageBox, UnattendedWritesLineAndTakesDefault) {
    ScopedHeadlessMessageBoxes boxes;
    std::vector<std::string> lines;
    MessageBoxService::SetLineSink([&](std::string_view line) { lines.emplace_back(line); });
    MessageBoxService::SetUnattended(true);
    boxes->QueueAnswer(IDNO);  // never consumed: no box is shown

    EXPECT_EQ(MessageBoxService::Show("Datei fehlt", "Warnung!", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxService::Show("Löschen?", "x", MB_YESNO | MB_DEFBUTTON2), IDNO);

    // The sink holds a reference to the local vector and must not outlive it.
    MessageBoxService::SetLineSink(nullptr);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(boxes->PendingAnswers(), 1u);
    EXPECT_EQ(lines, (std::vector<std::string>{"statt MessageBox: Datei fehlt",
                                               "statt MessageBox: Löschen?"}));
}

TEST(MessageBox, ScopeRestoresPreviousBackendAndMode) {
    ScopedHeadlessMessageBoxes outer;
    MemoryTraceSink trace;
    {
        ScopedHeadlessMessageBoxes inner;
        // Set in the inner scope on purpose: its end has to undo the mode, or the box after it
        // would not be recorded.
        MessageBoxService::SetUnattended(true);
        MessageBoxService::Show("inner", "c");  // no line sink: the trace gets it
    }
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"statt MessageBox: inner"});
    EXPECT_FALSE(MessageBoxService::Unattended());
    MessageBoxService::Show("outer", "c");
    ASSERT_EQ(outer->Shown().size(), 1u);
    EXPECT_EQ(outer->Shown()[0].text, "outer");
}

}  // namespace
}  // namespace platform
