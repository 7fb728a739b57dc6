/*
 * Talks to the cloud service through one long-lived connection object that keeps the login, the
 * last error and a project record between calls. Authentication has to come first for the project,
 * user and company calls, because ServiceRequest builds their URLs and bearer token from what it
 * stored; GetTenantId takes its own base URL and can run before it. The requests go through Run,
 * which checks them, sends them and hands a 200 body to a small reader function that fills the
 * caller's string. Run's outcome ends in SetError, whose stored values ErrorInformation later lays
 * out as JSON.
 */
#include "utility/cloud/talvik_rest.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <memory>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/text.h"
#include "utility/cloud/service_access.h"
#include "utility/json_helper.h"

namespace fwutil {

namespace {

using CloudJson = nlohmann::ordered_json;

// Starts with a slash on purpose: with an empty base URL the joined URL still begins with '/',
// which is how Run notices that no login has set one.
constexpr std::string_view kAppPath = "/api/services/app";
constexpr std::string_view kLoadOptions = "{\"loadOptions\": {}}";

// The position in this list is the error number, so entries can't be reordered or dropped. A
// missing entry would become an empty token, and as find locates an empty string in any text,
// ErrorNoFromMessage would stop there for messages with no earlier match.
constexpr std::array<std::string_view, kTalvikErrorCount> kErrorTokens = {
    "NoError",
    "UnknownError",
    "TalvikError",
    "NetError",
    "InvalidUserNameOrPassword",
    "ThereIsNoTenantDefinedWithName",
    "TenantIsNotActive",
    "UserIsNotActiveAndCanNotLogin",
    "UserEmailIsNotConfirmedAndCanNotLogin",
    "UserLockedOutMessage",
    "LoginFailed",
    "UserLockedOutMessage",
    "UserEmailIsNotConfirmedAndCanNotLogin",
    "No Netzwerk Connection",
};

// Enters "TTalvikRestConnect.<name>" and leaves it with "(%d)" and the
// number the operation returns.
class CloudOperationTrace {
public:
    explicit CloudOperationTrace(std::string_view name)
        : name_("TTalvikRestConnect." + std::string(name)) {
        try {
            common::TheDebugOutput().EnterMethod(name_);
        } catch (...) {  // tracing never fails its caller
        }
    }
    // Runs on every way out of the operation, exceptions included. The number stays 0 when Done
    // was not called, as in ProjectCall. The catch is needed because an exception leaving a
    // destructor would end the process.
    ~CloudOperationTrace() {
        try {
            common::TheDebugOutput().ExitMethod(name_, "(%d)", {result_});
        } catch (...) {
        }
    }
    // A copy would write a second exit entry for the same operation.
    CloudOperationTrace(const CloudOperationTrace&) = delete;
    CloudOperationTrace& operator=(const CloudOperationTrace&) = delete;
    // Passes its argument through, so an operation can wrap its return expression and have the
    // number stored before the destructor writes it.
    int32_t Done(int32_t result) {
        result_ = result;
        return result;
    }

private:
    std::string name_;
    int32_t result_ = 0;
};

// Swallows what the output throws, but the arguments are built by the caller before the try block
// is entered, so their exceptions are not caught here.
void CloudTrace(std::string_view format, std::initializer_list<platform::FormatArg> args) {
    try {
        common::TheDebugOutput().SendFmtMsg(format, args);
    } catch (...) {
    }
}

// The false argument makes the parser return a discarded value for bad JSON instead of throwing
// its own exception type; that value is turned into an exception with a plain message here.
CloudJson ParseCloudAnswer(const std::string& body) {
    CloudJson value = CloudJson::parse(body, nullptr, false);
    if (value.is_discarded()) throw common::Exception("the answer is not valid JSON");
    return value;
}

// The replace handler puts a substitute character in place of invalid UTF-8, where the default
// handler would throw. Because CloudJson is the ordered type, members keep the order in which they
// were read or added.
std::string Indented(const CloudJson& value) {
    return TJsonHelper::Format(value.dump(-1, ' ', false, CloudJson::error_handler_t::replace));
}

// Removes every "-backend" whatever its case. The search runs on a lower-case copy while the
// pieces are cut from the original, so both must have the same length. For "Ab-Backend/c" the
// match is at 2, "Ab" is kept, the search goes on at 10 and the tail "/c" gives "Ab/c".
std::string WithoutBackendSuffix(std::string url) {
    static constexpr std::string_view kSuffix = "-backend";
    const std::string lower = platform::ToLowerAscii(url);
    std::string out;
    std::size_t at = 0;
    for (std::size_t found = lower.find(kSuffix); found != std::string::npos;
         found = lower.find(kSuffix, at)) {
        out.append(url, at, found - at);
        at = found + kSuffix.size();
    }
    // Adds what follows the last match; without a match this is the whole text, as the position is
    // still 0.
    out.append(url, at);
    return out;
}

// Returns the slot by reference so that TalvikConnection can fill and FreeTalvikConnection can
// empty the same pointer.
std::unique_ptr<TTalvikRestConnect>& ConnectionSlot() {
    static std::unique_ptr<TTalvikRestConnect> connection;
    return connection;
}

// Readers of a 200 answer.
void ReadNothing(TTalvikRestConnect&, const std::string&, std::string& out) {
    // The body is not looked at, so the HTML check that Run makes beforehand is the only test of
    // its content.
    out = "OK";
}

void ReadWholeAnswer(TTalvikRestConnect&, const std::string& body, std::string& out) {
    out = Indented(ParseCloudAnswer(body));
}

void ReadResultMember(TTalvikRestConnect&, const std::string& body, std::string& out) {
    const CloudJson answer = ParseCloudAnswer(body);
    // This test must precede the access below: indexing a const JSON object with a key it lacks is
    // undefined. Only presence counts, so a "result" of null is passed on as null.
    if (!answer.is_object() || !answer.contains("result")) {
        throw common::Exception("the answer holds no result");
    }
    out = Indented(answer["result"]);
}

}  // namespace

std::string_view TalvikErrorToken(int32_t number) {
    // The negative test comes before the cast below, which would turn -1 into a huge index.
    if (number < 0 || number >= kTalvikErrorCount) return {};
    return kErrorTokens[static_cast<std::size_t>(number)];
}

TTalvikRestConnect::TTalvikRestConnect() = default;

// Number, token and description change together or not at all, so the three never describe
// different calls.
int32_t TTalvikRestConnect::SetError(int32_t number, std::string_view description) {
    if (number < 0 || number >= kTalvikErrorCount) return 0;
    errorNo_ = number;
    errorToken_ = std::string(TalvikErrorToken(number));
    errorDescription_ = std::string(description);
    return number;
}

// Takes the number from the message and the description from the details, since the tokens are
// searched for in the message alone.
int32_t TTalvikRestConnect::ErrorNoFromMessage(std::string_view body, long status) {
    TErrorResult answer;
    try {
        answer = ReadErrorResult(body);
    } catch (const std::exception& e) {
        std::string reason;
        // Status 0 is the default argument and means that no HTTP status is known, so the prefix
        // is left out. With status 502 and a body of 300 bytes the description reads "HTTP 502: ",
        // the reason, then the first 200 bytes in brackets ending in "...".
        if (status != 0) reason = "HTTP " + std::to_string(status) + ": ";
        reason += e.what();
        if (!body.empty()) {
            reason += " (" + std::string(body.substr(0, 200)) + (body.size() > 200 ? "...)" : ")");
        }
        return SetError(3, reason);
    }
    // An error answer is never a success: the search starts at 1, so a
    // message that happens to hold "NoError" does not report 0.
    int32_t number = 1;
    // Table order decides, not the position in the text: a message holding both "LoginFailed" (10)
    // and "TenantIsNotActive" (6) gives 6. The break matters for the repeated tokens, as
    // "UserLockedOutMessage" has to stop at 9 and not run on to 11.
    for (int32_t i = 1; i < kTalvikErrorCount; ++i) {
        if (answer.error.message.find(kErrorTokens[static_cast<std::size_t>(i)]) !=
            std::string::npos) {
            number = i;
            break;
        }
    }
    const std::string& description =
        answer.error.details.empty() ? answer.error.message : answer.error.details;
    return SetError(number, description);
}

// Before the first recorded outcome this reports 0, "NoError" and an empty description. Indented
// also copes with a description whose 200-byte cut split a multi-byte character.
std::string TTalvikRestConnect::ErrorInformation() const {
    CloudJson info = CloudJson::object();
    info["ErrorNo"] = errorNo_;
    info["ErrorToken"] = errorToken_;
    info["ErrorDescription"] = errorDescription_;
    return Indented(info);
}

// Uses the base URL and token as they are at this moment, so a request built before a new login
// would still carry the old ones.
platform::HttpRequest TTalvikRestConnect::ServiceRequest(std::string method,
                                                         std::string_view path) const {
    platform::HttpRequest request;
    request.method = std::move(method);
    request.url = baseUrl_ + std::string(path);
    request.bearerToken = accessToken_;
    return request;
}

// The checks run in order of cost: test number, missing base URL, secret rule, and only then the
// transfer. The string out is written by the reader alone, so a call that is refused or fails in
// transfer leaves the caller's text as it was.
int32_t TTalvikRestConnect::Run(const platform::HttpRequest& request, bool carriesSecret,
                                std::string& out, Reader read, int32_t refusedNumber,
                                bool refused404And405) {
    // Works once: the number is cleared before returning, so after SetErrorNoTest(4) the next call
    // reports 4 with "Error Test" and sends nothing, while the one after it goes out normally.
    if (errorNoTest_ > 0) {
        const int32_t number = errorNoTest_;
        errorNoTest_ = 0;
        return SetError(number, "Error Test");
    }
    if (request.url.starts_with('/')) {
        return SetError(3, "no cloud service URL: log in first");
    }
    // Has to stand before the client is created, because the request already holds the password or
    // token. The message shows the URL through UrlForTrace, not in its raw form.
    if (carriesSecret && !IsSecretSafeUrl(request.url)) {
        return SetError(3,
                        "the cloud service URL must be https (plain http only to this "
                        "computer): \"" +
                            platform::UrlForTrace(request.url) + "\"");
    }
    platform::HttpResponse answer;
    try {
        // Only NetError becomes number 3 here; another exception type from the client passes
        // through to the caller.
        platform::HttpClient client(ServiceHttpOptions());
        answer = client.Send(request);
    } catch (const platform::NetError& e) {
        return SetError(3, e.what());
    }
    if (answer.status == 200) {
        // An HTML page can arrive with status 200. It is caught before the reader runs, since
        // ReadNothing would report it as "OK".
        if (answer.body.find("<head>") != std::string::npos) return SetError(2, answer.body);
        try {
            read(*this, answer.body, out);
        } catch (const std::exception&) {
            // The raw body is recorded in place of the exception text, so the description shows
            // what the service really sent.
            return SetError(2, answer.body);
        }
        // Success is recorded too, which clears the error of an earlier call.
        return SetError(0, "");
    }
    // Comes before the general mapping, so a 404 or 405 gives 3 whatever tokens the body holds.
    // GetTenantId asks for this; the other operations leave the flag false and have these statuses
    // read like any other refusal.
    if (refused404And405 && (answer.status == 404 || answer.status == 405)) {
        return SetError(3, answer.body);
    }
    // Zero means that the operation has no fixed number. Otherwise the body is recorded unread,
    // and this holds for every status but 200, including other 2xx codes.
    if (refusedNumber != 0) return SetError(refusedNumber, answer.body);
    return ErrorNoFromMessage(answer.body, answer.status);
}

// ------------------------------------------------------------- operations

int32_t TTalvikRestConnect::GetTenantId(std::string_view baseUrl, std::string_view customerId,
                                        int32_t& tenantId) {
    CloudOperationTrace trace("GetTenantId");
    const std::string base = TrimBaseUrl(baseUrl);
    // This is the client id stored by the last Authentication, empty before the first one; the
    // clientid header below sends the same value.
    CloudTrace("clintid: %s", {clientId_});
    CloudTrace("BaseUrl: %s", {base});
    // Set before the request, so it keeps the new name even when the lookup fails.
    tenancyName_ = std::string(customerId);
    // Built by hand and not by ServiceRequest, because the base URL is the argument, which is not
    // stored, and no bearer token belongs in a lookup made ahead of the login.
    platform::HttpRequest request;
    request.method = "POST";
    request.url = base + std::string(kAppPath) + "/Account/GetTenantFromCustomerId";
    request.contentType = "application/json";
    // The inner pair makes the library build an object, so customer "K7" becomes
    // {"CustomerId":"K7"}. The replace handler keeps invalid UTF-8 in the id from throwing.
    request.body = CloudJson{{"CustomerId", std::string(customerId)}}.dump(
        -1, ' ', false, CloudJson::error_handler_t::replace);
    request.Header("accept-language", "es-Mx").Header("clientid", clientId_);
    std::string id;
    // The login that follows sends the password to the same service: the
    // lookup already keeps to the rule for secrets.
    const int32_t result = Run(
        request, true, id,
        [](TTalvikRestConnect&, const std::string& body, std::string& out) {
            out = std::to_string(ReadTenantAvailable(body).result.tenantId);
        },
        0, true);
    // The reader is a plain function pointer and can't capture tenantId, so the number travels as
    // text: 42 becomes "42" and is converted back here. On failure the caller's value stays
    // untouched.
    if (result == 0) tenantId = std::stoi(id);
    return trace.Done(result);
}

int32_t TTalvikRestConnect::Authentication(std::string_view baseUrl,
                                           std::string_view userNameOrEmailAddress,
                                           std::string_view password, std::string_view clientId,
                                           int32_t tenantId) {
    CloudOperationTrace trace("Authentication");
    // These members are stored before the request and stay after a failed login; only the token
    // depends on success.
    baseUrl_ = TrimBaseUrl(baseUrl);
    userNameOrEmailAddress_ = std::string(userNameOrEmailAddress);
    password_ = std::string(password);
    clientId_ = std::string(clientId);
    tenantId_ = tenantId;
    // A failed login leaves no token of an earlier one behind.
    accessToken_.clear();
    CloudTrace("clintid: %s", {clientId_});
    CloudTrace("BaseUrl: %s", {baseUrl_});

    TRestAuthenticateRequest body;
    body.userNameOrEmailAddress = userNameOrEmailAddress_;
    body.password = password_;
    platform::HttpRequest request;
    request.method = "POST";
    request.url = baseUrl_ + "/api/TokenAuth/Authenticate";
    request.contentType = "application/json";
    request.body = TJsonHelper::Format(ToJson(body));
    // The tenant goes in a header and not in the body, so its id must be known before the login.
    request.Header("abp.tenantid", std::to_string(tenantId_))
        .Header("accept-language", "es-MX")
        .Header("clientid", clientId_);
    // The user name and password are handed over twice, in the JSON body and as the basic
    // credentials of the request.
    request.basicUser = userNameOrEmailAddress_;
    request.basicPassword = password_;
    std::string token;
    const int32_t result = Run(
        request, true, token, [](TTalvikRestConnect&, const std::string& answer, std::string& out) {
            out = ReadAuthenticateResponse(answer).Result.accessToken;
            // A 200 answer with an empty token counts as a failure: Run turns the exception into
            // number 2, and the cleared member stays empty.
            if (out.empty()) throw common::Exception("the answer holds no access token");
        });
    if (result == 0) accessToken_ = std::move(token);
    return trace.Done(result);
}

int32_t TTalvikRestConnect::GetUsers(std::string& userList) {
    CloudOperationTrace trace("GetUsers");
    platform::HttpRequest request = ServiceRequest("GET", std::string(kAppPath) + "/User/GetUsers");
    request.contentType = "application/json";
    request.body = std::string(kLoadOptions);
    request.Header("accept-language", "es-Mx").Header("clientid", clientId_);
    return trace.Done(Run(request, true, userList,
                          [](TTalvikRestConnect&, const std::string& body, std::string& out) {
                              // The list is written anew from the record that was read, not copied
                              // from the body as GetCompanies does with its result member.
                              out = TJsonHelper::Format(ToJson(ReadGetUsersResult(body).result));
                          }));
}

int32_t TTalvikRestConnect::GetCompanies(std::string& companyList) {
    CloudOperationTrace trace("GetCompanies");
    platform::HttpRequest request =
        ServiceRequest("POST", std::string(kAppPath) + "/Company/GetAll");
    request.contentType = "application/json";
    request.body = std::string(kLoadOptions);
    request.Header("accept-language", "es-Mx").Header("clientid", clientId_);
    return trace.Done(Run(request, true, companyList, ReadResultMember));
}

int32_t TTalvikRestConnect::ProjectCreate(std::string_view projectName,
                                          std::string_view externalProjectNo,
                                          std::string_view shortDescription,
                                          std::string& returnInfo) {
    CloudOperationTrace trace("CreateProject");
    // The service reads the times as UTC ("Z"): today's local midnight and
    // the local time now, converted.
    const platform::TDateTime now = platform::Clock::Now();
    // The record outlives the call and ProjectGet and ProjectGetAll set this flag to true, so it
    // has to be set back each time. Members not assigned here go out with whatever they already
    // held.
    RestProject.syncWithTressik = false;
    RestProject.name = std::string(projectName);
    RestProject.number = std::string(externalProjectNo);
    RestProject.externalId = std::string(externalProjectNo);
    RestProject.shortDescription = std::string(shortDescription);
    RestProject.longDescription = std::string(shortDescription);
    // Local midnight often lies on the previous day in UTC: two hours ahead of UTC, the start of
    // the 5th is sent as 22:00 on the 4th.
    RestProject.Pstart = LocalToUtc(platform::DateOf(now));
    RestProject.Pend = RestProject.Pstart;
    RestProject.creationTime = LocalToUtc(now);
    platform::HttpRequest request =
        ServiceRequest("POST", std::string(kAppPath) + "/Project/CreateOrEdit");
    request.Header("accept-language", "es-Mx").Header("clientid", clientId_);
    request.contentType = "application/json";
    request.body = RestProject.ToJson();
    // The whole answer is returned, not just its result, because CreatedProjectId looks for the id
    // inside "result".
    return trace.Done(Run(request, true, returnInfo, ReadWholeAnswer));
}

int32_t TTalvikRestConnect::ProjectGet(std::string_view id, std::string& returnInfo) {
    CloudOperationTrace trace("ProjectGet");
    RestProject.syncWithTressik = true;
    // The id stands in the query here and so goes through BuildQuery; the operations that put it
    // in the path use EncodePathSegment.
    platform::HttpRequest request =
        ServiceRequest("GET", std::string(kAppPath) + "/Project/GetEntityForView?" +
                                  platform::BuildQuery({{"id", std::string(id)}}));
    request.Header("accept-language", "mn-MN").Header("clientid", clientId_);
    request.contentType = "application/x-www-form-urlencoded";
    return trace.Done(Run(request, true, returnInfo, ReadWholeAnswer));
}

int32_t TTalvikRestConnect::ProjectGetAll(std::string_view filter, std::string& returnInfo) {
    CloudOperationTrace trace("ProjectGetAll");
    (void)filter;  // the service is asked for all projects
    RestProject.syncWithTressik = true;
    platform::HttpRequest request =
        ServiceRequest("POST", std::string(kAppPath) + "/Project/GetAll");
    request.contentType = "application/json";
    request.body = std::string(kLoadOptions);
    return trace.Done(Run(request, true, returnInfo,
                          [](TTalvikRestConnect&, const std::string& body, std::string& out) {
                              TTalvikRestProjectPostGetAllResponse answer =
                                  ReadProjectGetAllResponse(body);
                              // The count is replaced by the number of items received: if the
                              // service reports 250 but delivers 100, the caller reads 100 and can
                              // loop over the list by it.
                              answer.Result.TotalCount =
                                  static_cast<int32_t>(answer.Result.Items.size());
                              out = TJsonHelper::Format(ToJson(answer.Result));
                          }));
}

int32_t TTalvikRestConnect::AddBillsOfMaterial(std::string_view projectId, std::string_view json,
                                               std::string& returnInfo) {
    CloudOperationTrace trace("AddBillsOfMaterial");
    platform::HttpRequest request =
        ServiceRequest("POST", std::string(kAppPath) + "/Project/" +
                                   platform::EncodePathSegment(projectId) + "/BillsOfMaterial");
    request.Header("accept-language", "mn-MN");
    request.contentType = "application/json";
    // Sent exactly as given, without parsing, so malformed JSON shows up only as a refusal by the
    // service.
    request.body = std::string(json);
    CloudTrace("URL: %s", {platform::UrlForTrace(request.url)});
    // Only a preview limited by 200 goes to the trace, as a bill of material can be long.
    CloudTrace("JSON: %s", {TracePreview(json, 200)});
    return trace.Done(Run(request, true, returnInfo, ReadNothing));
}

// The fixed number 2 applies to answers with a status other than 200. A failure before any answer,
// such as a missing login or a broken transfer, still gives 3.
int32_t TTalvikRestConnect::SyncCorvane(std::string_view projectId, std::string_view json,
                                        std::string& returnInfo) {
    CloudOperationTrace trace("SyncCorvane");
    platform::HttpRequest request =
        ServiceRequest("POST", std::string(kAppPath) + "/Project/" +
                                   platform::EncodePathSegment(projectId) + "/SyncCorvane");
    request.Header("accept-language", "mn-MN");
    request.contentType = "application/json";
    request.body = std::string(json);
    CloudTrace("URL: %s", {platform::UrlForTrace(request.url)});
    CloudTrace("JSON: %s", {TracePreview(json, 200)});
    // Every refused synchronisation counts as 2.
    return trace.Done(Run(request, true, returnInfo, ReadNothing, 2));
}

int32_t TTalvikRestConnect::GetProjectID(std::string_view projectNo, std::string& returnInfo) {
    CloudOperationTrace trace("GetProjectID");
    platform::HttpRequest request =
        ServiceRequest("GET", std::string(kAppPath) + "/Project/" +
                                  platform::EncodePathSegment(projectNo) + "/GetId");
    request.Header("accept-language", "mn-MN");
    CloudTrace("URL: %s", {platform::UrlForTrace(request.url)});
    return trace.Done(Run(request, true, returnInfo,
                          [](TTalvikRestConnect&, const std::string& body, std::string& out) {
                              const CloudJson answer = ParseCloudAnswer(body);
                              if (!answer.is_object() || !answer.contains("result")) {
                                  throw common::Exception("the answer holds no result");
                              }
                              const CloudJson& result = answer["result"];
                              // A string is taken without its JSON quotes, so "a1" gives a1, and
                              // the number 17 gives the text 17. Null, a boolean, an object or an
                              // array throws, which Run reports as 2.
                              if (result.is_string()) {
                                  out = result.get<std::string>();
                              } else if (result.is_number()) {
                                  out = result.dump();
                              } else {
                                  throw common::Exception("the result is no project id");
                              }
                          }));
}

int32_t TTalvikRestConnect::AddOrUpdateProjectDocument(std::string_view projectId,
                                                       std::string_view fileName,
                                                       std::string& returnInfo) {
    CloudOperationTrace trace("AddOrUpdateProjectDocument");
    const std::filesystem::path file{std::string(fileName)};
    std::error_code ec;
    // The error_code form returns false where the other would throw, so a missing file, a
    // directory and an unreadable path all end in the same exception. It is thrown before Run, so
    // the record of the last error does not change.
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw common::Exception("File \"" + std::string(fileName) + "\" not found!");
    }
    platform::HttpRequest request =
        ServiceRequest("POST", std::string(kAppPath) + "/Workflow/AddOrUpdateProjectDocument");
    request.Header("accept-language", "mn-MN");
    // The two parts fill different places: this one carries its text as the value, the next one
    // leaves the value empty and gives the path to read and the bare file name, without the local
    // directories.
    request.multipart.push_back({"projectId", std::string(projectId), {}, {}, {}});
    request.multipart.push_back({"file", {}, file, file.filename().string(), {}});
    return trace.Done(Run(request, true, returnInfo, ReadNothing));
}

