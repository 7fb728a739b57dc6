/*
 * Collects costing amounts for one stage of work and carries its settings to another. An amount
 * goes down from service record to stripe detail to level-kind slot, and missing records are
 * created on the way. Clearing empties the lists but leaves the scalar settings and costing
 * results.
 */
#include "app/model/scaffold/section.h"

#include "app/model/scaffold/level_kind.h"

// End_Date can read Begin_Date here only because the header declares Begin_Date first: members are
// initialised in declaration order.
TSection::TSection(std::string name, bool erection)
    : IsErection(erection),
      Section_Name(std::move(name)),
      Begin_Date(static_cast<int64_t>(std::time(nullptr))),
      End_Date(Begin_Date) {}

TSection::~TSection() {
    Clear();
}

void TSection::CopySettings(const TSection& other) {
    Status = other.Status;
    IsErection = other.IsErection;
    Travelling_time = other.Travelling_time;
    Horizontal_time_per_t = other.Horizontal_time_per_t;
    Distance_in_km = other.Distance_in_km;
    Assembly_persons = other.Assembly_persons;
    Carrier_persons = other.Carrier_persons;
    Lift_No = other.Lift_No;
    Lift_persons = other.Lift_persons;
    Rail_count = other.Rail_count;
    Lift_erections = other.Lift_erections;
    Lift_dismantlements = other.Lift_dismantlements;
    Assembly_working_days = other.Assembly_working_days;
    V_average_capacity_in_t = other.V_average_capacity_in_t;
    Vehicle_loadings = other.Vehicle_loadings;
}

void TSection::Clear() {
    MaterialList.Clear();
    CalcServices.Clear();
    ServiceSums.Clear();
}

TCalcService* TSection::FindCalcService(int32_t serviceNo) const {
    for (const auto& service : CalcServices) {
        if (service && service->Service_No == serviceNo) return service.get();
    }
    return nullptr;
}

void TSection::AddCalcAmount(int32_t amount, int32_t serviceNo, int32_t stripeNo, char kind) {
    TCalcService* service = FindCalcService(serviceNo);
    if (!service) service = CalcServices.Add(std::make_unique<TCalcService>(serviceNo));
    // Amounts accumulate: 3 and then 4 for the same service, stripe and kind raise one slot by 7.
    service->FindOrAddDetail(stripeNo)->Amount[static_cast<size_t>(KindIndex(kind))] += amount;
}
