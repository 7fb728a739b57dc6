/*
 * Keeps two stacks of document snapshots, with the current state at the front of the undo stack.
 * Saving pushes a new front and discards the redo stack; undo and redo move one snapshot across
 * and then reload whatever is now in front.
 */
#include "app/doc/document/undo.h"

#include <exception>
#include <utility>

#include "app/doc/log_file.h"

namespace {

// Sets the busy flag for a scope; cleared again however the scope ends.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};

}  // namespace

// A negative level count becomes 0, which keeps only the current state and leaves nothing to undo.
CUndo::CUndo(int levels, uint32_t growSize)
    : m_growSize(growSize), m_levels(levels < 0 ? 0 : levels) {}

CUndo::~CUndo() {
    ClearUndo();
    ClearRedo();
}

void CUndo::ClearRedo() {
    m_redo.clear();
}

void CUndo::ClearUndo() {
    m_undo.clear();
}

void CUndo::DropOldest() {
    // Runs before a push, so the stack settles at m_levels + 1: with 2 levels, a size of 3 drops
    // to 2 and the push restores 3, the current state plus two steps back.
    if (static_cast<int>(m_undo.size()) > m_levels) m_undo.pop_back();
}

bool CUndo::SaveUndoState(const std::string& description) {
    // Suspension counts as success, so true does not prove that a snapshot was stored.
    if (m_suspension > 0) return true;
    auto state = std::make_unique<TUndoState>();
    state->description = description;
    state->bytes.reserve(m_growSize);
    {
        BusyScope busy(m_busy);
        m_current = state.get();
        try {
            auto archive = platform::Archive::ForStoring();
            Serialize(archive);
            state->bytes = archive.TakeBytes();
        } catch (const std::exception& e) {
            // A half-written snapshot would restore a damaged document later.
            m_current = nullptr;
            LogPrintf("Undo state '%s' not saved: %s", description, e.what());
            return false;
        }
        m_current = nullptr;
    }
    // The stacks change only from here on, after serialising has succeeded.
    DropOldest();
    m_undo.push_front(std::move(state));
    ClearRedo();
    return true;
}

bool CUndo::Undo() {
    // The last snapshot is the current state and must stay, as LoadCurrent reads the front without
    // checking.
    if (m_undo.size() <= 1) return false;
    m_redo.push_front(std::move(m_undo.front()));
    m_undo.pop_front();
    LoadCurrent();
    return true;
}

bool CUndo::Redo() {
    if (m_redo.empty()) return false;
    auto state = std::move(m_redo.front());
    m_redo.pop_front();
    DropOldest();
    m_undo.push_front(std::move(state));
    LoadCurrent();
    return true;
}

void CUndo::LoadCurrent() {
    BusyScope busy(m_busy);
    m_current = m_undo.front().get();
    DeleteContents();
    try {
        auto archive = platform::Archive::ForLoading(m_current->bytes);
        Serialize(archive);
    } catch (const std::exception& e) {
        // The reader has reported what it could not read; the document keeps
        // what was read before.
        LogPrintf("Undo state '%s' not fully read: %s", m_current->description, e.what());
    }
    m_current = nullptr;
}

std::string CUndo::GetUndoDescription() const {
    // The front describes the change that led to the current state, the one Undo would reverse.
    return m_undo.empty() ? std::string() : m_undo.front()->description;
}

std::string CUndo::GetRedoDescription() const {
    return m_redo.empty() ? std::string() : m_redo.front()->description;
}
