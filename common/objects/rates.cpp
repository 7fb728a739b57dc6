/*
 * Implements the five kinds of rate that TAARateList reads, stores and writes. For each kind the
 * list calls ReadIni on a new object per INI section, AddValues when saving a row and ReadRow when
 * loading one, while Columns describes the table. Nothing but position links columns, added values
 * and row indexes, so a field added or moved in one must be changed in the others, and in the CSV
 * pair as well. Crews and depots also take starting values from the installation defaults, one
 * shared record guarded by a mutex.
 */
#include "common/objects/rates.h"

#include <mutex>

#include "common/objects/object_text.h"

namespace common {

namespace {

// Guards the contents of the shared record. The language already makes the creation of the static
// in Defaults thread-safe, but not later reads and writes of its strings.
std::mutex g_defaultsLock;

// Returns a reference to the shared record itself, so callers must hold g_defaultsLock for as long
// as they use it.
TAAInstallationDefaults& Defaults() {
    static TAAInstallationDefaults defaults;
    return defaults;
}

}  // namespace

TAAInstallationDefaults InstallationDefaults() {
    const std::lock_guard lock(g_defaultsLock);
    // The copy for the caller is made before the lock is released, so the result can be used
    // without locking and does not follow later changes.
    return Defaults();
}

void SetInstallationDefaults(const TAAInstallationDefaults& defaults) {
    const std::lock_guard lock(g_defaultsLock);
    // Replaces the whole record. Crews and depots that already exist keep the texts they copied
    // when constructed; only later ones see the new values.
    Defaults() = defaults;
}

// Takes the length of the character from its lead byte, then checks that the following bytes
// belong to it. "$" gives one byte, "€" (E2 82 AC) gives three. Malformed text yields its first
// byte alone, so a text that is not empty never gives an empty result.
std::string FirstCharacter(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 1;
    // Tested from the highest range down, because each test has only a lower bound. A stray
    // continuation byte (0x80 to 0xBF) matches none of them and counts as one byte.
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    // A text cut off inside a character falls back to one byte; this also keeps the loop below
    // within the text.
    if (length > text.size()) length = 1;
    for (size_t i = 1; i < length; ++i) {
        // Continuation bytes have the form 10xxxxxx. For the bytes E4 62 63 the lead byte
        // announces three, but 62 is no continuation, so only E4 is returned.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return std::string(text.substr(0, 1));
    }
    return std::string(text.substr(0, length));
}

// ---------------------------------------------------------------------------
// Lift

const std::vector<std::string_view>& TAALift::Columns() {
    // Eleven columns, read back by ReadRow as indexes 0 to 10. The vector is built once, on the
    // first call, and shared by all lists of lifts.
    static const std::vector<std::string_view> columns = {"No SMALLINT",
                                                          "Name CHAR(20) NOT NULL",
                                                          "Lift_persons SMALLINT",
                                                          "Max_using_height_in_m SMALLINT",
                                                          "Average_capacity_in_kg SMALLINT",
                                                          "Carriage_loading_time FLOAT",
                                                          "Lift_erection_time FLOAT",
                                                          "Rail_erection_time FLOAT",
                                                          "Speed_in_m_per_min FLOAT",
                                                          "Deceleration_per_level SMALLINT",
                                                          "Rail_length FLOAT"};
    return columns;
}

std::string TAALift::GetCSVHeader() const {
    return "No,Name,Lift_persons,Max_using_height_in_m,Average_capacity_in_kg,Carriage_loading_"
           "time,"
           "Lift_erection_time,Rail_erection_time,Speed_in_m_per_min,Deceleration_per_level,"
           "Rail_length";
}

// The arguments must match both the format and the names in GetCSVHeader by position.
// Speed_in_m_per_min and Deceleration_per_level are integers and so use %d between the %f values.
std::string TAALift::GetAsCSV() const {
    return FormatEnUs("%d,%s,%d,%d,%d,%f,%f,%f,%d,%d,%f",
                      {No, Name, Lift_persons, Max_using_height_in_m, Average_capacity_in_kg,
                       Carriage_loading_time, Lift_erection_time, Rail_erection_time,
                       Speed_in_m_per_min, Deceleration_per_level, Rail_length});
}

// The number and name have the keys Lift_No and Lift_Name; the other keys equal the column names.
// A section without Deceleration_per_level gives 0, so IsHandTransport is false for it, whereas a
// newly constructed lift has 2 and counts as carried by hand.
void TAALift::ReadIni(const platform::IniFile& ini, const std::string& s) {
    No = ini.ReadInteger(s, "Lift_No", 0);
    Name = ini.ReadString(s, "Lift_Name", "");
    Lift_persons = ini.ReadInteger(s, "Lift_persons", 0);
    Max_using_height_in_m = ini.ReadInteger(s, "Max_using_height_in_m", 0);
    Average_capacity_in_kg = ini.ReadInteger(s, "Average_capacity_in_kg", 0);
    Carriage_loading_time = ini.ReadFloat(s, "Carriage_loading_time", 0);
    Lift_erection_time = ini.ReadFloat(s, "Lift_erection_time", 0);
    Rail_erection_time = ini.ReadFloat(s, "Rail_erection_time", 0);
    Speed_in_m_per_min = ini.ReadInteger(s, "Speed_in_m_per_min", 0);
    Deceleration_per_level = ini.ReadInteger(s, "Deceleration_per_level", 0);
    Rail_length = ini.ReadFloat(s, "Rail_length", 0);
}

// Adds the values in the order of Columns. The list calls this between BeginInsert and
// FinishInsert, so it must add exactly one value per column and nothing else.
void TAALift::AddValues(TDataBaseSqlStringList& ssl) const {
    ssl.AddValue(No);
    ssl.AddValue(Name);
    ssl.AddValue(Lift_persons);
    ssl.AddValue(Max_using_height_in_m);
    ssl.AddValue(Average_capacity_in_kg);
    ssl.AddValue(Carriage_loading_time);
    ssl.AddValue(Lift_erection_time);
    ssl.AddValue(Rail_erection_time);
    ssl.AddValue(Speed_in_m_per_min);  // an integer, although the column says FLOAT
    ssl.AddValue(Deceleration_per_level);
    ssl.AddValue(Rail_length);
}

void TAALift::ReadRow(const platform::Statement& row) {
    No = row.Int(0);
    Name = row.Text(1);
    Lift_persons = row.Int(2);
    Max_using_height_in_m = row.Int(3);
    Average_capacity_in_kg = row.Int(4);
    Carriage_loading_time = row.Double(5);
    Lift_erection_time = row.Double(6);
    Rail_erection_time = row.Double(7);
    // Read as an integer to match the field and the value AddValues writes, although the column is
    // declared FLOAT.
    Speed_in_m_per_min = row.Int(8);
    Deceleration_per_level = row.Int(9);
    Rail_length = row.Double(10);
}

// ---------------------------------------------------------------------------
// Calculation

const std::vector<std::string_view>& TAACalculation::Columns() {
    // Twelve columns, indexes 0 to 11 in ReadRow. Company_currency is declared with a single
    // character, which is why both ReadIni and ReadRow shorten the text they get.
    static const std::vector<std::string_view> columns = {"No SMALLINT",
                                                          "Name CHAR(20) NOT NULL",
                                                          "Company CHAR(40) NOT NULL",
                                                          "Company_currency CHAR(1) NOT NULL",
                                                          "BasicAvailabilityWeeks SMALLINT",
                                                          "Erection_Factor FLOAT",
                                                          "Time_decrease FLOAT",
                                                          "Rent_per_week FLOAT",
                                                          "Horizontal_time_per_t FLOAT",
                                                          "Assembly_Wage_per_hour FLOAT",
                                                          "Carrier_Wage_per_hour FLOAT",
                                                          "Daily_working_hours FLOAT"};
    return columns;
}

std::string TAACalculation::GetCSVHeader() const {
    return "No,Name,Company,Company_currency,BasicAvailabilityWeeks,Erection_Factor,Time_decrease,"
           "Rent_per_week,Horizontal_time_per_t,Assembly_Wage_per_hour,Arrier_Wage_per_hour,"
           "Daily_working_hours";
}

std::string TAACalculation::GetAsCSV() const {
    return FormatEnUs("%d,%s,%s,%s,%d,%f,%f,%f,%f,%f,%f,%f",
                      {No, Name, Company, Company_currency, BasicAvailabilityWeeks, Erection_Factor,
                       Time_decrease, Rent_per_week, Horizontal_time_per_t, Assembly_Wage_per_hour,
                       Carrier_Wage_per_hour, Daily_working_hours});
}

// Missing keys give the values named here, not those of TAACalculationData. A section with only a
// Name therefore gets 0 for Daily_working_hours and both wages, where a newly constructed object
// has 9.0 and 27.61.
void TAACalculation::ReadIni(const platform::IniFile& ini, const std::string& s) {
    No = ini.ReadInteger(s, "No", 1);
    Name = ini.ReadString(s, "Name", "Original");
    Company = ini.ReadString(s, "Company", "");
    // Only the first character is kept: "EUR" becomes "E", while "€" stays whole although it has
    // three bytes. The default "$" applies when the key is missing.
    Company_currency = FirstCharacter(ini.ReadString(s, "Company_currency", "$"));
    BasicAvailabilityWeeks = ini.ReadInteger(s, "BasicAvailabilityWeeks", 0);
    Erection_Factor = ini.ReadFloat(s, "Erection_Factor", 0);
    Time_decrease = ini.ReadFloat(s, "Time_decrease", 0);
    Rent_per_week = ini.ReadFloat(s, "Rent_per_week", 0);
    Horizontal_time_per_t = ini.ReadFloat(s, "Horizontal_time_per_t", 0);
    Assembly_Wage_per_hour = ini.ReadFloat(s, "Assembly_Wage_per_hour", 0);
    Carrier_Wage_per_hour = ini.ReadFloat(s, "Carrier_Wage_per_hour", 0);
    Daily_working_hours = ini.ReadFloat(s, "Daily_working_hours", 0);
}

// Company_currency is written as it stands in the field; the cut to one character happens on the
// reading side only.
void TAACalculation::AddValues(TDataBaseSqlStringList& ssl) const {
    ssl.AddValue(No);
    ssl.AddValue(Name);
    ssl.AddValue(Company);
    ssl.AddValue(Company_currency);
    ssl.AddValue(BasicAvailabilityWeeks);
    ssl.AddValue(Erection_Factor);
    ssl.AddValue(Time_decrease);
    ssl.AddValue(Rent_per_week);
    ssl.AddValue(Horizontal_time_per_t);
    ssl.AddValue(Assembly_Wage_per_hour);
    ssl.AddValue(Carrier_Wage_per_hour);
    ssl.AddValue(Daily_working_hours);
}

void TAACalculation::ReadRow(const platform::Statement& row) {
    No = row.Int(0);
    Name = row.Text(1);
    Company = row.Text(2);
    // Cut again here, so the rule of one character does not depend on the database enforcing the
    // declared column width.
    Company_currency = FirstCharacter(row.Text(3));
    BasicAvailabilityWeeks = row.Int(4);
    Erection_Factor = row.Double(5);
    Time_decrease = row.Double(6);
    Rent_per_week = row.Double(7);
    Horizontal_time_per_t = row.Double(8);
    Assembly_Wage_per_hour = row.Double(9);
    Carrier_Wage_per_hour = row.Double(10);
    Daily_working_hours = row.Double(11);
}

// ---------------------------------------------------------------------------
// Car

const std::vector<std::string_view>& TAACar::Columns() {
    // Five columns, indexes 0 to 4 in ReadRow.
    static const std::vector<std::string_view> columns = {
        "No SMALLINT", "Name CHAR(20) NOT NULL", "transport_price_per_t_km FLOAT",
        "loading_time_per_t FLOAT", "average_capacity_in_t FLOAT"};
    return columns;
}

std::string TAACar::GetCSVHeader() const {
    return "No,Name,transport_price_per_t_km,loading_time_per_t,average_capacity_in_t";
}

std::string TAACar::GetAsCSV() const {
    return FormatEnUs("%d,%s,%f,%f,%f", {No, Name, transport_price_per_t_km, loading_time_per_t,
                                         average_capacity_in_t});
}

// The number and name are read from the keys Calc_No and Calc_name, unlike the table and CSV names
// No and Name. Their defaults equal those of TAACarData, but missing rates become 0 instead of
// 0.4, 30.0 and 4.0. Sections without Calc_No all get number 1; nothing here makes numbers unique.
void TAACar::ReadIni(const platform::IniFile& ini, const std::string& s) {
    No = ini.ReadInteger(s, "Calc_No", 1);
    Name = ini.ReadString(s, "Calc_name", "LKW1");
    transport_price_per_t_km = ini.ReadFloat(s, "transport_price_per_t_km", 0);
    loading_time_per_t = ini.ReadFloat(s, "loading_time_per_t", 0);
    average_capacity_in_t = ini.ReadFloat(s, "average_capacity_in_t", 0);
}

void TAACar::AddValues(TDataBaseSqlStringList& ssl) const {
    ssl.AddValue(No);
    ssl.AddValue(Name);
    ssl.AddValue(transport_price_per_t_km);
    ssl.AddValue(loading_time_per_t);
    ssl.AddValue(average_capacity_in_t);
}

// Replaces all five fields, so no constructor default survives loading from the table.
void TAACar::ReadRow(const platform::Statement& row) {
    No = row.Int(0);
    Name = row.Text(1);
    transport_price_per_t_km = row.Double(2);
    loading_time_per_t = row.Double(3);
    average_capacity_in_t = row.Double(4);
}

// ---------------------------------------------------------------------------
// Personal (crew)

TAAPersonal::TAAPersonal(TAAWriterObject* writer) : TAAObject(writer) {
    // Copied at construction, so a crew keeps the leader that was set at that moment. ReadIni
    // later uses it as the fallback for a section that names none.
    GroupLeader = InstallationDefaults().GroupLeader;
}

// The person counts are spelled with an underscore here and in the CSV header (Assembly_persons),
// but without one in the fields and INI keys.
const std::vector<std::string_view>& TAAPersonal::Columns() {
    static const std::vector<std::string_view> columns = {"No SMALLINT",
                                                          "Name CHAR(20) NOT NULL",
                                                          "GroupLeader CHAR(40) NOT NULL",
                                                          "Assembly_persons SMALLINT",
                                                          "Carrier_persons SMALLINT",
                                                          "Lift_persons SMALLINT"};
    return columns;
}

std::string TAAPersonal::GetCSVHeader() const {
    return "No,Name,GroupLeader,Assembly_persons,Carrier_persons,Lift_persons";
}

std::string TAAPersonal::GetAsCSV() const {
    return FormatEnUs("%d,%s,%s,%d,%d,%d",
                      {No, Name, GroupLeader, AssemblyPersons, CarrierPersons, LiftPersons});
}

// Each field is its own fallback. For an item fresh from the list these are the constructor's
// values: a section with only a Name still gets number 1, the installation's leader and three
// assembly persons. Calling it again on a filled object changes only the keys present.
void TAAPersonal::ReadIni(const platform::IniFile& ini, const std::string& s) {
    No = ini.ReadInteger(s, "No", No);
    Name = ini.ReadString(s, "Name", Name);
    GroupLeader = ini.ReadString(s, "GroupLeader", GroupLeader);
    AssemblyPersons = ini.ReadInteger(s, "AssemblyPersons", AssemblyPersons);
    CarrierPersons = ini.ReadInteger(s, "CarrierPersons", CarrierPersons);
    LiftPersons = ini.ReadInteger(s, "Liftpersons", LiftPersons);
}

void TAAPersonal::AddValues(TDataBaseSqlStringList& ssl) const {
    ssl.AddValue(No);
    ssl.AddValue(Name);
    ssl.AddValue(GroupLeader);
    ssl.AddValue(AssemblyPersons);
    ssl.AddValue(CarrierPersons);
    ssl.AddValue(LiftPersons);
}

// Unlike ReadIni, this overwrites every field, so the stored GroupLeader replaces the
// installation's default.
void TAAPersonal::ReadRow(const platform::Statement& row) {
    No = row.Int(0);
    Name = row.Text(1);
    GroupLeader = row.Text(2);
    AssemblyPersons = row.Int(3);
    CarrierPersons = row.Int(4);
    LiftPersons = row.Int(5);
}

// ---------------------------------------------------------------------------
// Place (depot)

TAAPlace::TAAPlace(TAAWriterObject* writer) : TAAObject(writer) {
    // One copy is taken for all four texts. Separate calls could mix an old street with a new town
    // if SetInstallationDefaults ran in between.
    const TAAInstallationDefaults defaults = InstallationDefaults();
    Name = defaults.PlaceName;
    Street = defaults.PlaceStreet;
    Town = defaults.PlaceTown;
    Zip = defaults.PlaceZip;
}

// Eight columns, indexes 0 to 7 in ReadRow. Only Name is declared NOT NULL; the address parts and
// distances are not.
const std::vector<std::string_view>& TAAPlace::Columns() {
    static const std::vector<std::string_view> columns = {
        "No SMALLINT",  "Name CHAR(20) NOT NULL", "Street CHAR(30)",    "Town CHAR(30)",
        "Zip CHAR(10)", "DistanceStreet float",   "AverageSpeed float", "DistanceWalk float"};
    return columns;
}

std::string TAAPlace::GetCSVHeader() const {
    return "No,Name,Street,Town,Zip,DistanceStreet,AverageSpeed,DistanceWalk";
}

std::string TAAPlace::GetAsCSV() const {
    return FormatEnUs("%d,%s,%s,%s,%s,%f,%f,%f",
                      {No, Name, Street, Town, Zip, DistanceStreet, AverageSpeed, DistanceWalk});
}

// Works like the crew's ReadIni, with the current values as fallbacks. A section that gives only
// Name and Street keeps the Town and Zip of the installation's depot, so a partly filled section
// can yield a mixed address. Missing distances and speed stay at 30.0, 20.0 and 60.0 for a new
// object.
void TAAPlace::ReadIni(const platform::IniFile& ini, const std::string& s) {
    No = ini.ReadInteger(s, "No", No);
    Name = ini.ReadString(s, "Name", Name);
    Street = ini.ReadString(s, "Street", Street);
    Town = ini.ReadString(s, "Town", Town);
    Zip = ini.ReadString(s, "Zip", Zip);
    DistanceStreet = ini.ReadFloat(s, "DistanceStreet", DistanceStreet);
    AverageSpeed = ini.ReadFloat(s, "AverageSpeed", AverageSpeed);
    DistanceWalk = ini.ReadFloat(s, "DistanceWalk", DistanceWalk);
}

// Writes the address as it stands in the object, including parts that came from the installation
// defaults. After a save and a load they are ordinary stored texts and no longer depend on the
// settings.
void TAAPlace::AddValues(TDataBaseSqlStringList& ssl) const {
    ssl.AddValue(No);
    ssl.AddValue(Name);
    ssl.AddValue(Street);
    ssl.AddValue(Town);
    ssl.AddValue(Zip);
    ssl.AddValue(DistanceStreet);
    ssl.AddValue(AverageSpeed);
    ssl.AddValue(DistanceWalk);
}

void TAAPlace::ReadRow(const platform::Statement& row) {
    No = row.Int(0);
    Name = row.Text(1);
    Street = row.Text(2);
    Town = row.Text(3);
    Zip = row.Text(4);
    DistanceStreet = row.Double(5);
    AverageSpeed = row.Double(6);
    DistanceWalk = row.Double(7);
}

}  // namespace common
