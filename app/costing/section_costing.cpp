/*
 * Computes weights, hours, lift times and prices of the sections, sums them up and prices them.
 * CalcSection fills one section from its services and the values of its lift. RebuildSections runs
 * it for each section, then builds the summaries: SumServiceSums merges the rows per service and
 * Summarise adds up the totals. PriceSection turns such results into priced rows under the
 * switches for transport, horizontal and vertical work, and ComputeCostingTotals calls it twice
 * per section to separate the transport cost. Row order follows the service table, and the table
 * must be loaded before CalcSection can find services.
 */
#include "app/costing/section_costing.h"

#include <algorithm>
#include <cmath>

#include "app/doc/calc_defaults.h"
#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/doc/number_texts.h"

namespace costing_sections {

// x + 0.5 cut to an integer, saturating (NaN gives 0).
int64_t Nearest(double x) {
    // Halves of positive values go up, so 2.5 gives 3 and 2.4 gives 2.
    const double v = std::trunc(x + 0.5);
    // NaN fails this comparison and is not below 0 either, so it ends as 0. The limits lie just
    // inside the range of int64_t, which keeps the cast below defined.
    if (!(v > -9.2e18)) return v < 0 ? INT64_MIN : 0;
    if (v >= 9.2e18) return INT64_MAX;
    return static_cast<int64_t>(v);
}

double CutToMinutes(double hours) {
    return RoundToSixtieth(hours);
}

// The float form serves the lift times of the details, which CalcSection rounds one by one before
// it adds them up.
float CutToMinutesF(float hours) {
    return RoundToSixtiethF(hours);
}

// a * n / d in ten-thousandths, the quotient cut toward zero; 0 for d = 0.
platform::Currency MulDiv(platform::Currency a, int64_t n, int64_t d) {
    if (d == 0) return platform::Currency();
    // The product is formed in 128 bits because an amount times a factor can exceed 64 bits. As an
    // example, 12.50 is 125000 in raw form; times 7500 and divided by 10000 it gives 93750, which
    // is 9.375.
    const __int128 q = static_cast<__int128>(a.Raw()) * n / d;
    const __int128 limit = INT64_MAX;
    return platform::Currency::FromRaw(static_cast<int64_t>(std::clamp(q, -limit, limit)));
}

// Clears computed values only. Inputs such as the lift number, the crew sizes, the loadings and
// the working days stay, since CalcSection reads them or may be told to keep them.
void ZeroResults(TSection& s) {
    s.ServiceSums.Clear();
    s.TotalWeight = 0.0;
    s.TotalPrice = platform::Currency();
    s.TransportUse = 0.0;
    s.AssemblyUse = 0.0;
    s.AssemblyTime = 0.0;
    s.LiftMountTime = 0.0;
    s.TransportDriveTime = 0.0;
    s.LoadingTime = 0.0;
    s.HorizontalTime = 0.0;
    s.AssemblyDriveTime = 0.0;
    s.LiftTime = 0.0;
}

// The smallest number of rails whose lengths together reach 10. A rail length of 3 gives 4, and a
// length of 0 or less gives 0 instead of a division by zero.
int32_t RailCount(int32_t railLength) {
    return railLength > 0 ? static_cast<int32_t>(std::ceil(10.0 / railLength)) : 0;
}

TCalc_Detail* FindOrAddDetail(TCalcService& service, int32_t stripeNo) {
    return service.FindOrAddDetail(stripeNo);
}

TCalcService* FindOrAddService(TSection& section, int32_t serviceNo) {
    // Returns the existing entry where there is one, so a summary keeps a single entry per service
    // number.
    if (TCalcService* s = section.FindCalcService(serviceNo)) return s;
    return section.CalcServices.Add(std::make_unique<TCalcService>(serviceNo));
}

// The lift values a section's costing uses.
struct LiftValues {
    // These defaults apply when the section's lift number is not in the document. CalcSection then
    // warns but goes on calculating with them.
    double capacity = 20.0;
    int32_t speed = 15;
    double loadingMinutes = 0.0;
    int32_t deceleration = 1;
    double erectionTime = 0.0;
    double railTime = 0.0;
    // The speed divided by the deceleration per level. The default matches a speed of 15 with a
    // deceleration of 1.
    int32_t speedStep = 15;
    int32_t railLength = 0;
};

}  // namespace costing_sections

