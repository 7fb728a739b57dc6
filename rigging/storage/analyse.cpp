// Analyse: the final pass reports a stripe's records relative to the stripe
// (a reference point, a start offset, per column an offset vector, per level
// a height step); the field file holds absolute positions.

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rigging/storage/field_store.h"

namespace bravik {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

double ToRadians(double degrees) {
    return degrees / 180 * kPi;
}
double ToDegrees(double radians) {
    return radians / kPi * 180;
}

// Into 0 .. 2 pi by one step.
double OneTurn(double a) {
    if (a < 0) return a + kTwoPi;
    if (a > kTwoPi) return a - kTwoPi;
    return a;
}

// The depth-0 records of one stripe by (column, level), the first of each
// key, with the largest column and level present.
class StripeRecords {
public:
    StripeRecords(const std::vector<TFieldRecC*>& records) {
        for (TFieldRecC* r : records) {
            byKey_.emplace(std::make_pair(r->ColumnNo, r->LevelNo), r);
            maxColumn_ = std::max(maxColumn_, r->ColumnNo);
            maxLevel_ = std::max(maxLevel_, r->LevelNo);
        }
    }
    TFieldRecC* At(int64_t c, int64_t l) const {
        const auto hit = byKey_.find({static_cast<int32_t>(c), static_cast<int32_t>(l)});
        return hit == byKey_.end() ? nullptr : hit->second;
    }
    // The loops over a count from the stripe record stop after the last
    // column (level) that has a record: beyond it there is nothing to change,
    // and the count may be far larger than the records.
    int64_t Columns(int32_t n) const { return std::min<int64_t>(n, int64_t{maxColumn_} + 1); }
    int64_t Levels(int32_t m) const { return std::min<int64_t>(m, int64_t{maxLevel_} + 1); }

private:
    std::map<std::pair<int32_t, int32_t>, TFieldRecC*> byKey_;
    int32_t maxColumn_ = -1;
    int32_t maxLevel_ = -1;
};

struct Vec {
    double x = 0;
    double z = 0;
};

void PlaceArcStripe(const StripeRecords& recs, const TFieldRecC& start, double x0, double z0,
                    double y0, int64_t n, int64_t m) {
    Vec p{x0 + start.X_Pos, z0 + start.Z_Pos};
    double a = ToRadians(start.Y_Turn);
    for (int64_t c = 0; c < n; ++c) {
        const TFieldRecC* column = recs.At(c, -1);
        if (column == nullptr) continue;
        const Vec d{column->X_Pos, column->Z_Pos};
        if (c == 0) p = {p.x + d.x, p.z + d.z};
        a = OneTurn(ToRadians(column->Y_Turn) + a);
        const double length = std::max(column->Length, std::hypot(d.x, d.z));
        double y = y0;
        for (int64_t l = 0; l < m; ++l) {
            TFieldRecC* bay = recs.At(c, l);
            if (bay == nullptr) continue;
            const double h = bay->Y_Pos;
            bay->X_Pos = p.x;
            bay->Z_Pos = p.z;
            bay->Y_Pos = y + h - bay->Height;
            bay->Y_Turn = ToDegrees(a);
            bay->Length = length;
            y += h;
        }
        if (c != 0) p = {p.x + d.x, p.z + d.z};
    }
}

void PlaceStraightStripe(const StripeRecords& recs, double turnDegrees, double x0, double z0,
                         double y0, int64_t n, int64_t m) {
    const double a = ToRadians(turnDegrees);
    const Vec along{std::cos(a), std::sin(a)};
    const Vec out{std::cos(a - kPi / 2), std::sin(a - kPi / 2)};
    Vec p{x0, z0};
    for (int64_t c = 0; c < n; ++c) {
        const TFieldRecC* column = recs.At(c, -1);
        if (column == nullptr) continue;
        if (column->X_Pos < 0) p = {p.x - column->Width * along.x, p.z - column->Width * along.z};
        const double length = column->Length;
        double y = y0;
        for (int64_t l = 0; l < m; ++l) {
            TFieldRecC* bay = recs.At(c, l);
            if (bay == nullptr) continue;
            const double h = bay->Y_Pos;
            bay->X_Pos = p.x + bay->Width * out.x;
            bay->Z_Pos = p.z + bay->Width * out.z;
            bay->Y_Pos = y + h - bay->Height;
            bay->Y_Turn = ToDegrees(a);
            y += h;
        }
        p = {p.x + length * along.x, p.z + length * along.z};
    }
}

// A bay of zero height takes the height and position of the bay before it,
// walking level by level and within a level column by column.
void FillEmptyBays(const StripeRecords& recs, int64_t n, int64_t m) {
    double lastY = 0;
    double lastHeight = 0;
    for (int64_t l = 0; l < m; ++l) {
        for (int64_t c = 0; c < n; ++c) {
            TFieldRecC* bay = recs.At(c, l);
            if (bay == nullptr) continue;
            if (std::fabs(bay->Height) <= 1e-12) {
                bay->Y_Pos = lastY;
                bay->Height = lastHeight;
            } else {
                lastY = bay->Y_Pos;
                lastHeight = bay->Height;
            }
        }
    }
}

// The bays of an odd column (a bay column between two post lines) all take
// the column's longest length.
void EvenOutBayLengths(const StripeRecords& recs, int64_t n, int64_t m) {
    for (int64_t c = 1; c <= n - 1; c += 2) {
        double length = 0;
        for (int64_t l = 0; l < m; ++l) {
            if (const TFieldRecC* bay = recs.At(c, l)) length = std::max(length, bay->Length);
        }
        for (int64_t l = 0; l < m; ++l) {
            if (TFieldRecC* bay = recs.At(c, l)) bay->Length = length;
        }
    }
}

}  // namespace

