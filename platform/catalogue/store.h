// The open tables of the process and the cursors of the readers.
//
// A table is open once, whoever opened it; each reader (family of entry
// points) has its own cursor on it.  Closing a table ends every cursor on it,
// also those of readers that found it open already; a cursor notices that
// through the generation number of the opening it belongs to.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/catalogue/database.h"
#include "platform/catalogue/records.h"
#include "platform/catalogue/table_name.h"

namespace platform::catalogue {

struct OpenTable {
    std::string name;  // canonical
    std::uint64_t generation = 0;
    std::shared_ptr<Database> db;
};

class CursorBase {
public:
    explicit CursorBase(TableKind kind) : kind_(kind) {}
    virtual ~CursorBase() = default;

    TableKind kind() const { return kind_; }

    // The state of a cursor that was just attached to a table: it stands on
    // the first record of the whole table, read when first needed.
    void Attach(const OpenTable& table);
    void Detach();
    bool AttachedTo(const OpenTable& table) const;
    const std::string& table_name() const { return table_name_; }

    // Reads the whole table unless the cursor holds a selection already.
    void EnsureSelection(OpenTable& table);
    virtual std::size_t Count() const = 0;
    std::size_t position() const { return position_; }
    void set_position(std::size_t position) { position_ = position; }

protected:
    virtual void Load(OpenTable& table) = 0;
    virtual void Clear() = 0;
    void MarkSelected() { selected_ = true; }

private:
    TableKind kind_;
    std::string table_name_;
    std::uint64_t generation_ = 0;
    std::size_t position_ = 0;
    bool selected_ = false;
};

template <class Rec>
class Cursor final : public CursorBase {
public:
    using CursorBase::CursorBase;

    std::size_t Count() const override { return rows_.size(); }
    const Rec* Current() const { return position() < rows_.size() ? &rows_[position()] : nullptr; }
    // Makes `rows` the selection, standing on its first record.
    void Select(std::vector<Rec> rows) {
        rows_ = std::move(rows);
        set_position(0);
        MarkSelected();
    }

protected:
    void Load(OpenTable& table) override { rows_ = ReadAll<Rec>(*table.db, table.name); }
    void Clear() override { rows_.clear(); }

private:
    std::vector<Rec> rows_;
};

class Store {
public:
    int Init(CursorBase& cursor, const char* path, const char* name);
    int Done(CursorBase& cursor);
    // The table the cursor reads, or nullptr when it was closed.
    OpenTable* TableOf(CursorBase& cursor);
    // Moves to the next record of the selection.
    int FindNext(CursorBase& cursor);
    // Moves to the first record of the whole table.
    int FindFirst(CursorBase& cursor);

    // Mode 0: copies the current record.
    template <class Rec>
    int Current(Cursor<Rec>& cursor, Rec& out) {
        OpenTable* table = TableOf(cursor);
        if (table == nullptr) return CAT_NOT_OPEN;
        cursor.EnsureSelection(*table);
        const Rec* current = cursor.Current();
        if (current == nullptr) return CAT_NOT_FOUND;
        out = *current;
        return CAT_OK;
    }

    // A search mode: `find` (Database&, table name) gives the selection.
    template <class Rec, class Find>
    int Search(Cursor<Rec>& cursor, Rec& out, Find find) {
        OpenTable* table = TableOf(cursor);
        if (table == nullptr) return CAT_NOT_OPEN;
        cursor.Select(find(*table->db, table->name));
        const Rec* current = cursor.Current();
        if (current == nullptr) return CAT_NOT_FOUND;
        out = *current;
        return CAT_OK;
    }

private:
    DatabasePool pool_;
    std::map<std::string, OpenTable> open_;
    std::uint64_t next_generation_ = 1;
};

}  // namespace platform::catalogue