// Returns the person-hours needed to lift a weight to a height. The average speed is found first,
// from the number of levels and the loss d per level, and then the rides are counted. Heights are
// in millimetres and the speed in metres per minute; values that allow no result are logged and
// give 0.
double LiftTime(double weight, int32_t d, int32_t persons, int32_t mode, int32_t height,
                int32_t levelHeight, int32_t s, int32_t v, double capacity, double loadingMinutes) {
    if (levelHeight <= 0 || !(capacity > 0.0)) {
        LogPrintf("Kalkulation: Höhentransport ohne Wert (Lagenhöhe %d, Last %.1f)", levelHeight,
                  capacity);
        return 0.0;
    }
    // Whole levels only: 5000 with a level height of 2000 gives 2.
    const int64_t n = height / levelHeight;
    int64_t slowDown = 0;
    if (d > 0) {
        if (n < s) {
            // Below s levels the loss grows by d per level, and this is its mean over the levels 0
            // to n. With d = 1 and n = 4 the sum is 10, and divided by 5 levels it gives 2.
            slowDown = int64_t{d} * (n * (n + 1) / 2) / (n + 1);
        } else {
            // From s levels on the loss stops growing: the levels from s upward each count v - d.
            // With d = 1, s = 15, v = 15 and n = 20 this is (105 + 6 * 14) / 21 = 9, so a speed of
            // 6 remains.
            slowDown = (int64_t{d} * ((int64_t{s} - 1) * s / 2) + (n - s + 1) * (int64_t{v} - d)) /
                       (n + 1);
        }
    }
    const double speed = static_cast<double>(v - slowDown);
    // The loss can use up the whole speed, and the division below needs a positive one.
    if (!(speed > 0.0)) {
        LogPrintf("Kalkulation: Höhentransport ohne Wert (Geschwindigkeit %d, Verzögerung %lld)", v,
                  static_cast<long long>(slowDown));
        return 0.0;
    }
    const double trips = weight / capacity;
    // Rides are whole, but the loading time goes by the exact quotient and counts only above 3000
    // mm. Weight 50 with capacity 20 is 2.5 trips, so 3 rides; 40 m at speed 6 in mode 1 take 20
    // minutes. One minute of loading per trip adds 2.5, and two persons need 22.5 * 2 / 60 = 0.75
    // hours.
    double minutes = std::ceil(trips) * mode * (height / 1000.0) / speed;
    if (height > 3000) minutes += trips * loadingMinutes;
    return minutes * persons / 60.0;
}

TSectionCosting::TSectionCosting(CVELMDoc& doc) : doc_(doc) {}

TSectionCosting::~TSectionCosting() = default;

bool TSectionCosting::LoadServiceTable() {
    return ::LoadServiceTable(doc_, services_);
}

