/*
 * Holds the reported field and component records in memory and finds field records by their keys.
 * The item list owns the records in store order, while a two-step index (stripe and depth, then
 * column and level) and the set of deleted records point into it. DeleteFields may just note a
 * record as deleted, so code that walks the list or uses positions calls Settle first. Changes the
 * index cannot follow cheaply clear indexValid_, and the next keyed search rebuilds it. Where keys
 * repeat, the index names the first record in store order. The file also parses the list of
 * protective service numbers and provides the stores shared by the process.
 */
#include "rigging/storage/field_store.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/numbers.h"

namespace bravik {

// ---- TIsSchutzServiceNo --------------------------------------------------------------

namespace {

// The cast keeps bytes above 127 from turning negative and counting as blanks; control characters
// do count.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The item of a delimited list that starts with a quote: up to the closing
// quote, a doubled quote standing for one; the rest of the text when the
// closing quote is missing.  pos ends after the closing quote.
std::string QuotedItem(std::string_view text, size_t& pos) {
    // The caller must have pos on a quote. For the text "4""5",6 with pos 0 the item is 4"5 and
    // pos ends at 6, on the comma.
    std::string item;
    ++pos;  // the opening quote
    while (pos < text.size()) {
        if (text[pos] == '"') {
            if (pos + 1 < text.size() && text[pos + 1] == '"') {
                item.push_back('"');
                pos += 2;
                continue;
            }
            ++pos;
            return item;
        }
        item.push_back(text[pos++]);
    }
    return item;
}

// Items of a comma-delimited list in which only commas split: a trailing
// comma gives one more (empty) item, text after a closing quote starts an
// item of its own.
std::vector<std::string> SplitStrict(std::string_view text) {
    // The text 1,,"2"3, gives five items: 1, an empty one, 2, 3 and an empty one for the trailing
    // comma. Empty text gives none.
    std::vector<std::string> items;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '"') {
            items.push_back(QuotedItem(text, pos));
        } else {
            // Without a further comma find returns npos, which min cuts down to the end of the
            // text.
            const size_t end = std::min(text.find(',', pos), text.size());
            items.emplace_back(text.substr(pos, end - pos));
            pos = end;
        }
        if (pos < text.size() && text[pos] == ',') {
            if (pos + 1 == text.size()) items.emplace_back();
            ++pos;
        }
    }
    return items;
}

// An item that is no int32_t becomes -2 and keeps its place in the list: 12,4 5,3000000000 is
// stored as 12, -2, -2, and AsString writes it back that way. The range test comes before the
// cast, which would otherwise change the number silently.
int32_t ItemNumber(std::string_view item) {
    const std::string_view trimmed = Trim(item);
    if (trimmed.find_first_of(" \t") != std::string_view::npos) return -2;
    const auto value = platform::ParseInt(trimmed);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        return -2;
    }
    return static_cast<int32_t>(*value);
}

}  // namespace

std::string TIsSchutzServiceNo::AsString() const {
    std::string text;
    for (size_t i = 0; i < values_.size(); ++i) {
        if (i > 0) text.push_back(',');
        text += platform::FormatInt(values_[i]);
    }
    return text;
}

void TIsSchutzServiceNo::SetAsString(std::string_view text) {
    values_.clear();
    for (const std::string& item : SplitStrict(text)) values_.push_back(ItemNumber(item));
}

bool TIsSchutzServiceNo::IsSchutz(int32_t value) const {
    return std::find(values_.begin(), values_.end(), value) != values_.end();
}

// ---- TCompRecStorage -------------------------------------------------------------------

void TCompRecStorage::Add(std::unique_ptr<TCompRecC> cr) {
    // Refusing null here and in SetItems lets SortByKeys read through the pointers without a test.
    if (!cr) throw std::invalid_argument("TCompRecStorage.Add: no record");
    items_.push_back(std::move(cr));
}

TCompRecC& TCompRecStorage::Add(const TCompRec& rec) {
    auto copy = std::make_unique<TCompRecC>();
    copy->CopyFrom(rec);
    items_.push_back(std::move(copy));
    // The record lives on the heap, so the reference survives growth and sorting of the list; it
    // ends when SetItems replaces the record.
    return *items_.back();
}

void TCompRecStorage::SetItems(size_t i, std::unique_ptr<TCompRecC> value) {
    if (!value) throw std::invalid_argument("TCompRecStorage.SetItems: no record");
    items_.at(i) = std::move(value);
}

