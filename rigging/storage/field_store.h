// The kernel's store of every field record and component it reports to the
// program, with the operations on it: replacing a record reported again,
// counting components, turning stripe-relative positions into absolute ones
// (Analyse), totals of weights, times and prices, and the field file.
//
// The process keeps one pair of stores (GlobalResultStores); tests and other
// hosts make their own.  All searches run from the first record upward and
// take the first match.  Records handed out may be changed, except for their
// four keys (StripeNo, DepthNo, ColumnNo, LevelNo), which index the store:
// SetItems replaces a record with other keys.  Not thread-safe: the kernel
// runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rigging/bravik.h"
#include "rigging/storage/field_records.h"

namespace bravik {

// The protective service numbers (registry value "IsSchutz").
class TIsSchutzServiceNo {
public:
    // The numbers in order, joined by "," without blanks.
    std::string AsString() const;
    // Splits at commas only (blanks do not split; double quotes group an
    // item, a doubled quote inside stands for one), trims each item and
    // keeps it as a number; an item that is no 32-bit decimal integer counts
    // as -2.  An empty text gives an empty set.
    void SetAsString(std::string_view text);
    bool IsSchutz(int32_t value) const;
    const std::vector<int32_t>& Values() const { return values_; }

private:
    std::vector<int32_t> values_;
};

class TCompRecStorage {
public:
    TCompRecStorage() = default;
    TCompRecStorage(const TCompRecStorage&) = delete;
    TCompRecStorage& operator=(const TCompRecStorage&) = delete;

    // Appends the object; the store owns it from then on.
    void Add(std::unique_ptr<TCompRecC> cr);
    // Appends a copy of a reported component.
    TCompRecC& Add(const TCompRec& rec);
    size_t Count() const { return items_.size(); }
    // Throws std::out_of_range outside the store.
    TCompRecC& GetItems(size_t i) { return *items_.at(i); }
    const TCompRecC& GetItems(size_t i) const { return *items_.at(i); }
    void SetItems(size_t i, std::unique_ptr<TCompRecC> value);
    void Clear() { items_.clear(); }
    // Ascending by stripe, depth, column and level; equal keys keep their
    // order.  The field file is written in this order.
    void SortByKeys();

private:
    std::vector<std::unique_ptr<TCompRecC>> items_;
};

// A wall as Analyse needs it: plan points in millimetres.  A wall whose
// centre differs from its begin point is an arc.
struct WallLine {
    TRecPoint Begin{};
    TRecPoint End{};
    TRecPoint Centre{};
};
// The first wall with that number, or nullopt.
using WallLookup = std::function<std::optional<WallLine>(int32_t wallNo)>;

// Where a stripe's wall begins and which way it runs (metres, degrees).
struct WallOrigin {
    double X = 0;
    double Z = 0;
    double TurnDegrees = 0;  // 0 <= turn <= 360
    bool IsArc = false;
};
std::optional<WallOrigin> GetWallOrigin(const WallLookup& walls, int32_t stripeNo);

// The language of the article texts when the setting "Language" is empty.
inline constexpr std::string_view kDefaultLocalTitle = "de-DE";

class TFieldRecStorage {
public:
    // With a component store of its own.
    TFieldRecStorage();
    // Components go to comps, which must outlive the store.
    explicit TFieldRecStorage(TCompRecStorage& comps);
    TFieldRecStorage(const TFieldRecStorage&) = delete;
    TFieldRecStorage& operator=(const TFieldRecStorage&) = delete;

    // ---- reported records ------------------------------------------------------
    // Adds a reported record or refills the one with its keys.  A stripe
    // record reported again gets CompCount -1 and loses the columns beyond
    // its new column count (DeleteFields).  A level, column or start record
    // reported again keeps its CompCount and sums.
    TFieldRecC& Add(const TFieldRec& rec);
    // Appends the object as it is; the store owns it.
    void Add(std::unique_ptr<TFieldRecC> fr);
    // Stores a copy of the component in the component store and counts it on
    // the field record with its four keys, if there is one.
    void PutComp(const TCompRec& rec);

    // ---- lookups (first match, null / -1 when none) ----------------------------
    TFieldRecC* FindFieldRec(int32_t stripeNo, int32_t depthNo);
    TFieldRecC* FindFieldRec(int32_t stripeNo, int32_t depthNo, int32_t columnNo, int32_t levelNo);
    // Three keys: stripe, column and level, at any depth.
    TFieldRecC* FindFieldRec(int32_t stripeNo, int32_t columnNo, int32_t levelNo);
    int FindFieldRecI(int32_t stripeNo, int32_t depthNo, int32_t columnNo, int32_t levelNo);

    // For every column c in [aColumnNo, bColumnNo) and level l in
    // [-1, bLevelNo) deletes the first record with (stripeNo, depthNo, c, l).
    // aLevelNo does not narrow the levels.
    void DeleteFields(int32_t stripeNo, int32_t depthNo, int32_t aColumnNo, int32_t aLevelNo,
                      int32_t bColumnNo, int32_t bLevelNo);

    // ---- absolute positions --------------------------------------------------------
    // AnalyseStripe for stripes 1, 2, 3, ... up to the first that answers
    // false.  Changes the records in place: running it twice transforms twice.
    void Analyse(const WallLookup& walls);
    // False when the stripe has no stripe record or no wall.
    bool AnalyseStripe(int32_t stripeNo, const WallLookup& walls);

