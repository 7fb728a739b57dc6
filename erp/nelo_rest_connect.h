// The bridge library's client of the ERP service: connection settings from
// an INI section, the login, the checks every later operation makes, the
// operations on customers, projects, working orders and files, the article
// lookup, material lists per job, the upload of a job folder as a project
// with its working orders, and the grid-to-CSV writer.
//
// Login data and the bearer token stay in memory: they are never traced,
// logged or part of an error text, and they go only to the service's URLs
// of the INI, which must be https (plain http only to this computer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "erp/job_files.h"
#include "platform/base/datetime.h"
#include "platform/net/http_client.h"

namespace common {
class TAAArticleList;
class TAAMaterialList;
}  // namespace common

namespace nelo {

// The keys of the connection INI that stand in for missing arguments.  They
// apply only when the section says TestMode=1.
struct TNeloTestValues {
    std::string Mandant, AuthUsername, AuthPassword, Username, Password, CustomerNumber;
    std::string UserID, ProjectID, ProjectName, ExternalCustomerId, ExternalProjectNo;
    std::string description, detailDescription, projectManager, projectNo, status;
    std::string Uploader, KTR, AANR, ImageFileName, PutWorkingOrderPath;
    std::string taskSelection, GetWorkingOrderFileName;
    // Julian day numbers as integer text, computed at connect time.
    std::string StartDate, StartDateTime, EndDateTime;
};

class TNeloRestConnect {
public:
    TNeloRestConnect();
    ~TNeloRestConnect();
    TNeloRestConnect(const TNeloRestConnect&) = delete;
    TNeloRestConnect& operator=(const TNeloRestConnect&) = delete;

    // ------------------------------------------------------ settings, login
    void Connect(const std::filesystem::path& iniFileName, std::string_view sectionName);
    void Authentication(std::string_view mandant, std::string_view authUsername,
                        std::string_view authPassword, std::string_view username,
                        std::string_view password, std::string_view knr);

    // ------------------------------------------------------------ operations
    std::string GetCustomers();
    std::string GetCustomer(std::string_view id);
    std::string GetProjects();
    std::string GetProject(std::string_view projectId);
    std::string CreateProject(std::string_view userId, std::string_view projectName,
                              std::string_view startDate, std::string_view externalCustomerId,
                              std::string_view externalProjectNo);
    std::string DeleteProject(std::string_view ktr, std::string_view year);
    std::string GetWorkingOrders(std::string_view ktr);
    std::string CreateWorkingOrder(std::string_view description, std::string_view detailDescription,
                                   std::string_view startDateTime, std::string_view endDateTime,
                                   std::string_view projectManager, std::string_view projectNo,
                                   std::string_view status);
    std::string FileUploadProject(std::string_view uploader, std::string_view ktr,
                                  std::string_view fileName);
    std::string FileUploadWorkingOrder(std::string_view uploader, std::string_view ktr,
                                       std::string_view aanr, std::string_view fileName);
    std::string GetArticleByPart(int32_t manufactNo, int32_t systemNo, std::string_view part);

    // ------------------------------------------------------ jobs and grids
    // The material list of one job (filter and No given) or of all parts
    // (no filter); the caller owns it.
    std::unique_ptr<common::TAAMaterialList> CreateMaterialList(
        const std::filesystem::path& databaseName, const std::filesystem::path& path,
        std::string_view fileName, const TFWWorkingOrderList* filter, int no,
        TFWFWFreeDefPartList* freeParts);
    void CreateMaterialListWithFWWOL(std::string_view path);
    std::string PutWorkingorderList(std::string_view externalProjectNo, std::string_view path);
    void SaveGridToCsv(std::string_view grid, const std::filesystem::path& fileName) const;

    // -------------------------------------------------------------- state
    bool IsIniRead() const { return isIniRead_; }
    const std::string& LocalTitle() const { return localTitle_; }
    void SetLocalTitle(std::string_view title) { localTitle_ = std::string(title); }
    const std::string& PersonalNo() const { return personalNo_; }
    bool HasAccessToken() const { return !accessToken_.empty(); }
    bool TestMode() const { return testMode_; }
    const TNeloTestValues& TestValues() const { return test_; }
    char CSVDelimiter() const { return csvDelimiter_; }

    // Checks of every operation: the INI was read; a login holds a token and
    // a personal number.  Throw ENeloException with wrapped texts.
    void CheckConnection() const;
    void CheckLogin() const;

private:
    // One request of the request frame: BaseURL + path, principal and bearer
    // token, a JSON body; any status but 200 throws ENeloException(body).
    platform::HttpResponse Send(const std::string& method, const std::string& path,
                                const std::string& body = {}, bool withBody = false);
    void WriteLog(std::string_view fileName, std::string_view text) const;
    std::string Upload(std::string_view uploader, const std::string& relKey,
                       std::string_view relType, std::string_view fileName);
    std::filesystem::path JobImage(const std::filesystem::path& folder,
                                   const std::string& image) const;

    // state
    bool isIniRead_ = false;
    std::filesystem::path iniFileName_;
    std::string sectionName_;
    bool testMode_ = false;
    // service
    std::string baseUrl_;
    std::string authorizationUrl_;
    std::string authorizationHost_;
    // job files
    std::string workingOrderFileName_, freeDefPartsFileName_, pollingFileName_;
    std::string jobNameFormat_, gridNameFormat_, fieldFileName_;
    // working orders
    std::string taskSelectionAufbau_, taskSelectionAbbaut_;
    int32_t taskDefaultBeginTime_ = 8;
    int32_t taskDefaultEndTime_ = 17;
    // articles
    std::string databaseName_;
    std::string localTitle_ = "de-DE";
    bool isTakeUser_ = false;
    std::unique_ptr<common::TAAArticleList> articles_;
    // output
    char csvDelimiter_ = ';';
    bool doLog_ = false;
    std::string logDir_;
    // fallbacks
    TNeloTestValues test_;
    // login, in memory only
    std::string mandant_, knr_, authUsername_, authPassword_, username_, password_;
    std::string accessToken_, personalNo_;
};

// The library's client, made on first use; freed at unload.
TNeloRestConnect& NeloConnection();
void FreeNeloConnection();

// Dates as the operations exchange them.
// The Julian day number of the day holding the date-time, as integer text.
std::string JulianDayText(platform::TDateTime value);
// The date-time of the day named by a Julian day number text, at hour
// o'clock.  A text that is no integer fails with the conversion message; a
// day a date cannot hold with the date layer's message.
platform::TDateTime JulianDayTextToDateTime(std::string_view text, int hour);
// "yyyy-mm-dd" of the day a Julian day number text names.
std::string JulianDayDateText(std::string_view text);

}  // namespace nelo
