// The snapshot lists on their own, over a small document whose whole
// content is one text and one display value.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/doc/document/undo.h"

namespace {

// Minimal document for driving the snapshot lists: storing writes the text to the archive and puts
// the display value into the current undo state, and loading reverses both. The counters and the
// failure switch let the tests see how often the base class loads or empties it and what a failed
// write does.
class TextDocument : public CUndo {
public:
    TextDocument() : CUndo(8, 32768) {}

    void Serialize(platform::Archive& ar) override {
        if (ar.IsStoring()) {
            // Throws before anything is written, so the snapshot being taken cannot complete.
            if (failWrite) throw std::runtime_error("disk full");
            ar.WriteString(text);
            if (TUndoState* s = CurrentUndoState()) s->view.currentStripe = display;
        } else {
            std::string line;
            // Loading appends line by line, so old text has to go first or it would end up in
            // front of the restored text.
            text.clear();
            while (ar.ReadString(line)) text += line;
            if (const TUndoState* s = CurrentUndoState()) display = s->view.currentStripe;
            ++loads;
        }
    }
    void DeleteContents() override {
        text.clear();
        ++deletes;
    }

    // One change: the text grows by one letter and is recorded.
    void Change(char c) {
        text += c;
        // Recorded after the edit, so each snapshot holds the state its description led to.
        SaveUndoState(std::string("add ") + c);
    }

    std::string text;
    int display = 0;
    int loads = 0;
    int deletes = 0;
    bool failWrite = false;
};

TEST(Undo, NewDocumentOffersNoUndo) {
    TextDocument d;
    // The first snapshot is only the baseline; an undo needs an earlier state to return to.
    d.SaveUndoState("");
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(d.Undo());
    EXPECT_FALSE(d.Redo());
    EXPECT_EQ(d.loads, 0);
}

TEST(Undo, EightChangesUndoBackToTheStart) {
    TextDocument d;
    d.SaveUndoState("");
    for (char c : std::string("abcdefgh")) d.Change(c);
    // Eight changes plus the baseline: a limit of 8 undo steps means 9 stored states.
    EXPECT_EQ(d.GetUndoCount(), 9);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(d.Undo()) << i;
    EXPECT_EQ(d.text, "");
    EXPECT_FALSE(d.CanUndo()) << "no ninth undo";
    EXPECT_EQ(d.GetRedoCount(), 8);
    EXPECT_EQ(d.GetRedoDescription(), "add a");
}

TEST(Undo, NinthChangeDropsTheInitialState) {
    TextDocument d;
    d.SaveUndoState("");
    // Ten states are recorded, one over the 9 that fit, so the empty baseline drops out and "a"
    // becomes the oldest.
    for (char c : std::string("abcdefghi")) d.Change(c);
    EXPECT_EQ(d.GetUndoCount(), 9);
    int undos = 0;
    while (d.Undo()) ++undos;
    EXPECT_EQ(undos, 8);
    EXPECT_EQ(d.text, "a") << "ends at the state after the first change";
}

TEST(Undo, UndoRedoRestoresTextViewStateAndDescription) {
    TextDocument d;
    d.SaveUndoState("");
    // Set before the change, because the snapshot taken inside it captures the display value.
    d.display = 3;
    d.Change('x');
    d.display = 7;
    d.Change('y');
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.text, "x");
    EXPECT_EQ(d.display, 3) << "the view state of the snapshot, not the one before the undo";
    EXPECT_EQ(d.GetUndoDescription(), "add x");
    EXPECT_EQ(d.GetRedoDescription(), "add y");
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.text, "xy");
    EXPECT_EQ(d.display, 7);
    EXPECT_EQ(d.GetUndoDescription(), "add y");
    EXPECT_FALSE(d.CanRedo());
    // One undo and one redo, each a single load.
    EXPECT_EQ(d.deletes, 2) << "each load empties the document first";
    EXPECT_FALSE(d.IsUndoBusy());
}

TEST(Undo, NewChangeAfterUndoEmptiesRedo) {
    TextDocument d;
    d.SaveUndoState("");
    d.Change('a');
    d.Change('b');
    d.Undo();
    d.Change('c');
    EXPECT_FALSE(d.CanRedo());
    EXPECT_EQ(d.text, "ac");
}

TEST(Undo, RedoRefillsTheListWithinItsLimit) {
    TextDocument d;
    d.SaveUndoState("");
    for (char c : std::string("abcdefghi")) d.Change(c);  // 9 states: a..abcdefghi
    // Moves three of the 9 states to redo, leaving 6; redoing them must reach 9 again without
    // dropping the oldest.
    for (int i = 0; i < 3; ++i) d.Undo();
    EXPECT_EQ(d.text, "abcdef");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.text, "abcdefghi");
    EXPECT_EQ(d.GetUndoCount(), 9);
    EXPECT_EQ(d.GetRedoCount(), 0);
    int undos = 0;
    while (d.Undo()) ++undos;
    EXPECT_EQ(undos, 8);
    EXPECT_EQ(d.text, "a");
}

TEST(Undo, SuspendedSnapshotsAreNotTaken) {
    TextDocument d;
    d.SaveUndoState("");
    d.SuspendUndo();
    // Suspensions nest: after two, a single resume still leaves recording off, so neither 'a' nor
    // 'b' adds to the baseline.
    d.SuspendUndo();
    d.Change('a');
    d.ResumeUndo();
    d.Change('b');
    EXPECT_EQ(d.GetUndoCount(), 1);
    d.ResumeUndo();
    d.Change('c');
    EXPECT_EQ(d.GetUndoCount(), 2);
}

TEST(Undo, FailedSnapshotLeavesTheListsAlone) {
    TextDocument d;
    d.SaveUndoState("");
    d.Change('a');
    d.Change('b');
    // Leaves two undo states and one redo state, so damage to either list would show.
    d.Undo();
    d.failWrite = true;
    EXPECT_FALSE(d.SaveUndoState("broken"));
    EXPECT_EQ(d.GetUndoCount(), 2);
    EXPECT_EQ(d.GetUndoDescription(), "add a");
    EXPECT_TRUE(d.CanRedo()) << "a change that was not recorded does not end redo";
    // The busy state must end even when writing throws.
    EXPECT_FALSE(d.IsUndoBusy());
}

}  // namespace
