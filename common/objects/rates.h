// The rates with which the material calculation turns materials into times
// and costs: lifts (hoists, or carrying by hand), the firm's calculation
// rates, trucks, crews and depots.  Each object is read from one section of
// an INI file, kept in a table and written as CSV; all five lists follow one
// pattern (TAARateList).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/debug_output.h"
#include "common/objects/aa_classes.h"
#include "platform/ini/ini_file.h"

namespace common {

// Installation settings: the crew leader and the depot a new crew or depot
// starts with.
struct TAAInstallationDefaults {
    std::string GroupLeader = "Vorarbeiter";
    std::string PlaceName = "Lager";
    std::string PlaceStreet = "Lagerstraße 1";
    std::string PlaceTown = "Musterstadt";
    std::string PlaceZip = "12345";
};
TAAInstallationDefaults InstallationDefaults();
void SetInstallationDefaults(const TAAInstallationDefaults& defaults);

// The first character (code point) of a UTF-8 text; empty for an empty text.
std::string FirstCharacter(std::string_view text);

// ---------------------------------------------------------------------------

struct TAALiftData {
    int32_t No = 1;
    std::string Name = "Handtransport";
    int32_t Lift_persons = 3;
    int32_t Max_using_height_in_m = 10;
    int32_t Average_capacity_in_kg = 20;
    double Carriage_loading_time = 0;
    double Lift_erection_time = 0;
    double Rail_erection_time = 0;
    int32_t Speed_in_m_per_min = 15;
    int32_t Deceleration_per_level = 2;
    double Rail_length = 0;
};

class TAALift : public TAAObject, public TAALiftData {
public:
    static constexpr std::string_view kTableName = "Lift";
    static const std::vector<std::string_view>& Columns();

    using TAAObject::TAAObject;
    void Assign(const TAALift& value) { static_cast<TAALiftData&>(*this) = value; }
    // Material carried by hand gets slower with every level.
    bool IsHandTransport() const { return Deceleration_per_level > 0; }

    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;

    // Missing keys give the fixed defaults (0, empty), not the constructor's.
    void ReadIni(const platform::IniFile& ini, const std::string& section);
    void AddValues(TDataBaseSqlStringList& ssl) const;
    void ReadRow(const platform::Statement& row);
};

struct TAACalculationData {
    int32_t No = 1;
    std::string Name = "Original";
    std::string Company = "Name Ihrer Firma";
    std::string Company_currency = "\u20ac";  // one character
    int32_t BasicAvailabilityWeeks = 4;
    double Erection_Factor = 60.0;
    double Time_decrease = 0;
    double Rent_per_week = 0.45;
    double Horizontal_time_per_t = 0;
    double Assembly_Wage_per_hour = 27.61;
    double Carrier_Wage_per_hour = 27.61;
    double Daily_working_hours = 9.0;
};

class TAACalculation : public TAAObject, public TAACalculationData {
public:
    static constexpr std::string_view kTableName = "Calculation";
    static const std::vector<std::string_view>& Columns();

    using TAAObject::TAAObject;
    void Assign(const TAACalculation& value) { static_cast<TAACalculationData&>(*this) = value; }

    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;

    void ReadIni(const platform::IniFile& ini, const std::string& section);
    void AddValues(TDataBaseSqlStringList& ssl) const;
    void ReadRow(const platform::Statement& row);
};

struct TAACarData {
    int32_t No = 1;
    std::string Name = "LKW1";
    double transport_price_per_t_km = 0.4;
    double loading_time_per_t = 30.0;
    double average_capacity_in_t = 4.0;
};

class TAACar : public TAAObject, public TAACarData {
public:
    static constexpr std::string_view kTableName = "Car";
    static const std::vector<std::string_view>& Columns();

    using TAAObject::TAAObject;
    void Assign(const TAACar& value) { static_cast<TAACarData&>(*this) = value; }

    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;