// Recalculates one section. It returns false only when the document has no lifts, and the results
// are then left at zero. The section is also changed in its inputs: lift number, lift persons and
// rail count are written back.
bool TSectionCosting::CalcSection(TSection& S) {
    using namespace costing_sections;  // NOLINT(google-build-using-namespace): local helpers
    ZeroResults(S);
    if (doc_.m_Lifts.empty()) {
        WarningBox("no lifts");
        return false;
    }
    // The Used flags belong to the service table, not to the section. They must be set afresh for
    // each section, and afterwards they describe the last one calculated.
    for (int i = 1; i < services_.GetCount(); ++i) {
        TServiceData* entry = services_.GetObject(i);
        if (entry != nullptr) entry->Used = S.FindCalcService(entry->Service_No) != nullptr;
    }
    if (S.Lift_No == 0) {
        // A section without a lift takes the first lift of the document.
        const TLift& first = *doc_.m_Lifts.front();
        // Stored in the section, so later calls find a lift number and leave this choice alone.
        S.Lift_No = first.Lift_No;
        S.Lift_persons = first.Lift_persons;
        S.Rail_count = RailCount(first.Rail_length);
        S.Lift_erections = 1;
        S.Lift_dismantlements = 1;
    }
    const TLift* lift = nullptr;
    for (const auto& l : doc_.m_Lifts) {
        if (l && l->Lift_No == S.Lift_No) {
            lift = l.get();
            break;
        }
    }
    // The assembly crew works the lift unless the lift or the section says otherwise below.
    int32_t persons = S.Assembly_persons;
    int32_t mode = 1;
    LiftValues L;
    if (lift != nullptr) {
        L.capacity = lift->Average_capacity_in_kg;
        L.speed = lift->Speed_in_m_per_min;
        L.loadingMinutes = lift->Carriage_loading_time;
        L.deceleration = lift->Deceleration_per_level;
        L.erectionTime = lift->Lift_erection_time;
        L.railTime = lift->Rail_erection_time;
        L.railLength = lift->Rail_length;
        // A lift with deceleration takes the section's own number of lift persons if one is set. A
        // lift without it uses the number from the lift's data, and mode 2 doubles the riding time
        // in LiftTime.
        if (L.deceleration > 0) {
            // The number of levels after which the loss of speed no longer grows. A speed of 15
            // with a deceleration of 4 gives 3.75, rounded to 4.
            L.speedStep =
                static_cast<int32_t>(Nearest(static_cast<double>(L.speed) / L.deceleration));
            if (S.Lift_persons > 0) persons = S.Lift_persons;
        } else {
            persons = lift->Lift_persons;
            mode = 2;
        }
    } else {
        WarningBox("Lift #%d could not be found in Lifts.INI", S.Lift_No);
    }
    // At least one person is assumed, as the lift times are multiplied by this number and would
    // vanish with 0.
    if (persons < 1) persons = 1;
    S.Lift_persons = persons;
    S.Rail_count = RailCount(L.railLength);
    const double P = doc_.Erection_Factor;
    // The factor P is the percentage that applies to an erection, and the rest applies to a
    // dismantlement. If the lift and its rails take 3 hours and P is 60, two erections and one
    // dismantlement give 3 * (120 + 40) / 100 = 4.8 hours.
    const double mount =
        CutToMinutes((L.erectionTime + S.Rail_count * L.railTime) *
                     (S.Lift_erections * P + S.Lift_dismantlements * (100.0 - P)) / 100.0);

    // Going through the table in order leaves ServiceSums sorted by ServiceIndex. SumServiceSums
    // depends on that order when it merges rows.
    for (int i = 1; i < services_.GetCount(); ++i) {
        const TServiceData* entry = services_.GetObject(i);
        if (entry == nullptr || !entry->Used) continue;
        TCalcService* service = S.FindCalcService(entry->Service_No);
        if (service == nullptr) continue;
        double weight = 0.0;
        double time = 0.0;
        double liftTime = 0.0;
        platform::Currency price;
        int64_t amount = 0;
        for (const auto& detail : service->Details) {
            if (!detail) continue;
            const TStripeSettings* settings = doc_.GetStripeSettings(detail->Stripe_No);
            const TLF_Kind* z = settings != nullptr ? settings->FindLFKind('Z', 'H') : nullptr;
            if (z == nullptr) {
                LogPrintf("Kalkulation: Rüstbahn %d ohne Lagenhöhe, kein Höhentransport",
                          detail->Stripe_No);
            }
            // Without a level height no lift time can be found. Weight, time, price and amount of
            // the detail still count.
            const int32_t h = z != nullptr ? z->Height : 0;
            const int32_t mean = settings != nullptr ? settings->DurchWandHoehe : 0;
            // One height for each of the three parts of a detail, in the same order as its arrays.
            // LiftTime expects heights that are not negative, hence the absolute values.
            const int32_t heights[3] = {
                std::abs(mean), std::abs(mean / 2),
                settings != nullptr ? std::abs(settings->DurchWandNiveau) : 0};
            for (std::size_t k = 0; k < 3; ++k) {
                const double t =
                    h > 0 ? LiftTime(detail->Weight[k], L.deceleration, persons, mode, heights[k],
                                     h, L.speedStep, L.speed, L.capacity, L.loadingMinutes)
                          : 0.0;
                // The rounded value is kept in the detail and is also what goes into the sum, so
                // the parts and their total agree. SumServiceSums reads it from there.
                detail->LiftTime[k] = CutToMinutesF(static_cast<float>(t));
                weight += detail->Weight[k];
                time += detail->Time[k];
                price += detail->Price[k];
                liftTime += detail->LiftTime[k];
                amount += detail->CostedAmount[k];
            }
        }
        // The general reduction is a percentage of the assembly time: 10 hours with a decrease of
        // 5 become 9.5. Lift time is not reduced.
        time -= time * g_CalcDefaults.Time_decrease / 100.0;
        time = CutToMinutes(time);
        liftTime = CutToMinutes(liftTime);
        auto sum = std::make_unique<TServiceSum>();
        sum->Weight = weight;
        sum->Time = time;
        sum->LiftTime = liftTime;
        sum->Price = price;
        // The sum is built in 64 bits and limited to the 32-bit range, so a large amount cannot
        // wrap round.
        sum->Amount = static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX));
        sum->ServiceIndex = i;
        S.ServiceSums.Add(std::move(sum));
        S.TotalWeight += weight;
        // Totals are built from the rounded times of the services and rounded again after each
        // step.
        S.AssemblyTime = CutToMinutes(S.AssemblyTime + time);
        S.LiftTime = CutToMinutes(S.LiftTime + liftTime);
        S.TotalPrice += price;
    }

    const double capacity = S.V_average_capacity_in_t;
    // With keepLoads the loadings already in the section stay as they are, and the lines below
    // work with them.
    if (!keepLoads) {
        if (capacity > 0.0) {
            // The weight is in kilograms and the capacity in tonnes: 12500 kg with 5 t per vehicle
            // gives 2.5 loadings.
            S.Vehicle_loadings = static_cast<float>(S.TotalWeight / 1000.0 / capacity);
        } else {
            LogPrintf("Kalkulation: %s ohne Nutzlast, keine Ladungen", S.Section_Name);
            S.Vehicle_loadings = 0.0f;
        }
    }
    // A started load needs a whole vehicle trip. The 2.5 loadings become 3, and the use is 12500 /
    // 10 / 3 / 5, about 83 percent. The condition keeps both divisors above zero.
    const double loads = std::ceil(static_cast<double>(S.Vehicle_loadings));
    if (S.Vehicle_loadings > 0.0f && capacity > 0.0)
        S.TransportUse = S.TotalWeight / 10.0 / loads / capacity;

    const double effort = S.LiftTime + S.AssemblyTime + mount;
    // The journey is taken off the working day. If nothing is left, or nobody is assigned, there
    // is no crew and the days cannot be worked out.
    const double day = g_CalcDefaults.Daily_working_hours - S.Travelling_time;
    const bool crew = S.Assembly_persons > 0 && day > 0.0;
    if (!crew) {
        LogPrintf("Kalkulation: %s ohne Montagekolonne oder Arbeitstag, keine Tage",
                  S.Section_Name);
    }
    if (!keepDays) {
        // Days are rounded up. An effort of 50 hours with 3 persons and 7 hours a day is 2.38, so
        // 3 days, and the use below is then about 79 percent.
        S.Assembly_working_days =
            crew ? static_cast<float>(std::ceil(effort / S.Assembly_persons / day)) : 0.0f;
    }
    // Days kept from earlier may have a fraction. A value such as 0.4 becomes 0 here, which is why
    // days is tested again before the division.
    const int64_t days = Nearest(S.Assembly_working_days);
    if (S.Assembly_working_days > 0.0f && crew && days > 0)
        S.AssemblyUse = effort * 100.0 / static_cast<double>(days) / S.Assembly_persons / day;

    S.LiftMountTime = mount;
    // Each whole load costs the carrier crew the travelling time, so this must come after the
    // loadings are settled.
    S.TransportDriveTime =
        S.Carrier_persons > 0 ? CutToMinutes(S.Carrier_persons * loads * S.Travelling_time) : 0.0;
    S.LoadingTime = g_CalcDefaults.V_loading_time_per_t > 0.0f
                        ? CutToMinutes(S.TotalWeight / 1000.0 * g_CalcDefaults.V_loading_time_per_t)
                        : 0.0;
    S.HorizontalTime = S.Horizontal_time_per_t > 0.0f
                           ? CutToMinutes(S.TotalWeight / 1000.0 * S.Horizontal_time_per_t)
                           : 0.0;
    // Uses the working days as stored, including a fraction that was kept, and not the rounded
    // number used for AssemblyUse.
    S.AssemblyDriveTime =
        static_cast<double>(S.Travelling_time) * S.Assembly_persons * S.Assembly_working_days;
    return true;
}

