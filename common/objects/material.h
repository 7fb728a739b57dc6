// The material list: the articles a rigged scaffold consists of, merged into
// one line per part name (and, for the host, per service number), with
// counts, prices, weights, handling and lift times, heights and the lengths
// and areas of the fields they serve, plus one total line per service
// number.  Built from a polling run (Generate) or from the dynamic database
// (Calculate); kept in the table "Material"; written as CSV, grid text and
// JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/objects/aa_classes.h"
#include "common/objects/field_records.h"
#include "platform/base/datetime.h"

namespace common {

class TAACalculation;
class TAAPersonal;
class TAALift;

struct TAAMaterialData {
    std::string MaterialID;
    std::string ProjectID;
    std::string TaskID;
    platform::TDateTime TaskTime = 0;
    int32_t Status = 0;
    std::string Indent;  // the part name: materials merge by it
    int32_t ManufactNo = 0;
    int32_t SystemNo = 0;
    int32_t ServiceNo = 0;
    std::string Article;
    std::string ArticelNo;
    int32_t Count = 0;
    double PriceArticle = 0;
    double Weight = 0;
    double TimeHandling = 0;  // seconds
    // The first height taken with min and max replaces both.
    double MinHeight = std::numeric_limits<double>::max();
    double MaxHeight = -std::numeric_limits<double>::max();
    double TimeLift = 0;  // seconds
    double FieldLength = 0;
    double FieldArea = 0;
};

class TAAMaterial : public TAAObject, public TAAMaterialData {
public:
    using TAAObject::TAAObject;
    void Assign(const TAAMaterial& value) { static_cast<TAAMaterialData&>(*this) = value; }

    double MeanHeight() const { return (MinHeight + MaxHeight) / 2; }

    // "ManufactNo,SystemNo,Indent,ArticelNo,Article,Count,PriceArticle,Weight,TimeHandling"
    std::string GetCSVHeader() const override;
    // Texts in double quotes (inner quotes doubled).
    std::string GetAsCSV() const override;
    // Always "~" between columns; the handling time as "hh:mm:ss".
    std::string GetGridHeader() const override;
    std::string GetAsGrid() const override;
    std::string GetAsJson() const override;
    // Missing texts are empty, missing numbers 0; "TaskTime" must be a
    // "yyyy-mm-dd" date.  The article number is read from "ArticelNo", or
    // from "ArticleNo" (the name GetAsJson writes) when that is missing.
    void SetAsJson(std::string_view value) override;
};

class TAAMaterialList : public TAAObjectList<TAAMaterial> {
public:
    std::string ProjectID;
    std::string TaskID;
    // The language column of article texts.
    std::string LocalTitle = "de-DE";
    std::vector<std::string> LogList;

    std::string GetTableName() const override { return "Material"; }

    // Sums over the materials.
    double PriceArticle() const;
    double Weight() const;
    double TimeHandling() const;
    double TimeLift() const;
    // The largest MaxHeight; the negative largest double for an empty list.
    double MaxHeight() const;

    using TAAObjectListBase::LoadFromFile;
    void LoadFromFile(const std::filesystem::path& fileName, std::string_view projectID,
                      std::string_view taskID);
    // Appends one material per element of the JSON array (new material ids;
    // the list's ids); every member must be present; an article number that
    // begins with "_" drops the material.
    void LoadFromText(std::string_view text, std::string_view projectID, std::string_view taskID);

    using TAAObjectListBase::LoadFromDatabase;
    using TAAObjectListBase::SaveToDatabase;
    // Replaces the rows of the project and task, in one transaction.
    void SaveToDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                        std::string_view taskID);
    void LoadFromDatabase(const std::filesystem::path& dataBaseName, std::string_view projectID,
                          std::string_view taskID);
    bool DeleteProject(const std::filesystem::path& dataBaseName, std::string_view projectID);
    bool DeleteTask(const std::filesystem::path& dataBaseName, std::string_view projectID,
                    std::string_view taskID);

    int FindIdent(std::string_view indent) const;
    int FindIdentAndServiceNo(std::string_view indent, int32_t serviceNo) const;
    // Merges material into the first one with its part name (and service
    // number when checkServiceNo): counts, prices, weights, handling times,
    // field lengths and areas add up, the heights widen; material is then
    // freed and null.  Without a match the list takes material over.
    void Update(std::unique_ptr<TAAMaterial>& material, bool checkServiceNo);
    // By article number (bytewise), then service number.
    void SortArticleNoServiceNo();

    // The list's grid text, then the sum line "~~~~~~<price>~<weight>~<time>"
    // and GridLN.
    std::string GetAsGrid() const override;
    void SaveToCVS(const std::filesystem::path& fileName) const;
    void SaveToGrid(const std::filesystem::path& fileName) const;
    // One object per material with the members named after its fields
    // ("aAWriterObject", "materialID", ..., "ieldLength", "ieldArea").
    Json ToJson() const;

    // The material list of a polling run: parts from the polling export,
    // fields from the host's field JSON, field records from the field file
    // through loadFieldRecords, articles from the static database; one total
    // line per service number; sorted.  Files that cannot be read or parsed
    // throw.
    void Generate(const std::filesystem::path& staticDataBase,
                  const std::filesystem::path& pollingXml, const std::filesystem::path& pollingFrs,
                  const std::filesystem::path& fieldsJson,
                  const FieldRecordLoader& loadFieldRecords);
    // The same with the field records already read.
    void Generate(const std::filesystem::path& staticDataBase,
                  const std::filesystem::path& pollingXml,
                  const std::vector<TFieldRecordSize>& fieldRecords,
                  const std::filesystem::path& fieldsJson);
    // The material of a task from the dynamic database, merged by part name,
    // with lift times.  False when an article was missing (logged as "Not
    // Found: manufacturer,system,part").
    bool Calculate(const std::filesystem::path& staticDataBase,
                   const std::filesystem::path& dataBaseName, std::string_view projectID,
                   std::string_view taskID, std::string_view scaffoldID,
                   const TAACalculation& calculation, const TAAPersonal& personal,
                   const TAALift& lift);

protected:
    void DoCreateTable(TDatabaseCycle& cycle) override;
    void DoSaveToDatabase(TDatabaseCycle& cycle) override;
    void DoLoadFromDatabase(TDatabaseCycle& cycle) override;

private:
    void CalcLiftTimes(const TAAPersonal& personal, const TAALift& lift);
};

}  // namespace common