    void ReadIni(const platform::IniFile& ini, const std::string& section);
    void AddValues(TDataBaseSqlStringList& ssl) const;
    void ReadRow(const platform::Statement& row);
};

struct TAAPersonalData {
    int32_t No = 1;
    std::string Name = "Gruppe 1";
    std::string GroupLeader;  // the installation's default
    int32_t AssemblyPersons = 3;
    int32_t CarrierPersons = 0;
    int32_t LiftPersons = 0;
};

// A crew.
class TAAPersonal : public TAAObject, public TAAPersonalData {
public:
    static constexpr std::string_view kTableName = "Personen";
    static const std::vector<std::string_view>& Columns();

    explicit TAAPersonal(TAAWriterObject* writer);
    void Assign(const TAAPersonal& value) { static_cast<TAAPersonalData&>(*this) = value; }

    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;

    // Missing keys keep the current values.
    void ReadIni(const platform::IniFile& ini, const std::string& section);
    void AddValues(TDataBaseSqlStringList& ssl) const;
    void ReadRow(const platform::Statement& row);
};

struct TAAPlaceData {
    int32_t No = 1;
    std::string Name;  // the installation's default depot
    std::string Street;
    std::string Town;
    std::string Zip;
    double DistanceStreet = 30.0;
    double AverageSpeed = 60.0;
    double DistanceWalk = 20.0;
};

// A depot.
class TAAPlace : public TAAObject, public TAAPlaceData {
public:
    static constexpr std::string_view kTableName = "Place";
    static const std::vector<std::string_view>& Columns();

    explicit TAAPlace(TAAWriterObject* writer);
    void Assign(const TAAPlace& value) { static_cast<TAAPlaceData&>(*this) = value; }

    std::string GetCSVHeader() const override;
    std::string GetAsCSV() const override;

    // Missing keys keep the current values.
    void ReadIni(const platform::IniFile& ini, const std::string& section);
    void AddValues(TDataBaseSqlStringList& ssl) const;
    void ReadRow(const platform::Statement& row);
};

// ---------------------------------------------------------------------------

// The list of one kind of rate: read from an INI file (one object per
// section, in file order, appended), kept in the table T::kTableName with
// the columns T::Columns(); saving adds rows.
template <class T>
class TAARateList : public TAAObjectList<T> {
public:
    std::string GetTableName() const override { return std::string(T::kTableName); }

    // A missing file gives no sections; a file that exists but cannot be
    // read throws platform::IniError.
    void LoadFromFile(const std::filesystem::path& fileName) override {
        COMMON_TRACE_METHOD("TAARateList.LoadFromFile");
        const platform::IniFile ini(fileName);
        for (const std::string& section : ini.Sections()) {
            std::unique_ptr<T> item = this->NewItem();
            item->ReadIni(ini, section);
            this->Add(std::move(item));
        }
    }

protected:
    void DoCreateTable(TDatabaseCycle& cycle) override {
        this->CreateTableWith(cycle, T::Columns());
    }
    void DoSaveToDatabase(TDatabaseCycle& cycle) override {
        this->ForEach([&](const T& item) {
            this->BeginInsert(cycle);
            item.AddValues(cycle.SSL);
            this->FinishInsert(cycle);
        });
    }
    void DoLoadFromDatabase(TDatabaseCycle& cycle) override {
        platform::Statement rows = this->SelectColumns(cycle, T::Columns());
        while (rows.Step()) {
            std::unique_ptr<T> item = this->NewItem();
            item->ReadRow(rows);
            this->Add(std::move(item));
        }
    }
};

using TAALiftList = TAARateList<TAALift>;
using TAACalculationList = TAARateList<TAACalculation>;
using TAACarList = TAARateList<TAACar>;
using TAAPersonalList = TAARateList<TAAPersonal>;
using TAAPlaceList = TAARateList<TAAPlace>;

}  // namespace common