// Calculates each section, rebuilds the summaries and refills the selector if there is one. The
// entries match the selector's rows one to one. Without a selector the list takes just the first
// section of each kind, although each section is still calculated.
void TSectionCosting::RebuildSections() {
    const bool window = HasSelector();
    // Read before the selector is reset, which would lose the selection. A negative value, meaning
    // no selection, becomes 0.
    const int remembered = window ? std::max(SelectorSelection(), 0) : 0;
    if (window) SelectorReset();
    // Emptied before the old summaries are replaced further down, since the list may still point
    // to them.
    entries_.clear();
    firstErection_ = 0;
    firstDismantlement_ = 0;

    bool firstOfKind = true;
    for (const auto& section : doc_.m_Erections) {
        if (!section) continue;
        if (window || firstOfKind) {
            if (firstOfKind) firstErection_ = static_cast<int>(entries_.size());
            entries_.push_back(section.get());
            if (window) SelectorAdd(section->Section_Name);
        }
        firstOfKind = false;
        CalcSection(*section);
    }
    // The number of erection entries is also the index of the first dismantlement. SumServiceSums
    // uses it as the border between the kinds.
    firstDismantlement_ = static_cast<int>(entries_.size());
    firstOfKind = true;
    for (const auto& section : doc_.m_Dismantlements) {
        if (!section) continue;
        if (window || firstOfKind) {
            entries_.push_back(section.get());
            if (window) SelectorAdd(section->Section_Name);
        }
        firstOfKind = false;
        CalcSection(*section);
    }

    const auto count = [](const SectionsArray& sections) {
        int n = 0;
        for (const auto& s : sections) n += s ? 1 : 0;
        return n;
    };
    // Dropped first so that a summary from an earlier run does not remain when a kind now has one
    // section or none.
    erections_.reset();
    dismantlements_.reset();
    all_ = std::make_unique<TSection>(GetTranslatedString(172, "< all >"), true);
    all_->Section_No = 0;
    // The rows are merged before the summaries themselves enter the list. Later insertions at the
    // front shift the entries, and the two stored start indexes would no longer fit.
    SumServiceSums(*all_);
    if (count(doc_.m_Erections) > 1) {
        erections_ = std::make_unique<TSection>(GetTranslatedString(149, "all erections"), true);
        erections_->Section_No = 0;
        SumServiceSums(*erections_);
    }
    if (count(doc_.m_Dismantlements) > 1) {
        dismantlements_ =
            std::make_unique<TSection>(GetTranslatedString(150, "all dismantlements"), false);
        dismantlements_->Section_No = 0;
        SumServiceSums(*dismantlements_);
    }
    // Insertion at the top goes in reverse, so the finished list shows "< all >", then the
    // erections, then the dismantlements, then the single sections. Selector and entries must be
    // changed together to stay in step.
    if (dismantlements_) {
        if (window) {
            SelectorInsertTop(dismantlements_->Section_Name);
            entries_.insert(entries_.begin(), dismantlements_.get());
        }
        SumDismantlements();
    }
    if (erections_) {
        if (window) {
            SelectorInsertTop(erections_->Section_Name);
            entries_.insert(entries_.begin(), erections_.get());
        }
        SumErections();
    }
    if (window) {
        SelectorInsertTop(all_->Section_Name);
        entries_.insert(entries_.begin(), all_.get());
    }
    SumAll();

    if (window) {
        // The list may have become shorter. An index beyond its end falls back to 0, which is "<
        // all >" and is present whenever there is a selector.
        const int selected = remembered < static_cast<int>(entries_.size()) ? remembered : 0;
        SelectorSelect(selected);
        current_ = entries_[static_cast<std::size_t>(selected)];
    } else {
        current_ = all_.get();
    }
}