// Turns the service address into that of the web pages: a base of "x-backend" and id 12 give
// "x/app/workflow/project/12/view360".
std::string TTalvikRestConnect::ProjectPageUrl(std::string_view id) const {
    return WithoutBackendSuffix(baseUrl_) + "/app/workflow/project/" +
           platform::EncodePathSegment(id) + "/view360";
}

void TTalvikRestConnect::ProjectCall(std::string_view id) {
    CloudOperationTrace trace("ProjectCall");
    OpenUrlInBrowser(ProjectPageUrl(id));
}

std::string CreatedProjectId(std::string_view answer) {
    // Bad JSON gives a discarded value, which is not an object, so it reaches the same exception
    // at the end as an answer without an id.
    const CloudJson value = CloudJson::parse(answer, nullptr, false);
    if (value.is_object() && value.contains("result") && value["result"].is_object()) {
        const CloudJson& result = value["result"];
        if (result.contains("id")) {
            const CloudJson& id = result["id"];
            // An empty string is not accepted and falls through to the exception.
            if (id.is_string() && !id.get<std::string>().empty()) return id.get<std::string>();
            // Whole numbers only: 12 gives "12", while 12.5 is refused.
            if (id.is_number_integer()) return id.dump();
        }
    }
    throw common::Exception("the creation answer holds no project id");
}

// ------------------------------------------------------------- singleton

TTalvikRestConnect& TalvikConnection() {
    auto& slot = ConnectionSlot();
    // Also true after FreeTalvikConnection, so a later call gets a new object with no base URL or
    // token and must log in again.
    if (!slot) slot = std::make_unique<TTalvikRestConnect>();
    return *slot;
}

// Destroys the object together with its stored login; references obtained earlier from
// TalvikConnection must not be used afterwards. Calling it on an empty slot does nothing.
void FreeTalvikConnection() {
    ConnectionSlot().reset();
}

}  // namespace fwutil
