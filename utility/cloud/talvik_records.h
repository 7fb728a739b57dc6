// The records of the cloud platform's REST service: the request bodies the
// client writes and the answers it reads.  Every answer is an envelope with
// result, targetUrl, success, error, unAuthorizedRequest and __abp; failures
// carry an error object with code, message, details and validationErrors.
//
// JSON mapping, the same for every record: each field has a fixed member
// name; writing emits every field in the order declared here, empty texts
// included; reading matches members by name, ignores unknown members and
// leaves absent (or null) ones at their defaults.  A member of the wrong kind
// makes the reader throw common::Exception naming it.  Date-times are
// written as "yyyy-mm-ddThh:nn:ss.zzzZ"; the client keeps them in UTC.
//
// The JSON library stays inside talvik_records.cpp: callers see texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"

namespace fwutil {

// The envelope every answer of the service has.
struct TRestBasisResponse {
    std::string targetUrl;
    bool success = false;
    std::string error;  // the error object's compact JSON text, empty for null
    bool unAuthorizedRequest = false;
    bool abp = false;  // JSON "__abp"
};

struct TRestAuthenticateRequest {
    std::string userNameOrEmailAddress;
    std::string password;
    std::string twoFactorVerificationCode;
    bool rememberClient = false;
    std::string twoFactorRememberClientToken;
    bool singleSignIn = false;
    std::string returnUrl;
    std::string captchaResponse;
};

struct TRestAuthenticateReturn {
    std::string accessToken;
    std::string encryptedAccessToken;
    int32_t expireInSeconds = 0;
    bool shouldResetPassword = false;
    std::string passwordResetCode;
    int32_t userId = 0;
    bool requiresTwoFactorVerification = false;
    std::vector<std::string> twoFactorAuthProviders;
    std::string twoFactorRememberClientToken;
    std::string returnUrl;
    std::string refreshToken;
    int32_t refreshTokenExpireInSeconds = 0;
};

struct TRestAuthenticateResponse : TRestBasisResponse {
    TRestAuthenticateReturn Result;  // JSON "result"
};

// A cloud project as sent for creation (25 fields, in this order).
struct TRestProject {
    bool syncWithTressik = false;
    std::string name;
    std::string number;
    std::string shortDescription;
    std::string longDescription;
    int32_t distanceToWarehouse = 0;
    platform::TDateTime Pstart = 0;  // JSON "start"
    platform::TDateTime Pend = 0;    // JSON "end"
    int32_t remindDaysBeforeEnd = 0;
    std::string typeId;
    std::string statusId;
    std::string phaseId;
    std::string imageId;
    std::string constructionSiteAddressId;
    std::string buildingOwnerCompanyId;
    platform::TDateTime creationTime = 0;
    int32_t creatorUserId = 0;
    platform::TDateTime lastModificationTime = 0;
    int32_t lastModifierUserId = 0;
    bool isDeleted = false;
    int32_t deleterUserId = 0;
    platform::TDateTime deletionTime = 0;
    int32_t orderIndex = 0;
    std::string externalId;
    std::string id;

    // The compact JSON of all 25 fields.
    std::string ToJson() const;
    // Parses a JSON object into a new record and copies every field into
    // this one (Assign).  Anything but an object throws common::Exception
    // "The input value is not a valid Object"; this record is then unchanged.
    void SetToJson(std::string_view json);
    void Assign(const TRestProject& other) { *this = other; }
};

struct TTalvikProject {
    std::string ID;                                  // "id"
    std::string ExternalId;                          // "externalId"
    std::string Number;                              // "number"
    std::string Name;                                // "name"
    std::string ShortDescription;                    // "shortDescription"
    std::string LongDescription;                     // "longDescription"
    std::string ConstructionSiteAddressDisplayText;  // "constructionSiteAddressDisplayText"
    std::string BuildingOwnerCompanyDisplayText;     // "buildingOwnerCompanyDisplayText"
};

struct TTalvikProjectList {
    int32_t TotalCount = 0;             // "totalCount"
    std::vector<TTalvikProject> Items;  // "items"
};

struct TTalvikRestProjectPostGetAllResponse : TRestBasisResponse {
    TTalvikProjectList Result;  // "result"
};

struct TRole {
    int32_t roleId = 0;
    std::string roleName;
};

// One user.
struct TItem {
    std::string name;
    std::string surname;
    std::string userName;
    std::string emailAddress;
    std::string phoneNumber;
    std::string profilePictureId;
    bool isEmailConfirmed = false;
    std::vector<TRole> roles;
    bool isActive = false;
    std::string creationTime;  // kept as received
    int32_t id = 0;
};

struct TUsersResult {
    int32_t totalCount = 0;
    std::vector<TItem> items;
};

struct TTalvikRestGetUsersResult {
    TUsersResult result;
    std::string targetUrl;
    bool success = false;
    std::string error;
    bool unAuthorizedRequest = false;
    bool abp = false;
};

struct TTenantResult {
    int32_t state = 0;
    int32_t tenantId = 0;
    int32_t serverRootAddress = 0;
};

struct TTalvikRestIstenantAvailable {
    TTenantResult result;
    std::string targetUrl;
    bool success = false;
    std::string error;
    bool unAuthorizedRequest = false;
    bool abp = false;
};

struct TError {
    int32_t code = 0;
    std::string message;
    std::string details;
    std::string validationErrors;  // a text, or the JSON text of another value
};

struct TErrorResult {
    std::string targetUrl;
    bool success = false;
    TError error;
    bool unAuthorizedRequest = false;
    bool abp = false;
};

// Writers: compact JSON texts.
std::string ToJson(const TRestAuthenticateRequest& value);
std::string ToJson(const TUsersResult& value);
std::string ToJson(const TTalvikProjectList& value);

// Readers of an answer text.  Text that is not JSON, a value that is not an
// object, or a member of the wrong kind throws common::Exception.
TRestAuthenticateResponse ReadAuthenticateResponse(std::string_view json);
TTalvikRestProjectPostGetAllResponse ReadProjectGetAllResponse(std::string_view json);
TTalvikRestGetUsersResult ReadGetUsersResult(std::string_view json);
TTalvikRestIstenantAvailable ReadTenantAvailable(std::string_view json);
TErrorResult ReadErrorResult(std::string_view json);

// The text as a JSON string value (quotes, backslashes and control
// characters escaped).
std::string JsonQuoted(std::string_view text);

// The date-time as the records write it: "yyyy-mm-ddThh:nn:ss.zzzZ".
std::string FormatRecordDateTime(platform::TDateTime value);

}  // namespace fwutil
