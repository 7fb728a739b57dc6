// The measurement list for billing: one item per measured face or face
// part, read from the host's YAML, kept in the table "Aufmass" of a
// database (per project and measurement id).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/objects/aa_classes.h"

namespace oskel {

struct TAufmass2DPoint {
    double x = 0;
    double y = 0;
};

struct TAufmass3DPoint {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const TAufmass3DPoint&) const = default;
};

// Square inches to square metres: the host measures in inches.
inline constexpr double kSquareInchInSquareMetres = 0.00064516;

class TAAAufmass : public common::TAAObject {
public:
    using common::TAAObject::TAAObject;

    std::string ProjectID;
    std::string AufmassID;
    int32_t wnum = 0;
    int32_t sub = 0;  // 0: counts in the total; above 0: a detail row
    int32_t norm = 0;
    int32_t reb = 0;
    TAufmass2DPoint rebpara;
    std::string formula;
    double area = 0;  // square metres
    double areaunit = 0;
    std::vector<TAufmass3DPoint> pnts;
    std::string geo;
    std::string faceaddr;

    // Copies every field but the two ids.
    void Assign(const TAAAufmass& other);
    // 32-bit little-endian count, then x, y, z of each point (doubles,
    // little-endian).
    std::string PntsSaveToStream() const;
    // Reads the same; a stream whose count does not fit its length (or is
    // above kMaxPoints) throws and leaves the points unchanged.
    void PntsLoadFromStream(std::string_view stream);
    static constexpr uint32_t kMaxPoints = 1'000'000;

    std::string GetAsYAML() const override { return {}; }
    void SetAsYAML(std::string_view) override {}
};

class TAAAufmassList : public common::TAAObjectList<TAAAufmass> {
public:
    std::string ProjectID;
    std::string AufmassID;

    std::string GetTableName() const override { return "Aufmass"; }
    static const std::vector<std::string_view>& Columns();
    // The sum of the areas of the items whose sub is 0.
    double TotalSumme() const;

    // Gives an empty text; the list is read, not written, as YAML.
    std::string GetAsYAML() const override { return {}; }
    // Empties the list and reads the measurement YAML.  A number that is not
    // one, or a "-" missing before a number, throws (the items read so far
    // stay).
    void SetAsYAML(std::string_view text) override;

    using common::TAAObjectListBase::LoadFromFile;
    void LoadFromFile(const std::filesystem::path& fileName, std::string_view projectID,
                      std::string_view aufmassID);

    using common::TAAObjectListBase::LoadFromDatabase;
    using common::TAAObjectListBase::SaveToDatabase;
    // Makes the table when missing, then replaces the rows of the project
    // and measurement by the items, in one transaction.
    void SaveToDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                        std::string_view aufmassID);
    // Empties the list and reads the rows of the project and measurement
    // (the database opened read only: nothing is ever created).
    void LoadFromDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                          std::string_view aufmassID);

protected:
    void DoCreateTable(common::TDatabaseCycle& cycle) override;
    void DoSaveToDatabase(common::TDatabaseCycle& cycle) override;
    void DoLoadFromDatabase(common::TDatabaseCycle& cycle) override;
};

}  // namespace oskel
