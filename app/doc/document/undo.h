// Undo and redo by snapshots: after each change the whole document is
// serialised (project text) into memory; undo and redo empty the document
// and read it back from another snapshot.  The editors only say that a
// change happened and describe it.  CUndo needs of the document nothing but
// its Serialize and DeleteContents.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/ui/archive.h"

// Document state outside the project text that rides with a snapshot.
struct TUndoViewState {
    int32_t modified = 0;
    bool scaffoldExists = false;
    bool listsDirty = false;
    bool scaffoldKept = false;
    bool showLevelNumbers = false;
    int32_t fieldDimensions = 0;
    bool showStripes = false;
    bool showWallPhotos = false;
    bool editorSwitchD = false;
    bool show3DWalls = false;
    bool showFacadeWalls = false;
    int32_t facadeSelection = -1;
    int32_t currentStripe = 0;

    bool operator==(const TUndoViewState&) const = default;
};

// One snapshot.
struct TUndoState {
    std::string bytes;        // the serialised document
    std::string description;  // shown in the Edit menu; empty for the first state
    TUndoViewState view;
};

class CUndo {
public:
    CUndo(int levels, uint32_t growSize);
    virtual ~CUndo();
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;

    // The document as it is now, after a change.  Nothing while suspended.
    // A snapshot whose writing fails is dropped (the lists stay as they
    // were) and false is returned.
    bool SaveUndoState(const std::string& description);
    // One state back / forward; false when there is none.
    bool Undo();
    bool Redo();
    void ClearRedo();
    void ClearUndo();

    // For the Edit menu.
    bool CanUndo() const { return m_undo.size() > 1; }
    bool CanRedo() const { return !m_redo.empty(); }
    int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
    int GetRedoCount() const { return static_cast<int>(m_redo.size()); }
    // Descriptions of the newest undo and redo states ("" when none).
    std::string GetUndoDescription() const;
    std::string GetRedoDescription() const;

    // No snapshots while suspended (nesting counts).
    void SuspendUndo() { ++m_suspension; }
    void ResumeUndo() {
        if (m_suspension > 0) --m_suspension;
    }
    // True while a snapshot is written or read: the document's Serialize
    // then handles the view state and skips file-only work.
    bool IsUndoBusy() const { return m_busy; }
    // The state being written or read; null otherwise.
    TUndoState* CurrentUndoState() const { return m_busy ? m_current : nullptr; }

    int GetUndoLevels() const { return m_levels; }

    // Implemented by the document: its serialisation and its emptying.
    virtual void Serialize(platform::Archive& archive) = 0;
    virtual void DeleteContents() = 0;

private:
    // Empties the document and reads the current state back.
    void LoadCurrent();
    void DropOldest();

    std::deque<std::unique_ptr<TUndoState>> m_undo;  // newest first
    std::deque<std::unique_ptr<TUndoState>> m_redo;  // newest first
    uint32_t m_growSize;
    int m_levels;
    int m_suspension = 0;
    TUndoState* m_current = nullptr;
    bool m_busy = false;
};
