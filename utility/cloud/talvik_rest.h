// The client of the cloud platform's REST service: tenant lookup, login,
// users, companies, projects, bills of material, synchronisation data and
// project documents.  Every operation sends one HTTP request (a new client
// for each call), turns the outcome into a number of the fixed error table
// and keeps number, token and description of the last call; the exports
// report them as ErrorInformation.  Operations return that number (0 =
// success).
//
// The login data (password, bearer token) stay in memory: they are never
// traced, logged or part of an error text, and they are sent only to the
// base URL of the login, which must be https (plain http only to this
// computer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/http_client.h"
#include "utility/cloud/talvik_records.h"

namespace fwutil {

// The error table, searched in this order.  11 and 12 repeat the tokens of
// 9 and 8, so a message never maps to them.
inline constexpr int32_t kTalvikErrorCount = 14;
std::string_view TalvikErrorToken(int32_t number);  // empty outside 0..13

class TTalvikRestConnect {
public:
    TTalvikRestConnect();

    // POST <baseUrl>/api/services/app/Account/GetTenantFromCustomerId.
    int32_t GetTenantId(std::string_view baseUrl, std::string_view customerId, int32_t& tenantId);
    // POST <baseUrl>/api/TokenAuth/Authenticate; stores base URL, user,
    // password, client id and tenant id first, and the token on success.
    int32_t Authentication(std::string_view baseUrl, std::string_view userNameOrEmailAddress,
                           std::string_view password, std::string_view clientId, int32_t tenantId);
    int32_t GetUsers(std::string& userList);
    int32_t GetCompanies(std::string& companyList);
    int32_t ProjectCreate(std::string_view projectName, std::string_view externalProjectNo,
                          std::string_view shortDescription, std::string& returnInfo);
    int32_t ProjectGet(std::string_view id, std::string& returnInfo);
    int32_t ProjectGetAll(std::string_view filter, std::string& returnInfo);
    int32_t AddBillsOfMaterial(std::string_view projectId, std::string_view json,
                               std::string& returnInfo);
    int32_t SyncCorvane(std::string_view projectId, std::string_view json, std::string& returnInfo);
    int32_t GetProjectID(std::string_view projectNo, std::string& returnInfo);
    // Throws common::Exception "File \"<name>\" not found!" for a missing file.
    int32_t AddOrUpdateProjectDocument(std::string_view projectId, std::string_view fileName,
                                       std::string& returnInfo);
    // Opens the project's page in the browser; sends nothing, records nothing.
    void ProjectCall(std::string_view id);
    // The page ProjectCall opens.
    std::string ProjectPageUrl(std::string_view id) const;

    // Records number and description when the number is in the table and
    // returns it; a number outside the table records nothing and returns 0.
    int32_t SetError(int32_t number, std::string_view description);
    // Reads an error answer (TErrorResult): the description is error.details
    // (error.message when there are no details), the number that of the
    // first token of the table found in error.message, else 1.  A body that
    // is no such object counts as 3 with the reason.
    int32_t ErrorNoFromMessage(std::string_view body, long status = 0);

    // {"ErrorNo":..,"ErrorToken":..,"ErrorDescription":..} laid out by
    // TJsonHelper::Format.
    std::string ErrorInformation() const;

    const std::string& BaseUrl() const { return baseUrl_; }
    const std::string& UserNameOrEmailAddress() const { return userNameOrEmailAddress_; }
    const std::string& Password() const { return password_; }
    int32_t TenantId() const { return tenantId_; }
    const std::string& TenancyName() const { return tenancyName_; }
    const std::string& ClientId() const { return clientId_; }
    const std::string& AccessToken() const { return accessToken_; }
    int32_t ErrorNo() const { return errorNo_; }
    const std::string& ErrorToken() const { return errorToken_; }
    const std::string& ErrorDescription() const { return errorDescription_; }
    int32_t ErrorNoTest() const { return errorNoTest_; }
    void SetErrorNoTest(int32_t number) { errorNoTest_ = number; }

    // The project record the creation sends (kept between calls).
    TRestProject RestProject;

private:
    // The frame around one request: the test number, the secret rule, the
    // transfer and the outcome of its status.  read handles a 200 answer
    // and throws common::Exception when the body is not what it reads.
    using Reader = void (*)(TTalvikRestConnect&, const std::string& body, std::string& out);
    int32_t Run(const platform::HttpRequest& request, bool carriesSecret, std::string& out,
                Reader read, int32_t refusedNumber = 0, bool refused404And405 = false);
    platform::HttpRequest ServiceRequest(std::string method, std::string_view path) const;

    std::string baseUrl_;
    std::string tenancyName_;
    int32_t tenantId_ = 0;
    std::string userNameOrEmailAddress_;
    std::string password_;
    std::string clientId_;
    std::string accessToken_;
    int32_t errorNo_ = 0;
    std::string errorToken_ = "NoError";
    std::string errorDescription_;
    int32_t errorNoTest_ = 0;
};

// The text of "id" inside the object "result" of a creation answer (a
// number is taken as its text).  Throws common::Exception "the creation
// answer holds no project id" when there is none.
std::string CreatedProjectId(std::string_view answer);

// The library's client, made on first use.
TTalvikRestConnect& TalvikConnection();
// Frees it (library unload).
void FreeTalvikConnection();

}  // namespace fwutil