void TSectionCosting::SumServiceSums(TSection& Y) {
    // The entries the summary covers, and whether weights, prices and
    // amounts count (for "< all >" only those of the erection entries).
    int from = firstErection_;
    int to = static_cast<int>(entries_.size()) - 1;
    bool weightsBeforeDismantlements = false;
    // The summary is recognised by its address, so the member must already hold it when this
    // function is called.
    if (&Y == all_.get()) {
        weightsBeforeDismantlements = true;
    } else if (&Y == erections_.get()) {
        to = firstDismantlement_ - 1;
    } else if (&Y == dismantlements_.get()) {
        from = firstDismantlement_;
    }
    for (int e = from; e <= to && e < static_cast<int>(entries_.size()); ++e) {
        const TSection* X = entries_[static_cast<std::size_t>(e)];
        if (X == nullptr || X == &Y) continue;
        // Both kinds of section carry the same material. Counting it for the dismantlements as
        // well would double the weights in "< all >", whereas the hours of both are real work and
        // are added.
        const bool counted = !weightsBeforeDismantlements || e < firstDismantlement_;
        for (const auto& service : X->CalcServices) {
            if (!service) continue;
            // Details are merged by service number and then by stripe, so the summary keeps the
            // division into stripes.
            TCalcService* target = costing_sections::FindOrAddService(Y, service->Service_No);
            for (const auto& detail : service->Details) {
                if (!detail) continue;
                TCalc_Detail* d = costing_sections::FindOrAddDetail(*target, detail->Stripe_No);
                for (std::size_t k = 0; k < 3; ++k) {
                    d->Time[k] += detail->Time[k];
                    d->LiftTime[k] += detail->LiftTime[k];
                    if (!counted) continue;
                    d->Amount[k] += detail->Amount[k];
                    d->Weight[k] += detail->Weight[k];
                    d->Price[k] += detail->Price[k];
                    d->CostedAmount[k] += detail->CostedAmount[k];
                }
            }
        }
        for (const auto& sum : X->ServiceSums) {
            if (!sum) continue;
            TServiceSum* match = nullptr;
            int insertAt = Y.ServiceSums.GetSize();
            // Looks for a row of the same service and otherwise for the place that keeps the
            // order. With rows 2 and 5 present, a row 4 stops at 5 and is inserted at position 1.
            for (int i = 0; i < Y.ServiceSums.GetSize(); ++i) {
                TServiceSum* y = Y.ServiceSums.GetAt(i);
                if (y == nullptr) continue;
                if (y->ServiceIndex == sum->ServiceIndex) {
                    match = y;
                    break;
                }
                if (y->ServiceIndex > sum->ServiceIndex) {
                    insertAt = i;
                    break;
                }
            }
            if (match != nullptr) {
                match->Time += sum->Time;
                match->LiftTime += sum->LiftTime;
                if (counted) {
                    match->Weight += sum->Weight;
                    match->Price += sum->Price;
                    match->Amount += sum->Amount;
                }
                continue;
            }
            auto copy = std::make_unique<TServiceSum>(*sum);
            // A share belongs to the section it was worked out for; PriceSection sets a new one
            // for the summary.
            copy->TimeShare = 0.0;
            Y.ServiceSums.InsertAt(insertAt, std::move(copy));
        }
    }
}