void TCompRecStorage::SortByKeys() {
    // The sort is stable: components with the same four keys stay in the order in which they were
    // added.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        if (a->StripeNo != b->StripeNo) return a->StripeNo < b->StripeNo;
        if (a->DepthNo != b->DepthNo) return a->DepthNo < b->DepthNo;
        if (a->ColumnNo != b->ColumnNo) return a->ColumnNo < b->ColumnNo;
        return a->LevelNo < b->LevelNo;
    });
}

// ---- TFieldRecStorage: records ---------------------------------------------------------

size_t TFieldRecStorage::KeyHash::operator()(const Key& k) const {
    // The casts make a key of -1 the 32-bit value 4294967295, with no sign bits spread over the
    // upper half. Multiplication binds tighter than ^, so each step multiplies first and then
    // mixes in the next key.
    uint64_t h = static_cast<uint32_t>(k.StripeNo);
    h = h * 1000003u ^ static_cast<uint32_t>(k.DepthNo);
    h = h * 1000003u ^ static_cast<uint32_t>(k.ColumnNo);
    h = h * 1000003u ^ static_cast<uint32_t>(k.LevelNo);
    return static_cast<size_t>(h ^ (h >> 29));
}

// comps_ takes its address from ownComps_, so the class must declare ownComps_ first, since
// members are initialized in declaration order.
TFieldRecStorage::TFieldRecStorage()
    : ownComps_(std::make_unique<TCompRecStorage>()), comps_(ownComps_.get()) {}

// The component store is borrowed and must outlive this object.
TFieldRecStorage::TFieldRecStorage(TCompRecStorage& comps) : comps_(&comps) {}

void TFieldRecStorage::IndexRecord(TFieldRecC& r) {
    // Neither emplace overwrites an entry, so records must be indexed in store order for the first
    // one to win.
    const auto [pair, fresh] = index_.try_emplace(PairKey(r.StripeNo, r.DepthNo));
    if (fresh) pair->second.first = &r;
    if (!pair->second.cells.emplace(PairKey(r.ColumnNo, r.LevelNo), &r).second) {
        duplicateKeys_ = true;
    }
}

void TFieldRecStorage::Settle() const {
    // Deleted records are destroyed here, in one pass however many DeleteFields calls noted them.
    // The set must be emptied at once, because a new record could be allocated at a freed address
    // and be taken for a deleted one.
    if (deleted_.empty()) return;
    std::erase_if(items_, [&](const std::unique_ptr<TFieldRecC>& r) {
        return deleted_.contains(r.get());
    });
    deleted_.clear();
}

void TFieldRecStorage::RebuildIndex() {
    // Without this, records already noted as deleted would return to the index.
    Settle();
    index_.clear();
    duplicateKeys_ = false;
    for (const auto& r : items_) IndexRecord(*r);
    indexValid_ = true;
}

TFieldRecC* TFieldRecStorage::FindIndexed(const Key& key) {
    if (!indexValid_) RebuildIndex();
    const auto pair = index_.find(PairKey(key.StripeNo, key.DepthNo));
    if (pair == index_.end()) return nullptr;
    const auto hit = pair->second.cells.find(PairKey(key.ColumnNo, key.LevelNo));
    return hit == pair->second.cells.end() ? nullptr : hit->second;
}

TFieldRecC& TFieldRecStorage::Append(std::unique_ptr<TFieldRecC> fr) {
    items_.push_back(std::move(fr));
    // The new record is last in store order, so an earlier one with the same keys keeps its place
    // in the index. An invalid index is left for the next search to rebuild.
    if (indexValid_) IndexRecord(*items_.back());
    return *items_.back();
}

void TFieldRecStorage::Rekey(const TFieldRecC& r, const Key& before) {
    const Key after = KeyOf(r);
    // The record already carries its new keys, and before holds the old ones. The index is mended
    // in place just for a new column or level within the same stripe and depth. With duplicates,
    // another record may now be the first under the old keys, which takes a rebuild to find.
    if (after == before || !indexValid_) return;
    if (duplicateKeys_ || r.StripeNo != before.StripeNo || r.DepthNo != before.DepthNo) {
        indexValid_ = false;
        return;
    }
    const auto pair = index_.find(PairKey(before.StripeNo, before.DepthNo));
    if (pair == index_.end()) {
        indexValid_ = false;
        return;
    }
    auto& cells = pair->second.cells;
    const auto old = cells.find(PairKey(before.ColumnNo, before.LevelNo));
    if (old == cells.end() || old->second != &r) {
        indexValid_ = false;
        return;
    }
    // Taken before the erase, which ends the iterator; r itself is const and cannot supply the
    // pointer the cell needs.
    TFieldRecC* record = old->second;
    cells.erase(old);
    const auto [hit, inserted] = cells.emplace(PairKey(after.ColumnNo, after.LevelNo), record);
    if (!inserted) {
        // Two records with these keys now: the first in store order is the
        // one the index names, which a rebuild finds.
        duplicateKeys_ = true;
        indexValid_ = false;
    }
}

