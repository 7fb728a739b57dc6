#pragma once

// Erection and dismantlement sections: the stages of the work, with their
// dates, staff, lift and transport values, the material list and the costing
// records.  Levels of the scaffold grid name their sections by number.

#include <cstdint>
#include <ctime>
#include <string>

#include "app/model/scaffold/costing_records.h"
#include "app/model/scaffold/material_list.h"
#include "app/model/scaffold/owning_array.h"
#include "platform/base/numbers.h"

class TSection {
public:
    static constexpr int32_t kFirstErectionNo = 1;
    static constexpr int32_t kLastDismantlementNo = 100;

    // A section named `name`, numbered 1, dated now, with empty lists.
    TSection(std::string name, bool erection);
    TSection(const TSection&) = delete;
    TSection& operator=(const TSection&) = delete;
    virtual ~TSection();

    bool IsFirstErection() const { return IsErection && Section_No == kFirstErectionNo; }
    bool IsLastDismantlement() const { return !IsErection && Section_No == kLastDismantlementNo; }

    // Copies the status, the kind and the costing settings; not the number,
    // the name or the dates.
    void CopySettings(const TSection& other);
    // Empties the material list and deletes the costing records.
    void Clear();
    // Adds an amount to the costing detail of a service and a stripe, by level kind.
    void AddCalcAmount(int32_t amount, int32_t serviceNo, int32_t stripeNo, char kind);
    // The first costing record of a service, or null.
    TCalcService* FindCalcService(int32_t serviceNo) const;

    uint8_t FlagA = 1;
    bool IsErection;
    int32_t Section_No = kFirstErectionNo;
    std::string Section_Name;
    int64_t Begin_Date;  // seconds since 1970-01-01 UTC
    int64_t End_Date;
    char Status = 'A';
    TMaterialList MaterialList;
    uint8_t FlagB = 1;
    OwningArray<TCalcService> CalcServices;
    OwningArray<TServiceSum> ServiceSums;
    float Travelling_time = 0.0f;
    float Horizontal_time_per_t = 0.0f;
    int32_t Distance_in_km = 0;
    int32_t Assembly_persons = 0;
    int32_t Carrier_persons = 0;
    int32_t Lift_No = 0;
    int32_t Lift_persons = 0;
    int32_t Rail_count = 0;
    int32_t Lift_erections = 0;
    int32_t Lift_dismantlements = 0;
    float Assembly_working_days = 0.0f;
    float V_average_capacity_in_t = 0.0f;
    float Vehicle_loadings = 0.0f;
    // Costing results.
    double TotalWeight = 0.0;
    platform::Currency TotalPrice;
    double TransportUse = 0.0;
    double AssemblyUse = 0.0;
    double AssemblyTime = 0.0;
    double LiftMountTime = 0.0;
    double TransportDriveTime = 0.0;
    double LoadingTime = 0.0;
    double HorizontalTime = 0.0;
    double AssemblyDriveTime = 0.0;
    double LiftTime = 0.0;
};

using SectionsArray = OwningArray<TSection>;