std::optional<WallOrigin> GetWallOrigin(const WallLookup& walls, int32_t stripeNo) {
    if (!walls) return std::nullopt;
    const std::optional<WallLine> wall = walls(stripeNo);
    if (!wall) return std::nullopt;
    WallOrigin origin;
    origin.X = wall->Begin.X / 1000.0;
    origin.Z = wall->Begin.Y / 1000.0;
    // The differences are taken as floats, as the kernel's plan geometry
    // does; a wall without length runs along x.
    const float dx = static_cast<float>(int64_t{wall->End.X} - wall->Begin.X);
    const float dy = static_cast<float>(int64_t{wall->End.Y} - wall->Begin.Y);
    origin.TurnDegrees = ToDegrees(OneTurn(std::atan2(double{dy}, double{dx})));
    origin.IsArc = wall->Centre.X != wall->Begin.X || wall->Centre.Y != wall->Begin.Y;
    return origin;
}

bool TFieldRecStorage::AnalyseStripe(int32_t stripeNo, const WallLookup& walls) {
    std::vector<TFieldRecC*> own;
    Settle();
    for (const auto& r : items_) {
        if (r->StripeNo == stripeNo && r->DepthNo == 0) own.push_back(r.get());
    }
    return AnalyseStripe(stripeNo, walls, own);
}

bool TFieldRecStorage::AnalyseStripe(int32_t stripeNo, const WallLookup& walls,
                                     const std::vector<TFieldRecC*>& own) {
    TFieldRecC* stripe = FindFieldRec(stripeNo, 1);
    if (stripe == nullptr) return false;
    const std::optional<WallOrigin> origin = GetWallOrigin(walls, stripeNo);
    if (!origin) return false;

    const double x0 = stripe->X_Pos;
    const double z0 = stripe->Z_Pos;
    const double y0 = stripe->Y_Pos;
    stripe->X_Pos = origin->X;
    stripe->Z_Pos = origin->Z;
    stripe->Y_Pos = 0;
    stripe->Y_Turn = origin->TurnDegrees;

    const StripeRecords recs(own);
    const int64_t n = recs.Columns(stripe->ColumnNo);
    const int64_t m = recs.Levels(stripe->LevelNo);

    if (const TFieldRecC* start = recs.At(-1, -1)) {
        if (origin->IsArc) {
            PlaceArcStripe(recs, *start, x0, z0, y0, n, m);
        } else {
            PlaceStraightStripe(recs, stripe->Y_Turn, x0, z0, y0, n, m);
        }
    }
    FillEmptyBays(recs, n, m);
    EvenOutBayLengths(recs, n, m);
    return true;
}

void TFieldRecStorage::Analyse(const WallLookup& walls) {
    // The depth-0 records of every stripe in store order, gathered in one
    // pass: a walk of the whole store per stripe made the pass quadratic.
    // Analysing changes positions only, never keys, so the groups hold.
    std::unordered_map<int32_t, std::vector<TFieldRecC*>> byStripe;
    Settle();
    for (const auto& r : items_) {
        if (r->DepthNo == 0) byStripe[r->StripeNo].push_back(r.get());
    }
    const std::vector<TFieldRecC*> none;
    // Every analysed stripe has a stripe record, so this ends.
    for (int32_t stripeNo = 1;; ++stripeNo) {
        const auto group = byStripe.find(stripeNo);
        if (!AnalyseStripe(stripeNo, walls, group == byStripe.end() ? none : group->second)) break;
    }
}

}  // namespace bravik