    // ---- weights, times, prices ----------------------------------------------------
    // Totals, on each record, the articles (system database
    // base/control/CorVaneData_system.sqlite) of the parts that the
    // program's export base/Import/Polling.xml places at the record's
    // stripe, column and level (any depth), marks records with a protective
    // part, and writes base/Export/Artcles.csv and
    // base/Export/MissingArtcles.txt: also when a step fails, with what was
    // found, and then throws the error.  localTitle: the language of the
    // article texts (kDefaultLocalTitle when empty); isSchutz: the
    // protective service numbers as the registry holds them.
    // hostExport: the export's file name in Import (the polled project's
    // name when the program gave one).
    void UpdateWeightTimePrice(const std::filesystem::path& base, std::string localTitle,
                               std::string_view isSchutz,
                               std::string_view hostExport = "Polling.xml");
    // Passes IsSchutz from depth-0 records to the stripe record before them.
    void UpdateIsSchutz();

    // ---- the field file ----------------------------------------------------------------
    // The whole file text (lines ended by CR LF).  Sorts the component store.
    std::string FileText(bool useSpace);
    // The same text handed to sink a piece at a time.
    void WriteText(bool useSpace, const std::function<void(std::string_view)>& sink);
    // Writes FileText atomically; throws platform::IoError when it cannot.
    void SaveToFile(const std::filesystem::path& fileName, bool useSpace);
    // Appends the "F," rows of a plain field file.  Throws platform::IoError
    // when the file cannot be read; malformed rows read as zeros.
    void LoadFromFile(const std::filesystem::path& fileName);
    void LoadFromText(std::string_view text);

    // ---- service numbers of the project ----------------------------------------
    void AddServiceNo(int32_t serviceNo);
    int ServiceNoCount() const;
    // -1 without a list; throws std::out_of_range outside it.
    int32_t GetService(int i) const;

    // ---- items -------------------------------------------------------------------------
    size_t Count() const { return items_.size() - deleted_.size(); }
    // Throws std::out_of_range outside the store.
    TFieldRecC& GetItems(size_t i) {
        Settle();
        return *items_.at(i);
    }
    const TFieldRecC& GetItems(size_t i) const {
        Settle();
        return *items_.at(i);
    }
    void SetItems(size_t i, std::unique_ptr<TFieldRecC> value);
    void Clear();

    TCompRecStorage& Comps() { return *comps_; }
    TIsSchutzServiceNo& IsSchutzServiceNo() { return isSchutz_; }
    // The system database of the last UpdateWeightTimePrice.
    const std::filesystem::path& SystemDatabaseName() const { return systemDatabaseName_; }

private:
    struct Key {
        int32_t StripeNo, DepthNo, ColumnNo, LevelNo;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const TFieldRecC& r) { return {r.StripeNo, r.DepthNo, r.ColumnNo, r.LevelNo}; }
    static uint64_t PairKey(int32_t a, int32_t b) {
        return (uint64_t{static_cast<uint32_t>(a)} << 32) | static_cast<uint32_t>(b);
    }
    // The records of one (stripe, depth) pair: the first of them, and the
    // first of each (column, level).
    struct PairIndex {
        TFieldRecC* first = nullptr;
        std::unordered_map<uint64_t, TFieldRecC*> cells;
    };

    TFieldRecC* FindIndexed(const Key& key);
    void RebuildIndex();
    // Indexes the record appended last (keys first seen there are its).
    void IndexRecord(TFieldRecC& r);
    // Takes the records deleted since the last call out of the store; every
    // use of positions or of the whole store comes after it.
    void Settle() const;
    TFieldRecC& Append(std::unique_ptr<TFieldRecC> fr);
    // Moves record r, whose keys were `before`, to its new keys in the index.
    void Rekey(const TFieldRecC& r, const Key& before);
    // AnalyseStripe on the stripe's depth-0 records (in store order).
    bool AnalyseStripe(int32_t stripeNo, const WallLookup& walls,
                       const std::vector<TFieldRecC*>& own);

    std::unique_ptr<TCompRecStorage> ownComps_;
    TCompRecStorage* comps_;
    // In store order.  Records DeleteFields removes stay here, out of the
    // index, until the next Settle: a stripe reported again removes a few of
    // its records, and closing the gap at once moved the whole store (and
    // re-indexed it) once per stripe.
    mutable std::vector<std::unique_ptr<TFieldRecC>> items_;
    mutable std::unordered_set<const TFieldRecC*> deleted_;
    // The index of the store by (stripe, depth), then by (column, level):
    // a run reports one stripe after the other, so the cells searched are
    // few and near each other however large the store grows.  It names
    // records, not positions, so closing gaps leaves it as it is.  A record
    // enters the store with its keys, so adding never invalidates it;
    // removals with duplicate keys and SetItems rebuild it.
    std::unordered_map<uint64_t, PairIndex> index_;
    bool indexValid_ = true;
    // Whether two records share their four keys (possible through the
    // object Add and LoadFromFile); re-keying then rebuilds the index.
    bool duplicateKeys_ = false;
    std::optional<std::vector<int32_t>> serviceList_;
    TIsSchutzServiceNo isSchutz_;
    std::filesystem::path systemDatabaseName_;
};

// The process's pair of stores: what the kernel reports goes here.
struct ResultStores {
    TCompRecStorage Comps;
    TFieldRecStorage Fields{Comps};
    void Clear() {
        Fields.Clear();
        Comps.Clear();
    }
};

ResultStores& GlobalResultStores();
TFieldRecStorage& GlobalFieldRecStorage();
TCompRecStorage& GlobalCompRecStorage();

}  // namespace bravik
