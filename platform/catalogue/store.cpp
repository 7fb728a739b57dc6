/*
 * Opens and closes catalogue tables and moves readers' cursors through them. Init records an
 * opening in open_ and attaches the cursor; the other calls find that opening again through
 * TableOf. Rows are read when first needed and then kept in the cursor.
 */
#include "platform/catalogue/store.h"

#include "platform/catalogue/catalogue.h"

namespace platform::catalogue {

void CursorBase::Attach(const OpenTable& table) {
    Clear();
    table_name_ = table.name;
    generation_ = table.generation;
    position_ = 0;
    selected_ = false;
}

void CursorBase::Detach() {
    Clear();
    table_name_.clear();
    generation_ = 0;
    position_ = 0;
    selected_ = false;
}

bool CursorBase::AttachedTo(const OpenTable& table) const {
    // Generation 0 marks a detached cursor; Store numbers its openings from 1, so the two never
    // match.
    return generation_ != 0 && generation_ == table.generation;
}

void CursorBase::EnsureSelection(OpenTable& table) {
    if (selected_) return;
    Load(table);
    position_ = 0;
    selected_ = true;
}

OpenTable* Store::TableOf(CursorBase& cursor) {
    if (cursor.table_name().empty()) return nullptr;
    const auto found = open_.find(cursor.table_name());
    if (found == open_.end() || !cursor.AttachedTo(found->second)) {
        // Closed since, or reopened under a new generation; detaching drops the rows of the
        // earlier opening.
        cursor.Detach();
        return nullptr;
    }
    return &found->second;
}

int Store::Init(CursorBase& cursor, const char* path, const char* name) {
    if (path == nullptr || name == nullptr) return CAT_BAD_ARGUMENT;
    const auto canonical = CanonicalTableName(cursor.kind(), name);
    if (!canonical) return CAT_BAD_NAME;

    // A reader reads one table at a time; it must close the one it holds.
    if (const OpenTable* held = TableOf(cursor); held != nullptr && held->name != *canonical) {
        return CAT_BUSY;
    }
    // The path is ignored here: the table keeps the database it was opened with.
    if (const auto found = open_.find(*canonical); found != open_.end()) {
        cursor.Attach(found->second);
        return CAT_ALREADY_OPEN;
    }

    std::shared_ptr<Database> db = pool_.Acquire(path);
    if (!db) return CAT_NO_DATABASE;
    if (!HasLayout(*db, cursor.kind(), *canonical)) return CAT_NO_TABLE;

    // Entered only after the layout check, so a failed Init leaves no entry in open_.
    OpenTable& table = open_[*canonical];
    table = OpenTable{*canonical, next_generation_++, std::move(db)};
    cursor.Attach(table);
    return CAT_OK;
}

int Store::Done(CursorBase& cursor) {
    if (TableOf(cursor) == nullptr) return CAT_NOT_OPEN;
    open_.erase(cursor.table_name());
    cursor.Detach();
    return CAT_OK;
}

int Store::FindNext(CursorBase& cursor) {
    OpenTable* table = TableOf(cursor);
    if (table == nullptr) return CAT_NOT_OPEN;
    cursor.EnsureSelection(*table);
    const std::size_t count = cursor.Count();
    // With three rows the position goes 0, 1, 2, then 3 with CAT_END, and further calls stay at 3.
    if (cursor.position() + 1 < count) {
        cursor.set_position(cursor.position() + 1);
        return CAT_OK;
    }
    cursor.set_position(count);  // past the end: mode 0 finds nothing now
    return CAT_END;
}

int Store::FindFirst(CursorBase& cursor) {
    OpenTable* table = TableOf(cursor);
    if (table == nullptr) return CAT_NOT_OPEN;
    // Attaching again drops any search result, so the next line reads the whole table afresh.
    cursor.Attach(*table);
    cursor.EnsureSelection(*table);
    return cursor.Count() > 0 ? CAT_OK : CAT_NOT_FOUND;
}

}  // namespace platform::catalogue