// Adds up the totals of the sections in scope and leaves the service rows alone. Loadings and days
// are sums, while the two use percentages are averages.
void TSectionCosting::Summarise(TSection& Y, const std::vector<const TSection*>& scope,
                                bool weightsOfErectionsOnly) {
    Y.TotalWeight = 0.0;
    Y.TotalPrice = platform::Currency();
    Y.TransportDriveTime = Y.LoadingTime = Y.LiftMountTime = Y.AssemblyDriveTime = 0.0;
    Y.HorizontalTime = Y.AssemblyTime = Y.LiftTime = 0.0;
    double loads = 0.0;
    double days = 0.0;
    double transportUse = 0.0;
    double assemblyUse = 0.0;
    // Sections without a use are taken out of the divisor. Uses of 80, 0 and 60 give 140 / 2 = 70
    // rather than 47.
    int transportCount = static_cast<int>(scope.size());
    int assemblyCount = static_cast<int>(scope.size());
    for (const TSection* s : scope) {
        if (!weightsOfErectionsOnly || s->IsErection) {
            Y.TotalWeight += s->TotalWeight;
            Y.TotalPrice += s->TotalPrice;
        }
        Y.TransportDriveTime += s->TransportDriveTime;
        Y.LoadingTime += s->LoadingTime;
        Y.LiftMountTime += s->LiftMountTime;
        Y.AssemblyDriveTime += s->AssemblyDriveTime;
        Y.HorizontalTime += s->HorizontalTime;
        Y.AssemblyTime += s->AssemblyTime;
        Y.LiftTime += s->LiftTime;
        // Each section's loadings are rounded up before they are added, since sections do not
        // share a vehicle: 1.2 and 0.5 give 2 + 1 = 3.
        loads += std::ceil(static_cast<double>(s->Vehicle_loadings));
        days += static_cast<double>(costing_sections::Nearest(s->Assembly_working_days));
        transportUse += s->TransportUse;
        assemblyUse += s->AssemblyUse;
        if (s->TransportUse <= 0.0) --transportCount;
        if (s->AssemblyUse <= 0.0) --assemblyCount;
    }
    Y.Vehicle_loadings = static_cast<float>(loads);
    Y.Assembly_working_days = static_cast<float>(days);
    // The divisor is at least 1, so a scope without any use gives 0.
    Y.TransportUse = transportUse / std::max(transportCount, 1);
    Y.AssemblyUse = assemblyUse / std::max(assemblyCount, 1);
}

