#pragma once

// Records of the costing of a section: per service the details per stripe
// (amounts entered while the scaffold lists are rebuilt, and the weights,
// times and prices derived from them before a costing), and the costed sum
// of each service.  Every per-kind value is held three times: [0] any level
// kind other than 'Z' and 'G', [1] 'Z', [2] 'G'.

#include <array>
#include <cstdint>

#include "app/model/scaffold/level_kind.h"
#include "app/model/scaffold/owning_array.h"
#include "app/model/scaffold/stripe_details.h"
#include "platform/base/numbers.h"

// The costing of one service in one stripe of one section.
struct TCalc_Detail {
    explicit TCalc_Detail(int32_t stripeNo) : Stripe_No(stripeNo) {}

    int32_t Stripe_No;  // the key within its service
    // Thousandths of the service's unit (mm of bay length for most services).
    std::array<int32_t, 3> Amount{};
    std::array<double, 3> Weight{};  // kg
    std::array<double, 3> Time{};    // hours, already multiplied by the section's share
    std::array<platform::Currency, 3> Price{};
    std::array<float, 3> LiftTime{};
    std::array<int32_t, 3> CostedAmount{};
};

// The costing details of one service in one section, at most one per stripe.
class TCalcService {
public:
    explicit TCalcService(int32_t serviceNo) : Service_No(serviceNo) {}
    TCalcService(const TCalcService&) = delete;
    TCalcService& operator=(const TCalcService&) = delete;
    virtual ~TCalcService() = default;

    // The first detail of the stripe, or a new one appended.
    TCalc_Detail* FindOrAddDetail(int32_t stripeNo) { return index_.FindOrAdd(Details, stripeNo); }
    // The first detail of the stripe; null when there is none.
    TCalc_Detail* FindDetail(int32_t stripeNo) const { return index_.Find(Details, stripeNo); }

    int32_t Service_No;
    OwningArray<TCalc_Detail> Details;

private:
    StripeDetailIndex<TCalc_Detail> index_;
};

// The costed result of one service in one section (or a summary of sections).
class TServiceSum {
public:
    virtual ~TServiceSum() = default;

    double Weight = 0.0;
    double Time = 0.0;
    double LiftTime = 0.0;
    double TimeShare = 0.0;
    platform::Currency Price;
    int32_t Amount = 0;
    int32_t ServiceIndex = 0;
};
