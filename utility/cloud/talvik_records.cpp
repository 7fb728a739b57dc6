/*
 * Translates between the service's JSON texts and plain structs. A reader parses the text, insists
 * on an object at the top, then fills a default-constructed struct member by member through small
 * typed helpers, so whatever the answer leaves out keeps the struct's default. A writer goes the
 * other way, building an ordered JSON value and dumping it on one line. Errors in an answer
 * surface as common::Exception, and since no state is kept between calls, the functions can be
 * used in any order.
 */
#include "utility/cloud/talvik_records.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "common/exception.h"

namespace fwutil {

namespace {

using RecordJson = nlohmann::ordered_json;

// ------------------------------------------------------------------ writing

std::string DumpCompact(const RecordJson& value) {
    return value.dump(-1, ' ', false, RecordJson::error_handler_t::replace);
}

// ------------------------------------------------------------------ reading

RecordJson ParseRecordJson(std::string_view json) {
    // With exceptions switched off the parser returns a discarded value for bad input, so callers
    // meet common::Exception and not the library's own type. Empty text is bad input too.
    RecordJson value = RecordJson::parse(json, nullptr, false);
    if (value.is_discarded()) throw common::Exception("the answer is not valid JSON");
    return value;
}

// Needed before any member is read: find on a string, number or array simply reports nothing
// found, so without this check such an answer would pass as a record full of defaults. Returns its
// argument, so the reference is valid only as long as the caller's value.
const RecordJson& RequireRecordObject(const RecordJson& value, std::string_view what) {
    if (!value.is_object()) {
        throw common::Exception(std::string(what) + " is not a JSON object");
    }
    return value;
}

// The member, or null when it is absent or null.
const RecordJson* Member(const RecordJson& object, std::string_view name) {
    // The pointer returned below points into object, so the parsed value must stay alive and
    // unchanged while it is used. The readers keep it in a local variable for that reason.
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

// Being noreturn, it lets callers go straight on to the conversion after their type test. The
// message names the member but leaves out its value, for example: the member "id" is not a 32-bit
// integer.
[[noreturn]] void WrongKind(std::string_view name, std::string_view kind) {
    throw common::Exception("the member \"" + std::string(name) + "\" is not " + std::string(kind));
}

void ReadText(const RecordJson& object, std::string_view name, std::string& target) {
    // When the member is absent or null, target is not touched and keeps what the caller put
    // there; an empty text, by contrast, does overwrite it. The other Read helpers for single
    // values treat absence the same way, except that each converts its own kind.
    if (const RecordJson* value = Member(object, name)) {
        if (!value->is_string()) WrongKind(name, "a text");
        target = value->get<std::string>();
    }
}

// A text member that some services send as another value (an array of
// validation errors, a number): the text itself, or the value's JSON text.
void ReadLooseText(const RecordJson& object, std::string_view name, std::string& target) {
    if (const RecordJson* value = Member(object, name)) {
        // Strings are stored without quotes, other values as compact JSON: 12 becomes the text 12,
        // and an array of two texts keeps its brackets and quotes.
        target = value->is_string() ? value->get<std::string>() : DumpCompact(*value);
    }
}

void ReadBool(const RecordJson& object, std::string_view name, bool& target) {
    if (const RecordJson* value = Member(object, name)) {
        if (!value->is_boolean()) WrongKind(name, "a Boolean");
        target = value->get<bool>();
    }
}

void ReadInt(const RecordJson& object, std::string_view name, int32_t& target) {
    if (const RecordJson* value = Member(object, name)) {
        // Numbers written with a fraction are refused even when whole, so 5.0 throws while 5 is
        // accepted.
        if (value->is_number_integer()) {
            const int64_t n = value->get<int64_t>();
            // Checked in 64 bits before narrowing: 2147483647 is stored, while 2147483648 falls
            // through to WrongKind instead of turning negative in the cast.
            if (n >= std::numeric_limits<int32_t>::min() &&
                n <= std::numeric_limits<int32_t>::max()) {
                target = static_cast<int32_t>(n);
                return;
            }
        }
        WrongKind(name, "a 32-bit integer");
    }
}

void ReadDateTime(const RecordJson& object, std::string_view name, platform::TDateTime& target) {
    if (const RecordJson* value = Member(object, name)) {
        if (!value->is_string()) WrongKind(name, "a date-time text");
        // The result is empty when the text does not parse, which gets a different message from a
        // member that is no text at all.
        const auto parsed = platform::ParseIsoDateTime(value->get<std::string>());
        if (!parsed) WrongKind(name, "an ISO 8601 date-time");
        target = *parsed;
    }
}

// The error member of the envelope: an object held as its text.
void ReadErrorObject(const RecordJson& object, std::string& target) {
    // Unlike ReadLooseText this dumps strings too, so an error sent as plain text is stored with
    // its JSON quotes. An empty target means that the member was absent or null.
    if (const RecordJson* value = Member(object, "error")) target = DumpCompact(*value);
}

// Serves the answers derived from TRestBasisResponse; the others carry their own envelope fields
// and fill them in their readers. A false success is only recorded, not thrown, so callers must
// test it themselves. An answer without the member also reads as false.
void ReadBasis(const RecordJson& object, TRestBasisResponse& target) {
    ReadText(object, "targetUrl", target.targetUrl);
    ReadBool(object, "success", target.success);
    ReadErrorObject(object, target.error);
    ReadBool(object, "unAuthorizedRequest", target.unAuthorizedRequest);
    ReadBool(object, "__abp", target.abp);
}

// The nested record: an object, or nothing when absent or null.
const RecordJson* NestedObject(const RecordJson& object, std::string_view name) {
    // Null here means there is nothing to read, and callers skip the whole block; an empty object
    // gives a valid pointer whose members are then all absent.
    const RecordJson* value = Member(object, name);
    if (value && !value->is_object()) WrongKind(name, "an object");
    return value;
}

const RecordJson* NestedArray(const RecordJson& object, std::string_view name) {
    const RecordJson* value = Member(object, name);
    // The elements are not checked here; each caller tests them as it walks the array. An empty
    // array gives a pointer and a loop that does not run.
    if (value && !value->is_array()) WrongKind(name, "an array");
    return value;
}

TTalvikProject ReadTalvikProject(const RecordJson& object) {
    // A null list element ends here with an exception, although a null member elsewhere counts as
    // absent. One bad element therefore fails the whole list instead of being skipped.
    RequireRecordObject(object, "a project");
    TTalvikProject project;
    ReadText(object, "id", project.ID);
    ReadText(object, "externalId", project.ExternalId);
    ReadText(object, "number", project.Number);
    ReadText(object, "name", project.Name);
    ReadText(object, "shortDescription", project.ShortDescription);
    ReadText(object, "longDescription", project.LongDescription);
    ReadText(object, "constructionSiteAddressDisplayText",
             project.ConstructionSiteAddressDisplayText);
    ReadText(object, "buildingOwnerCompanyDisplayText", project.BuildingOwnerCompanyDisplayText);
    return project;
}

TItem ReadUser(const RecordJson& object) {
    RequireRecordObject(object, "a user");
    TItem user;
    ReadText(object, "name", user.name);
    ReadText(object, "surname", user.surname);
    ReadText(object, "userName", user.userName);
    ReadText(object, "emailAddress", user.emailAddress);
    ReadText(object, "phoneNumber", user.phoneNumber);
    ReadText(object, "profilePictureId", user.profilePictureId);
    ReadBool(object, "isEmailConfirmed", user.isEmailConfirmed);
    // Roles are appended in the order received and duplicates are kept. Without the member the
    // user simply has no roles.
    if (const RecordJson* roles = NestedArray(object, "roles")) {
        for (const RecordJson& item : *roles) {
            RequireRecordObject(item, "a role");
            TRole role;
            ReadInt(item, "roleId", role.roleId);
            ReadText(item, "roleName", role.roleName);
            user.roles.push_back(std::move(role));
        }
    }
    ReadBool(object, "isActive", user.isActive);
    // Stored as received, without date parsing, so an unusual date format does not make the user
    // list fail.
    ReadLooseText(object, "creationTime", user.creationTime);
    ReadInt(object, "id", user.id);
    return user;
}

// The order of these assignments is the order in the output, because ordered_json keeps insertion
// order; a new field must go to its place here and also into SetToJson, or it is lost on reading
// back.
RecordJson RestProjectJson(const TRestProject& p) {
    RecordJson o = RecordJson::object();
    o["syncWithTressik"] = p.syncWithTressik;
    o["name"] = p.name;
    o["number"] = p.number;
    o["shortDescription"] = p.shortDescription;
    o["longDescription"] = p.longDescription;
    o["distanceToWarehouse"] = p.distanceToWarehouse;
    // The member names differ from the fields Pstart and Pend. A date left at 0 is written as a
    // date text like any other, not as null, and empty ids go out as empty texts.
    o["start"] = FormatRecordDateTime(p.Pstart);
    o["end"] = FormatRecordDateTime(p.Pend);
    o["remindDaysBeforeEnd"] = p.remindDaysBeforeEnd;
    o["typeId"] = p.typeId;
    o["statusId"] = p.statusId;
    o["phaseId"] = p.phaseId;
    o["imageId"] = p.imageId;
    o["constructionSiteAddressId"] = p.constructionSiteAddressId;
    o["buildingOwnerCompanyId"] = p.buildingOwnerCompanyId;
    o["creationTime"] = FormatRecordDateTime(p.creationTime);
    o["creatorUserId"] = p.creatorUserId;
    o["lastModificationTime"] = FormatRecordDateTime(p.lastModificationTime);
    o["lastModifierUserId"] = p.lastModifierUserId;
    o["isDeleted"] = p.isDeleted;
    o["deleterUserId"] = p.deleterUserId;
    o["deletionTime"] = FormatRecordDateTime(p.deletionTime);
    o["orderIndex"] = p.orderIndex;
    o["externalId"] = p.externalId;
    o["id"] = p.id;
    return o;
}

}  // namespace

std::string FormatRecordDateTime(platform::TDateTime value) {
    // The quoted parts are copied literally, the final Z included: nothing is converted here, so
    // the value must already be in UTC, for example from LocalToUtc. Minutes are nn because mm
    // stands for the month.
    return platform::FormatDateTime("yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz'Z'", value);
}

std::string JsonQuoted(std::string_view text) {
    // Goes through the same dump as the records, so a"b becomes "a\"b" with the outer quotes
    // included, and invalid UTF-8 is replaced rather than refused.
    return DumpCompact(RecordJson(std::string(text)));
}

// ------------------------------------------------------------ TRestProject

std::string TRestProject::ToJson() const {
    return DumpCompact(RestProjectJson(*this));
}

void TRestProject::SetToJson(std::string_view json) {
    // A discarded parse result is not an object either, so the one test below covers both
    // malformed text and values of another kind.
    const RecordJson value = RecordJson::parse(json, nullptr, false);
    if (!value.is_object()) throw common::Exception("The input value is not a valid Object");
    // Filled apart from this record, so a member of the wrong kind throws before Assign and leaves
    // the old contents whole. It starts from defaults, which means members missing from the text
    // are reset and not kept: reading {"name":"A"} into a record with number "7" leaves number
    // empty.
    TRestProject p;
    ReadBool(value, "syncWithTressik", p.syncWithTressik);
    ReadText(value, "name", p.name);
    ReadText(value, "number", p.number);
    ReadText(value, "shortDescription", p.shortDescription);
    ReadText(value, "longDescription", p.longDescription);
    ReadInt(value, "distanceToWarehouse", p.distanceToWarehouse);
    ReadDateTime(value, "start", p.Pstart);
    ReadDateTime(value, "end", p.Pend);
    ReadInt(value, "remindDaysBeforeEnd", p.remindDaysBeforeEnd);
    ReadText(value, "typeId", p.typeId);
    ReadText(value, "statusId", p.statusId);
    ReadText(value, "phaseId", p.phaseId);
    ReadText(value, "imageId", p.imageId);
    ReadText(value, "constructionSiteAddressId", p.constructionSiteAddressId);
    ReadText(value, "buildingOwnerCompanyId", p.buildingOwnerCompanyId);
    ReadDateTime(value, "creationTime", p.creationTime);
    ReadInt(value, "creatorUserId", p.creatorUserId);
    ReadDateTime(value, "lastModificationTime", p.lastModificationTime);
    ReadInt(value, "lastModifierUserId", p.lastModifierUserId);
    ReadBool(value, "isDeleted", p.isDeleted);
    ReadInt(value, "deleterUserId", p.deleterUserId);
    ReadDateTime(value, "deletionTime", p.deletionTime);
    ReadInt(value, "orderIndex", p.orderIndex);
    ReadText(value, "externalId", p.externalId);
    ReadText(value, "id", p.id);
    Assign(p);
}

// ----------------------------------------------------------------- writers

std::string ToJson(const TRestAuthenticateRequest& r) {
    // The resulting text holds the password unmasked, so it falls under the rule that
    // IsSecretSafeUrl applies to the target URL. Unused fields are still written, as empty texts
    // or false.
    RecordJson o = RecordJson::object();
    o["userNameOrEmailAddress"] = r.userNameOrEmailAddress;
    o["password"] = r.password;
    o["twoFactorVerificationCode"] = r.twoFactorVerificationCode;
    o["rememberClient"] = r.rememberClient;
    o["twoFactorRememberClientToken"] = r.twoFactorRememberClientToken;
    o["singleSignIn"] = r.singleSignIn;
    o["returnUrl"] = r.returnUrl;
    o["captchaResponse"] = r.captchaResponse;
    return DumpCompact(o);
}

std::string ToJson(const TUsersResult& value) {
    RecordJson items = RecordJson::array();
    for (const TItem& user : value.items) {
        // Created as an array explicitly because a default JSON value is null; a user without
        // roles is thus written with [] and not null. The same holds for items above.
        RecordJson roles = RecordJson::array();
        for (const TRole& role : user.roles) {
            RecordJson r = RecordJson::object();
            r["roleId"] = role.roleId;
            r["roleName"] = role.roleName;
            roles.push_back(std::move(r));
        }
        RecordJson u = RecordJson::object();
        u["name"] = user.name;
        u["surname"] = user.surname;
        u["userName"] = user.userName;
        u["emailAddress"] = user.emailAddress;
        u["phoneNumber"] = user.phoneNumber;
        u["profilePictureId"] = user.profilePictureId;
        u["isEmailConfirmed"] = user.isEmailConfirmed;
        // Moved to avoid copying the array; roles is built anew for each user, so its emptied
        // state does not matter.
        u["roles"] = std::move(roles);
        u["isActive"] = user.isActive;
        u["creationTime"] = user.creationTime;
        u["id"] = user.id;
        items.push_back(std::move(u));
    }
    RecordJson o = RecordJson::object();
    // Written as stored, not counted from items, so whoever fills the struct must set both. The
    // output has no envelope: it has the shape of the "result" member that ReadGetUsersResult
    // looks for, not of a whole answer.
    o["totalCount"] = value.totalCount;
    o["items"] = std::move(items);
    return DumpCompact(o);
}

std::string ToJson(const TTalvikProjectList& value) {
    // Follows the same pattern as the user list, with the member names that ReadTalvikProject
    // reads, so an item written here can be read back by it.
    RecordJson items = RecordJson::array();
    for (const TTalvikProject& p : value.Items) {
        RecordJson o = RecordJson::object();
        o["id"] = p.ID;
        o["externalId"] = p.ExternalId;
        o["number"] = p.Number;
        o["name"] = p.Name;
        o["shortDescription"] = p.ShortDescription;
        o["longDescription"] = p.LongDescription;
        o["constructionSiteAddressDisplayText"] = p.ConstructionSiteAddressDisplayText;
        o["buildingOwnerCompanyDisplayText"] = p.BuildingOwnerCompanyDisplayText;
        items.push_back(std::move(o));
    }
    RecordJson o = RecordJson::object();
    o["totalCount"] = value.TotalCount;
    o["items"] = std::move(items);
    return DumpCompact(o);
}

// ----------------------------------------------------------------- readers

TRestAuthenticateResponse ReadAuthenticateResponse(std::string_view json) {
    const RecordJson value = ParseRecordJson(json);
    RequireRecordObject(value, "the answer");
    TRestAuthenticateResponse answer;
    ReadBasis(value, answer);
    // When a refused sign-in comes without a result, this block is skipped and the tokens stay
    // empty and the numbers 0. Callers should therefore look at success before using them.
    if (const RecordJson* result = NestedObject(value, "result")) {
        TRestAuthenticateReturn& r = answer.Result;
        ReadText(*result, "accessToken", r.accessToken);
        ReadText(*result, "encryptedAccessToken", r.encryptedAccessToken);
        ReadInt(*result, "expireInSeconds", r.expireInSeconds);
        ReadBool(*result, "shouldResetPassword", r.shouldResetPassword);
        ReadText(*result, "passwordResetCode", r.passwordResetCode);
        ReadInt(*result, "userId", r.userId);
        ReadBool(*result, "requiresTwoFactorVerification", r.requiresTwoFactorVerification);
        if (const RecordJson* providers = NestedArray(*result, "twoFactorAuthProviders")) {
            for (const RecordJson& provider : *providers) {
                // Checked per element because NestedArray vouches only for the array; [1] or
                // [null] throws, and the message names the array, since elements have no name.
                if (!provider.is_string()) WrongKind("twoFactorAuthProviders", "a text array");
                r.twoFactorAuthProviders.push_back(provider.get<std::string>());
            }
        }
        ReadText(*result, "twoFactorRememberClientToken", r.twoFactorRememberClientToken);
        ReadText(*result, "returnUrl", r.returnUrl);
        ReadText(*result, "refreshToken", r.refreshToken);
        ReadInt(*result, "refreshTokenExpireInSeconds", r.refreshTokenExpireInSeconds);
    }
    return answer;
}

TTalvikRestProjectPostGetAllResponse ReadProjectGetAllResponse(std::string_view json) {
    const RecordJson value = ParseRecordJson(json);
    RequireRecordObject(value, "the answer");
    TTalvikRestProjectPostGetAllResponse answer;
    ReadBasis(value, answer);
    if (const RecordJson* result = NestedObject(value, "result")) {
        // The count is the service's own figure and is not compared with the number of items read,
        // so the two may differ.
        ReadInt(*result, "totalCount", answer.Result.TotalCount);
        if (const RecordJson* items = NestedArray(*result, "items")) {
            for (const RecordJson& item : *items) {
                answer.Result.Items.push_back(ReadTalvikProject(item));
            }
        }
    }
    return answer;
}

TTalvikRestGetUsersResult ReadGetUsersResult(std::string_view json) {
    const RecordJson value = ParseRecordJson(json);
    RequireRecordObject(value, "the answer");
    TTalvikRestGetUsersResult answer;
    if (const RecordJson* result = NestedObject(value, "result")) {
        ReadInt(*result, "totalCount", answer.result.totalCount);
        if (const RecordJson* items = NestedArray(*result, "items")) {
            for (const RecordJson& item : *items) answer.result.items.push_back(ReadUser(item));
        }
    }
    ReadText(value, "targetUrl", answer.targetUrl);
    ReadBool(value, "success", answer.success);
    // Here a plain text error is stored without quotes, unlike in ReadBasis, while an object
    // becomes compact JSON in both. Code that compares error texts must mind which reader filled
    // them.
    ReadLooseText(value, "error", answer.error);
    ReadBool(value, "unAuthorizedRequest", answer.unAuthorizedRequest);
    ReadBool(value, "__abp", answer.abp);
    return answer;
}

TTalvikRestIstenantAvailable ReadTenantAvailable(std::string_view json) {
    const RecordJson value = ParseRecordJson(json);
    RequireRecordObject(value, "the answer");
    TTalvikRestIstenantAvailable answer;
    if (const RecordJson* result = NestedObject(value, "result")) {
        ReadInt(*result, "state", answer.result.state);
        // An absent or null id leaves 0, so a caller cannot tell it from an id of 0 that was
        // really sent.
        ReadInt(*result, "tenantId", answer.result.tenantId);
        ReadInt(*result, "serverRootAddress", answer.result.serverRootAddress);
    }
    ReadText(value, "targetUrl", answer.targetUrl);
    ReadBool(value, "success", answer.success);
    ReadLooseText(value, "error", answer.error);
    ReadBool(value, "unAuthorizedRequest", answer.unAuthorizedRequest);
    ReadBool(value, "__abp", answer.abp);
    return answer;
}

TErrorResult ReadErrorResult(std::string_view json) {
    const RecordJson value = ParseRecordJson(json);
    RequireRecordObject(value, "the answer");
    TErrorResult answer;
    ReadText(value, "targetUrl", answer.targetUrl);
    ReadBool(value, "success", answer.success);
    // This reader takes the error apart, so it must be an object: a plain text here throws, while
    // the other readers would store it. If the member is absent or null, code stays 0 and the
    // texts empty. A body that is not JSON at all, such as an HTML page, has already thrown in
    // ParseRecordJson.
    if (const RecordJson* error = NestedObject(value, "error")) {
        ReadInt(*error, "code", answer.error.code);
        ReadLooseText(*error, "message", answer.error.message);
        ReadLooseText(*error, "details", answer.error.details);
        // Usually a list, kept as its JSON text: [{"message":"x"}] is stored in just that form for
        // callers to show or parse.
        ReadLooseText(*error, "validationErrors", answer.error.validationErrors);
    }
    ReadBool(value, "unAuthorizedRequest", answer.unAuthorizedRequest);
    ReadBool(value, "__abp", answer.abp);
    return answer;
}

}  // namespace fwutil