namespace costing_sections {

// Collects the sections that exist, so Summarise can use the pointers without a test. It reads the
// document's arrays and not the entries, so the totals cover each section even without a selector.
std::vector<const TSection*> Scope(const SectionsArray& a, const SectionsArray* b = nullptr) {
    std::vector<const TSection*> scope;
    for (const auto& s : a)
        if (s) scope.push_back(s.get());
    if (b != nullptr)
        for (const auto& s : *b)
            if (s) scope.push_back(s.get());
    return scope;
}

}  // namespace costing_sections

void TSectionCosting::SumAll() {
    // Passing true limits weight and price to the erections, for the same reason as in
    // SumServiceSums.
    if (all_)
        Summarise(*all_, costing_sections::Scope(doc_.m_Erections, &doc_.m_Dismantlements), true);
}

void TSectionCosting::SumErections() {
    if (erections_) Summarise(*erections_, costing_sections::Scope(doc_.m_Erections), false);
}

void TSectionCosting::SumDismantlements() {
    if (dismantlements_)
        Summarise(*dismantlements_, costing_sections::Scope(doc_.m_Dismantlements), false);
}

// Prices the rows of a section or summary under the current switches. Although const, it writes
// the time share into the section's service sums, so the last call decides what they hold.
PricedSection TSectionCosting::PriceSection(const TSection& S) const {
    using costing_sections::MulDiv;
    using costing_sections::Nearest;
    PricedSection priced;
    // The crew's journeys count in every case; the other extra hours depend on the switches.
    double extra = S.AssemblyDriveTime;
    if (transport) extra += S.LoadingTime + S.TransportDriveTime;
    if (horizontal) extra += S.HorizontalTime;
    if (vertical) extra += S.LiftMountTime;
    // The weekly rent is a percentage, held here in hundredths. A rent of 2.5 becomes 250, and 250
    // / 10000 of the price is the rent for one week.
    const int64_t rentRate = Nearest(g_CalcDefaults.Rent_per_week * 100.0);
    for (const auto& sum : S.ServiceSums) {
        if (!sum) continue;
        PricedRow row;
        if (const TServiceData* entry = services_.GetObject(sum->ServiceIndex)) {
            row.serviceNo = entry->Service_No;
            row.code = entry->CodeText();
        }
        row.name = services_.GetString(sum->ServiceIndex);
        // A section without weight has no share of the extra hours to give.
        const double share = S.TotalWeight > 0.0 ? extra / S.TotalWeight * sum->Weight : 0.0;
        // Extra hours are divided by weight: of 10 hours, a service with 500 of 2000 kg takes 2.5.
        sum->TimeShare = share;
        row.hours = share + sum->Time + (vertical ? sum->LiftTime : 0.0);
        row.price = sum->Price;
        // Hours are turned into whole ten-thousandths so that the wage is multiplied in integers.
        // At a wage of 40.00, 2.5 hours are 25000 and give 100.00.
        row.labour =
            MulDiv(g_CalcDefaults.Assembly_Wage_per_hour, Nearest(row.hours * 10000.0), 10000);
        // Rent is charged on erections only; on a dismantlement it stays zero and the row consists
        // of labour.
        if (S.IsErection) row.rentPerWeek = MulDiv(sum->Price, rentRate, 10000);
        row.itemTotal = row.labour + row.rentPerWeek * doc_.BasicAvailabilityWeeks;
        // Amounts are in thousandths of the unit, hence the factor 1000. A total of 100.00 for an
        // amount of 2500 gives a unit price of 40.00, and an amount of 0 has no unit price.
        if (sum->Amount != 0) {
            row.rentPerWeekAndUnit = MulDiv(row.rentPerWeek, 1000, sum->Amount);
            row.unitPrice = MulDiv(row.itemTotal, 1000, sum->Amount);
        }
        row.quantity = sum->Amount / 1000.0;
        priced.total += row.itemTotal;
        priced.rows.push_back(std::move(row));
    }
    // Taken from the section's totals and not from the rows, so the extra hours are included even
    // when no weight exists to divide them by.
    priced.hours = extra + S.AssemblyTime + (vertical ? S.LiftTime : 0.0);
    return priced;
}