TFieldRecC& TFieldRecStorage::Add(const TFieldRec& rec) {
    // A stripe record is sought by stripe and depth alone, because its ColumnNo and LevelNo are
    // counts that may differ in the new report.
    if (rec.DepthNo == 1) {
        if (TFieldRecC* target = FindFieldRec(rec.StripeNo, 1)) {
            // The stripe is reported again: it loses the columns beyond its
            // new column count (with all their levels up to the old count).
            target->CompCount = -1;
            // This must run before CopyFrom, while target still has the old counts. Going from 5
            // columns and 3 levels to 4 columns removes column 4 with levels -1 to 2. The call
            // covers depth 0, so target itself, at depth 1, stays.
            DeleteFields(rec.StripeNo, 0, rec.ColumnNo, rec.LevelNo, target->ColumnNo,
                         target->LevelNo);
            const Key before = KeyOf(*target);
            target->CopyFrom(rec);
            Rekey(*target, before);
            return *target;
        }
    } else if (TFieldRecC* target =
                   FindFieldRec(rec.StripeNo, rec.DepthNo, rec.ColumnNo, rec.LevelNo)) {
        target->CopyFrom(rec);  // the same keys
        return *target;
    }
    // A new record is keyed before it enters the store and its index.
    auto fresh = std::make_unique<TFieldRecC>();
    fresh->CopyFrom(rec);
    return Append(std::move(fresh));
}

void TFieldRecStorage::Add(std::unique_ptr<TFieldRecC> fr) {
    // Unlike the overload above, this one does not look for a record with the same keys, so
    // duplicates can enter the store.
    if (!fr) throw std::invalid_argument("TFieldRecStorage.Add: no record");
    Append(std::move(fr));
}

void TFieldRecStorage::PutComp(const TCompRec& rec) {
    // The component is kept even when no field record has its keys; then nothing is counted.
    comps_->Add(rec);
    if (TFieldRecC* field = FindFieldRec(rec.StripeNo, rec.DepthNo, rec.ColumnNo, rec.LevelNo)) {
        ++field->CompCount;
    }
}

TFieldRecC* TFieldRecStorage::FindFieldRec(int32_t stripeNo, int32_t depthNo) {
    // Returns the pair's first record in store order, whatever its column and level.
    if (!indexValid_) RebuildIndex();
    const auto hit = index_.find(PairKey(stripeNo, depthNo));
    return hit == index_.end() ? nullptr : hit->second.first;
}

TFieldRecC* TFieldRecStorage::FindFieldRec(int32_t stripeNo, int32_t depthNo, int32_t columnNo,
                                           int32_t levelNo) {
    return FindIndexed({stripeNo, depthNo, columnNo, levelNo});
}

TFieldRecC* TFieldRecStorage::FindFieldRec(int32_t stripeNo, int32_t columnNo, int32_t levelNo) {
    // The second argument here is the column, not the depth. Without a depth the index cannot
    // help, so the store is walked and the first match of any depth wins.
    Settle();
    for (const auto& r : items_) {
        if (r->StripeNo == stripeNo && r->ColumnNo == columnNo && r->LevelNo == levelNo) {
            return r.get();
        }
    }
    return nullptr;
}

int TFieldRecStorage::FindFieldRecI(int32_t stripeNo, int32_t depthNo, int32_t columnNo,
                                    int32_t levelNo) {
    const TFieldRecC* found = FindIndexed({stripeNo, depthNo, columnNo, levelNo});
    if (found == nullptr) return -1;
    // Removing deleted records shifts positions, so this comes before counting. The result holds
    // until records are removed again.
    Settle();
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == found) return static_cast<int>(i);
    }
    return -1;
}

