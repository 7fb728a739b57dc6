/*
 * Runs the life of documents through a test application: creating, updating views, saving,
 * opening, closing and the list of recent files. File dialogs and message boxes take their answers
 * from queues, so a test queues these before the command that asks. Each test works on real files
 * in its own temporary folder, which is removed afterwards. Closed frames are freed only when
 * RunUntilIdle is called, which decides how long a test may still look at their views.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "platform/base/files.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read yields a marker text, so a comparison fails with a readable message
// instead of an exception.
std::string Slurp(const fs::path& p) {
    return ReadFile(p).value_or("<missing>");
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this test's own: never a path inside whatever folder
        // the test happens to be started from.
        std::string tmpl = (fs::temp_directory_path() / "corvane-ui-docs-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so it needs the writable buffer. If
        // it fails, the assertion leaves SetUp with dir still empty.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // An empty dir means that no folder was made, and nothing may be removed then. The error
        // code keeps a failed removal from throwing.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // Uses forward slashes, the form the tests compare with the document's path name.
    std::string PathOf(const std::string& name) const { return (dir / name).generic_string(); }

    fs::path dir;
    TestApp app;
    ScopedHeadlessMessageBoxes boxes;
};

TEST_F(DocumentTest, HintReachesEveryViewButTheSender) {
    TextDoc* doc = app.NewDoc();
    ASSERT_NE(doc, nullptr);
    // Two more frames on the same document, as a second template would open.
    ASSERT_NE(app.docTemplate->CreateNewFrame(*doc), nullptr);
    Frame* third = app.docTemplate->CreateNewFrame(*doc);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 3u);
    auto* a = static_cast<RecordingView*>(doc->GetViews()[0]);
    auto* b = static_cast<RecordingView*>(doc->GetViews()[1]);
    auto* c = static_cast<RecordingView*>(doc->GetViews()[2]);
    // Drops whatever was recorded while the frames were opened, so that the count of 1 below
    // refers to this update alone.
    for (auto* v : {a, b, c}) v->hints.clear();

    int object = 0;
    doc->UpdateAllViews(b, 11, &object);
    EXPECT_TRUE(b->hints.empty());
    for (auto* v : {a, c}) {
        ASSERT_EQ(v->hints.size(), 1u);
        EXPECT_EQ(v->hints[0].sender, b);
        EXPECT_EQ(v->hints[0].hint, 11);
        EXPECT_EQ(v->hints[0].object, &object);
    }
    // Without a sender everybody hears it.
    doc->UpdateAllViews(nullptr, 20);
    // a and c already hold the hint 11, so the newest entry is the one to look at.
    for (auto* v : {a, b, c}) EXPECT_EQ(v->hints.back().hint, 20);
}

TEST_F(DocumentTest, ViewClosedByAnotherViewDuringUpdateIsSkipped) {
    TextDoc* doc = app.NewDoc();
    Frame* second = app.docTemplate->CreateNewFrame(*doc);
    ASSERT_NE(second, nullptr);
    auto* first = static_cast<RecordingView*>(doc->GetViews()[0]);
    auto* closing = static_cast<RecordingView*>(doc->GetViews()[1]);
    closing->hints.clear();
    // The first view closes the other frame when it sees the hint.
    first->onHint = [&](long) { second->OnClose(); };

    // The list of views shrinks from two to one while the update is walking through it. The walk
    // must notice that the second view has left and not call it.
    doc->UpdateAllViews(nullptr, 5);
    EXPECT_EQ(doc->GetViews().size(), 1u);
    // The closed view can still be read here, because its frame is freed only by RunUntilIdle
    // below; this check has to stay before that call.
    EXPECT_TRUE(closing->hints.empty());
    app.RunUntilIdle();  // the closed frame is freed here
}

TEST_F(DocumentTest, NewDocumentGetsNumberedTitleInitialUpdateAndActiveFrame) {
    TextDoc* one = app.NewDoc();
    TextDoc* two = app.NewDoc();
    EXPECT_EQ(one->GetTitle(), "Projekt1");
    EXPECT_EQ(two->GetTitle(), "Projekt2");
    EXPECT_EQ(FirstView(*one)->initialUpdates, 1);
    EXPECT_FALSE(one->IsModified());
    // The document created last has the active frame.
    EXPECT_EQ(app.mainFrame->MDIGetActive(), FrameOf(*two));
    EXPECT_EQ(FrameOf(*two)->GetWindowText(), "Projekt2");
}

TEST_F(DocumentTest, SaveAsAddsExtensionWritesFileAndTakesNameAndPath) {
    TextDoc* doc = app.NewDoc();
    doc->text = "walls 4";
    doc->SetModifiedFlag();
    // Given without an extension; the save has to add ".tkp".
    Headless().QueueFileAnswer(PathOf("house"));

    EXPECT_TRUE(app.SendCommand(ID_FILE_SAVE));  // no path yet: asks for a name
    ASSERT_EQ(Headless().ShownFileDialogs().size(), 1u);
    const FileDialogRequest& asked = Headless().ShownFileDialogs()[0];
    EXPECT_FALSE(asked.open);
    // The suggested name is the document's title plus the default extension.
    EXPECT_EQ(asked.fileName, "Projekt1.tkp");
    EXPECT_EQ(asked.defaultExt, "tkp");
    EXPECT_EQ(Slurp(dir / "house.tkp"), "walls 4");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), PathOf("house.tkp"));
    EXPECT_EQ(doc->GetTitle(), "house.tkp");

    // Saving again needs no dialog.
    doc->text = "walls 5";
    // No file answer is queued and the modified flag is not set this time; the command still
    // writes to the known path.
    EXPECT_TRUE(app.SendCommand(ID_FILE_SAVE));
    EXPECT_EQ(Headless().ShownFileDialogs().size(), 1u);
    EXPECT_EQ(Slurp(dir / "house.tkp"), "walls 5");
}

TEST_F(DocumentTest, SaveOverExistingFileAsksFirst) {
    std::ofstream(dir / "old.tkp") << "precious";
    TextDoc* doc = app.NewDoc();
    doc->text = "new";
    // No to the overwrite question returns to the dialog, which is then cancelled.
    Headless().QueueFileAnswer(PathOf("old.tkp"));
    Headless().QueueFileCancel();
    // The answers interleave: the first dialog gives old.tkp, this No sends the user back to a
    // second dialog, and the queued cancel ends that one.
    boxes->QueueAnswer(IDNO);
    // A null path makes DoSave ask for a name.
    EXPECT_FALSE(doc->DoSave(nullptr));
    EXPECT_EQ(Slurp(dir / "old.tkp"), "precious");
    EXPECT_EQ(Headless().ShownFileDialogs().size(), 2u);

    Headless().QueueFileAnswer(PathOf("old.tkp"));
    boxes->QueueAnswer(IDYES);
    EXPECT_TRUE(doc->DoSave(nullptr));
    EXPECT_EQ(Slurp(dir / "old.tkp"), "new");
}

TEST_F(DocumentTest, FailedSaveKeepsOldFileAndModifiedFlag) {
    std::ofstream(dir / "keep.tkp") << "version 1";
    TextDoc* doc = app.NewDoc();
    doc->text = "version 2";
    doc->SetModifiedFlag();
    // Makes the document fail while writing; the old content must survive this, so it may not be
    // lost before the new text is complete.
    doc->failWriting = true;
    const std::string path = PathOf("keep.tkp");
    // A given path is used without a dialog. The single box expected below is the failure message,
    // so no overwrite question is asked either.
    EXPECT_FALSE(doc->DoSave(&path));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Slurp(dir / "keep.tkp"), "version 1");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, GetDocumentTexts().failedToSave);
    // The document must not take over a path it could not save to.
    EXPECT_NE(doc->GetPathName(), path);

    // A folder that does not exist fails the same way.
    doc->failWriting = false;
    const std::string nowhere = PathOf("missing/dir/x.tkp");
    EXPECT_FALSE(doc->DoSave(&nowhere));
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentTest, OpenThroughFileDialogReadsTheFile) {
    // Binary mode keeps the \r\n exactly as written. Reading drops both kinds of line end, which
    // is why the two lines arrive joined.
    std::ofstream(dir / "plan.tkp", std::ios::binary) << "line one\r\nline two\n";
    Headless().QueueFileAnswer(PathOf("plan.tkp"));
    EXPECT_TRUE(app.SendCommand(ID_FILE_OPEN));
    const auto docs = app.GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    auto* doc = static_cast<TextDoc*>(docs[0]);
    EXPECT_EQ(doc->text, "line oneline two");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "plan.tkp");
    ASSERT_EQ(Headless().ShownFileDialogs().size(), 1u);
    EXPECT_TRUE(Headless().ShownFileDialogs()[0].open);
    EXPECT_TRUE(Headless().ShownFileDialogs()[0].flags & OFN_FILEMUSTEXIST);

    // The same file again only brings the open document forward.
    EXPECT_EQ(app.OpenDocumentFile(PathOf("plan.tkp")), doc);
    EXPECT_EQ(app.GetDocuments().size(), 1u);
}

TEST_F(DocumentTest, OpenFailuresReportAndLeaveNoDocument) {
    std::ofstream(dir / "broken.tkp") << "a\nb\n";
    struct Case {
        std::string name;
        bool failReading;
    };
    for (const Case& c : {Case{"broken.tkp", true}, Case{"absent.tkp", false}}) {
        boxes->Clear();
        // A plain bool that the lambda can copy, so the template's factory does not refer to the
        // loop variable.
        const bool failReading = c.failReading;
        // A template whose documents may fail half way through reading.
        DocTemplate failing(
            kTemplateId, kDocString,
            [failReading] {
                auto d = std::make_unique<TextDoc>();
                d->failReading = failReading;
                return d;
            },
            [] { return std::make_unique<TestFrame>(); },
            [] { return std::make_unique<RecordingView>(); });
        const std::string path = PathOf(c.name);
        EXPECT_EQ(failing.OpenDocumentFile(&path), nullptr) << c.name;
        // This template is separate from the application's own, so it is asked for its documents
        // directly.
        EXPECT_TRUE(failing.GetDocuments().empty()) << c.name;
        ASSERT_EQ(boxes->Shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes->Shown()[0].text, GetDocumentTexts().failedToOpen);
        // The frame must be gone as well, not just the document.
        EXPECT_TRUE(app.mainFrame->GetChildren().empty()) << c.name;
        // Lets pending cleanup run while the failing template still exists; it is destroyed at the
        // end of this pass.
        app.RunUntilIdle();
    }
}

TEST_F(DocumentTest, EmptyFileOpensAsEmptyDocument) {
    std::ofstream(dir / "empty.tkp").close();
    // A file of no length is valid input, unlike an absent one: the result is a document, not
    // null.
    auto* doc = static_cast<TextDoc*>(app.OpenDocumentFile(PathOf("empty.tkp")));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text, "");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentTest, ClosingModifiedDocumentAsks) {
    struct Case {
        MessageBoxAnswer answer;
        bool closed;
    };
    // The document kept by Cancel stays open during the second pass, so the check below looks for
    // this very document instead of counting.
    for (const Case& c : {Case{IDCANCEL, false}, Case{IDNO, true}}) {
        TextDoc* doc = app.NewDoc();
        doc->SetModifiedFlag();
        boxes->Clear();
        boxes->QueueAnswer(c.answer);
        // Closes the document's only frame, so the unsaved changes would be lost with it; that is
        // what triggers the question.
        FrameOf(*doc)->OnClose();
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].text, "Save changes to " + doc->GetTitle() + "?");
        const auto docs = app.GetDocuments();
        // Compares the pointer only, since after No the document may no longer be used. For Cancel
        // it must still be listed, for No it must not.
        EXPECT_EQ(std::find(docs.begin(), docs.end(), doc) != docs.end(), !c.closed) << c.answer;
        app.RunUntilIdle();
    }
}

TEST_F(DocumentTest, ClosingOneOfSeveralFramesKeepsTheDocumentWithoutAsking) {
    TextDoc* doc = app.NewDoc();
    doc->SetModifiedFlag();
    Frame* second = app.docTemplate->CreateNewFrame(*doc);
    ASSERT_NE(second, nullptr);
    // Another frame still shows the document, so nothing is lost and no question is due, although
    // it is modified.
    second->OnClose();
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(app.GetDocuments().size(), 1u);
}

TEST_F(DocumentTest, RecentFilesAreKeptNewestFirstAndBounded) {
    app.SetRegistryKey("Test Company");
    // Room for two names: after opening a, b and c the list is c, b, and a has dropped out.
    app.LoadStdProfileSettings(2);
    for (const char* name : {"a.tkp", "b.tkp", "c.tkp"}) std::ofstream(dir / name) << name;
    app.OpenDocumentFile(PathOf("a.tkp"));
    app.OpenDocumentFile(PathOf("b.tkp"));
    app.OpenDocumentFile(PathOf("c.tkp"));
    EXPECT_EQ(app.GetRecentFiles(), (std::vector<std::string>{PathOf("c.tkp"), PathOf("b.tkp")}));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), PathOf("c.tkp"));

    // A recent file that is gone leaves the list when chosen.
    fs::remove(dir / "b.tkp");
    // If b.tkp were still open, choosing it could simply bring that document forward; once closed,
    // it has to be read from the disk, where it is missing.
    app.CloseAllDocuments(false);
    // The offset counts from 0, so +1 is the second entry, b.tkp.
    app.SendCommand(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(app.GetRecentFiles(), (std::vector<std::string>{PathOf("c.tkp")}));
}

}  // namespace
}  // namespace platform::testing