// Prices each section with and without transport, and takes the difference as the transport cost.
// The other two switches stay as the caller has set them.
CostingTotals ComputeCostingTotals(TSectionCosting& costing) {
    CostingTotals totals;
    const CVELMDoc& doc = costing.Document();
    const bool transport = costing.transport;
    const auto add = [&](const SectionsArray& sections, platform::Currency& labour) {
        for (const auto& section : sections) {
            if (!section) continue;
            costing.transport = true;
            const PricedSection full = costing.PriceSection(*section);
            costing.transport = false;
            const PricedSection noTransport = costing.PriceSection(*section);
            platform::Currency rent;
            // Rent depends on the price of the material and not on hours, so it is the same in
            // both pricings and can be read from either.
            for (const PricedRow& row : noTransport.rows)
                rent += row.rentPerWeek * doc.BasicAvailabilityWeeks;
            // The parts add up exactly to the sum. With 1000 in full, 900 without transport and
            // 200 rent, labour is 700 and transport 100.
            labour += noTransport.total - rent;
            totals.rent += rent;
            totals.transport += full.total - noTransport.total;
            totals.sum += full.total;
        }
    };
    add(doc.m_Erections, totals.erection);
    add(doc.m_Dismantlements, totals.dismantlement);
    // Must be restored before the last pricing below, which works with the caller's own switch.
    costing.transport = transport;
    // PriceSection notes the time shares of the last pricing; leave those
    // of the switches in force.
    for (const SectionsArray* sections : {&doc.m_Erections, &doc.m_Dismantlements})
        for (const auto& section : *sections)
            if (section) costing.PriceSection(*section);
    return totals;
}