void TFieldRecStorage::DeleteFields(int32_t stripeNo, int32_t depthNo, int32_t aColumnNo,
                                    int32_t /*aLevelNo*/, int32_t bColumnNo, int32_t bLevelNo) {
    // The column range excludes bColumnNo, and the levels run from -1, the column record, to
    // bLevelNo - 1. With 4, 6 and 3 for aColumnNo, bColumnNo and bLevelNo, columns 4 and 5 lose
    // levels -1 to 2.
    if (bColumnNo <= aColumnNo || bLevelNo <= -1) return;
    const auto inRange = [&](const TFieldRecC& r) {
        return r.ColumnNo >= aColumnNo && r.ColumnNo < bColumnNo && r.LevelNo >= -1 &&
               r.LevelNo < bLevelNo;
    };
    if (!indexValid_) RebuildIndex();
    if (!duplicateKeys_) {
        // Every key names one record, the one the index holds: the pair's
        // cells are the candidates, and the store is not walked.
        const auto pair = index_.find(PairKey(stripeNo, depthNo));
        if (pair == index_.end()) return;
        PairIndex& cells = pair->second;
        bool firstGone = false;
        for (auto cell = cells.cells.begin(); cell != cells.cells.end();) {
            TFieldRecC* r = cell->second;
            if (!inRange(*r)) {
                ++cell;
                continue;
            }
            // The record leaves the index now but stays allocated in the list until Settle.
            deleted_.insert(r);
            firstGone = firstGone || r == cells.first;
            cell = cells.cells.erase(cell);
        }
        // The pair's first record is found again in store order.
        if (firstGone) indexValid_ = false;
        return;
    }
    // Duplicate keys: one pass over the store, the first record of each key.
    Settle();
    // Later records with a key already seen stay: of two with the same keys the first goes, and
    // the rebuilt index then names the second.
    std::unordered_set<Key, KeyHash> seen;
    std::vector<bool> drop(items_.size(), false);
    bool any = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const TFieldRecC& r = *items_[i];
        if (r.StripeNo != stripeNo || r.DepthNo != depthNo || !inRange(r)) continue;
        if (seen.insert(KeyOf(r)).second) drop[i] = any = true;
    }
    if (!any) return;
    size_t out = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        // Closes the gaps in store order. Before the first gap a pointer is moved onto itself,
        // which unique_ptr survives unchanged.
        if (!drop[i]) items_[out++] = std::move(items_[i]);
    }
    items_.resize(out);
    indexValid_ = false;
}

void TFieldRecStorage::SetItems(size_t i, std::unique_ptr<TFieldRecC> value) {
    if (!value) throw std::invalid_argument("TFieldRecStorage.SetItems: no record");
    // Position i counts the records left after deletion. The index may still point to the replaced
    // record, hence the invalidation below.
    Settle();
    items_.at(i) = std::move(value);
    indexValid_ = false;
}

void TFieldRecStorage::Clear() {
    // The service list and the component store are not touched. An empty index is valid for an
    // empty store, so the records that follow are indexed as they arrive.
    items_.clear();
    deleted_.clear();
    index_.clear();
    indexValid_ = true;
    duplicateKeys_ = false;
}

// ---- service numbers ---------------------------------------------------------------------

void TFieldRecStorage::AddServiceNo(int32_t serviceNo) {
    if (!serviceList_) serviceList_.emplace();
    if (std::find(serviceList_->begin(), serviceList_->end(), serviceNo) == serviceList_->end()) {
        serviceList_->push_back(serviceNo);
    }
}

int TFieldRecStorage::ServiceNoCount() const {
    return serviceList_ ? static_cast<int>(serviceList_->size()) : 0;
}

int32_t TFieldRecStorage::GetService(int i) const {
    // Before the first AddServiceNo any index gives -1; afterwards one out of range throws.
    if (!serviceList_) return -1;
    if (i < 0 || static_cast<size_t>(i) >= serviceList_->size()) {
        throw std::out_of_range("service list index " + std::to_string(i) + " out of bounds");
    }
    return (*serviceList_)[static_cast<size_t>(i)];
}

// ---- protective parts ------------------------------------------------------------------

void TFieldRecStorage::UpdateIsSchutz() {
    // For every stripe number the last position of a protective depth-0
    // record: a stripe record before it takes the mark.
    std::unordered_map<int32_t, size_t> lastProtective;
    Settle();
    for (size_t i = 0; i < items_.size(); ++i) {
        const TFieldRecC& r = *items_[i];
        if (r.DepthNo == 0 && r.IsSchutz) lastProtective[r.StripeNo] = i;
    }
    // With a protective depth-0 record at position 7, a record of that stripe with depth 1 at
    // position 2 is marked, one at 9 is not. Marks are set here but not cleared.
    for (size_t s = 0; s < items_.size(); ++s) {
        TFieldRecC& stripe = *items_[s];
        if (stripe.DepthNo != 1) continue;
        const auto hit = lastProtective.find(stripe.StripeNo);
        if (hit != lastProtective.end() && hit->second > s) stripe.IsSchutz = true;
    }
}

// ---- the process's stores --------------------------------------------------------------

ResultStores& GlobalResultStores() {
    // Built on the first call and shared by all callers in the process.
    static ResultStores stores;
    return stores;
}

TFieldRecStorage& GlobalFieldRecStorage() {
    return GlobalResultStores().Fields;
}
TCompRecStorage& GlobalCompRecStorage() {
    return GlobalResultStores().Comps;
}

}  // namespace bravik
