/*
 * Talks to the ERP service over HTTP on behalf of one shared connection object. Connect has to
 * come first, as it loads the settings; Authentication then fetches the token and the personal
 * number, and the service operations refuse to run without both. An operation settles its
 * parameters, sends its request through one common method that adds the login data, logs the
 * answer and throws the answer's text when the status is not 200. Article lookup needs only the
 * settings, because it reads the local database.
 */
#include "erp/nelo_rest_connect.h"

#include <sys/stat.h>
#include <zlib.h>

#include <random>

#include "common/debug_output.h"
#include "common/objects/article.h"
#include "common/objects/material.h"
#include "common/objects/object_text.h"
#include "erp/nelo_checks.h"
#include "erp/nelo_records.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/ini/ini_file.h"
#include "utility/cloud/service_access.h"
#include "utility/cloud/talvik_records.h"

namespace nelo {

namespace {

using common::Json;

common::TDebugOutput& NeloTrace() {
    return common::TheDebugOutput();
}

// 64 MiB, or 67108864 bytes. It bounds the inflated text, since a small compressed body can expand
// to many times its size.
constexpr std::size_t kMaxDecodedBytes = std::size_t(64) << 20;

// The body of an answer, inflated when the service compressed it (the
// login asks for gzip or deflate).
std::string DecodedBody(const platform::HttpResponse& answer) {
    // The value is compared in lower case, and an absent header means that the body is plain.
    // Encodings other than those tested below are refused, because their bytes would otherwise be
    // taken for JSON.
    const std::string encoding =
        platform::ToLowerAscii(answer.Header("Content-Encoding").value_or(""));
    if (encoding.empty() || encoding == "identity") return answer.body;
    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
        throw ENeloException("the answer is encoded as \"" + encoding + "\"");
    }
    // Each attempt starts at the beginning of the body with a fresh stream and reports failure as
    // an empty optional, so that another header format can be tried afterwards.
    auto inflateWith = [&](int windowBits) -> std::optional<std::string> {
        z_stream stream{};
        if (inflateInit2(&stream, windowBits) != Z_OK) return std::nullopt;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(answer.body.data()));
        stream.avail_in = static_cast<uInt>(answer.body.size());
        std::string out;
        char buffer[16384];
        int rc = Z_OK;
        // inflate returns Z_OK as long as it makes progress, and each round empties the 16384-byte
        // buffer into out. A body that is cut short ends the loop with Z_BUF_ERROR and never
        // reaches Z_STREAM_END, so its partial text is not returned.
        while (rc == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            rc = inflate(&stream, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - stream.avail_out);
            // The error code is borrowed to leave the loop. Going through the common exit still
            // releases the stream, and the result counts as a failure even if the data had just
            // ended.
            if (out.size() > kMaxDecodedBytes) rc = Z_MEM_ERROR;
            if (rc == Z_BUF_ERROR && stream.avail_in == 0) break;
        }
        inflateEnd(&stream);
        if (rc != Z_STREAM_END) return std::nullopt;
        return out;
    };
    // gzip or zlib headers are recognised; "deflate" is also sent raw.
    if (auto out = inflateWith(15 + 32)) return *out;
    if (encoding == "deflate") {
        // Negative window bits mean raw deflate data without header or checksum. This comes second
        // because the first attempt can recognise its format by the header.
        if (auto out = inflateWith(-15)) return *out;
    }
    throw ENeloException("the answer's " + encoding + " data cannot be read");
}

// Log files may hold customers' data: only their owner reads them.
void WriteOwnerOnlyLines(const std::filesystem::path& file, std::string_view text) {
    platform::WriteFileAtomic(
        file, common::ToCrLfLines(text),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The one connection lives in a function-local static, created on first use. It is returned by
// reference so that callers can both fill and reset it.
std::unique_ptr<TNeloRestConnect>& NeloSlot() {
    static std::unique_ptr<TNeloRestConnect> connection;
    return connection;
}

// Three bytes become four characters of six bits each: "Man" gives "TWFu". One or two bytes left
// over are padded with '=', so "M" gives "TQ==" and "Ma" gives "TWE=".
std::string Base64(std::string_view data) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // The casts matter: where char is signed, a byte from 0x80 upwards would be sign-extended
        // and overwrite the bits of its neighbours.
        const unsigned n = (static_cast<unsigned char>(data[i]) << 16) |
                           (static_cast<unsigned char>(data[i + 1]) << 8) |
                           static_cast<unsigned char>(data[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i < data.size()) {
        unsigned n = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) n |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ErpJsonText(const Json& value) {
    return common::JsonIndented(value);
}

}  // namespace

// ------------------------------------------------------------------- dates

std::string JulianDayText(platform::TDateTime value) {
    return std::to_string(platform::JulianDayNumber(value));
}

// A TDateTime counts in days, so the hour is added as a fraction: hour 8 adds 8 / 24.0, a third of
// a day. With an integer 24 the division would give 0 for the hours before 24. Text that is no
// integer throws in StrToInt.
platform::TDateTime JulianDayTextToDateTime(std::string_view text, int hour) {
    return platform::JulianDayNumberToDate(StrToInt(text)) + hour / 24.0;
}

// For example "2451545" gives 2000-01-01.
std::string JulianDayDateText(std::string_view text) {
    return platform::FormatDateTime("yyyy-mm-dd", JulianDayTextToDateTime(text, 0));
}

// ----------------------------------------------------------- construction

TNeloRestConnect::TNeloRestConnect() : articles_(std::make_unique<common::TAAArticleList>()) {}

// Defined here because destroying the unique_ptr needs the complete TAAArticleList, which
// article.h supplies.
TNeloRestConnect::~TNeloRestConnect() = default;

// Creates the connection when there is none. A new one has neither settings nor token, so Connect
// and Authentication have to be called again after FreeNeloConnection.
TNeloRestConnect& NeloConnection() {
    auto& slot = NeloSlot();
    if (!slot) slot = std::make_unique<TNeloRestConnect>();
    return *slot;
}

// References obtained from NeloConnection earlier are dangling after this call.
void FreeNeloConnection() {
    NeloSlot().reset();
}

// ---------------------------------------------------------------- settings

void TNeloRestConnect::Connect(const std::filesystem::path& iniFileName,
                               std::string_view sectionName) {
    COMMON_TRACE_METHOD("TNeloRestConnect.Connect");
    // This check and the permission check below come before the first field is assigned, so a
    // refused file leaves the settings of an earlier Connect as they were.
    RequireFile("NeloConectIni", iniFileName.string());
    const platform::IniFile ini(iniFileName);
    const std::string section(sectionName);
    auto text = [&](std::string_view key) { return ini.ReadString(section, key, ""); };

    // A password in a file others can read is no secret any more.
    const bool holdsPassword = !text("TestAuthPassword").empty() || !text("TestPassword").empty();
    struct stat status {};
    // Only the read bits of group and others count: mode 0600 passes, 0640 and 0644 are refused. A
    // file without either password is not held to this.
    if (holdsPassword && ::stat(iniFileName.c_str(), &status) == 0 &&
        (status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        throw ENeloException(ErrorJson("NeloConectIni: \"" + iniFileName.string() +
                                       "\" holds a password and can be read by others; "
                                       "allow only its owner to read it"));
    }

    iniFileName_ = iniFileName;
    sectionName_ = section;
    // Send appends paths that begin with a slash directly to this text.
    baseUrl_ = fwutil::TrimBaseUrl(text("BaseURL"));
    authorizationUrl_ = text("AuthorizationUrl");
    authorizationHost_ = text("AuthorizationHost");
    databaseName_ = platform::NormalizeSeparators(text("DataBaseName"));
    localTitle_ = ini.ReadString(section, "LocalTitle", "de-DE");
    const std::string delimiter = text("CSVDelimiter");
    // A delimiter is a single character; of a longer setting just the first one is used.
    csvDelimiter_ = delimiter.empty() ? ';' : delimiter.front();
    pollingFileName_ = text("PollingFileName");
    jobNameFormat_ = text("JobNameFormat");
    gridNameFormat_ = text("GridNameFormat");
    workingOrderFileName_ = text("WorkingOrderFileName");
    freeDefPartsFileName_ = text("FreeDefPartsFileName");
    fieldFileName_ = text("FieldFileName");
    taskSelectionAufbau_ = text("TaskSelectionAufbau");
    taskSelectionAbbaut_ = text("TaskSelectionAbbaut");
    // Full hours of the day, which CreateWorkingOrder adds to the day of an order.
    taskDefaultBeginTime_ = ini.ReadInteger(section, "TaskDefaultBeginTime", 8);
    taskDefaultEndTime_ = ini.ReadInteger(section, "TaskDefaultEndTime", 17);
    doLog_ = ini.ReadBool(section, "DoLog", false);
    logDir_ = text("LogDir");
    isTakeUser_ = ini.ReadBool(section, "IsTakeUSer", false);

    // The test values stand in for missing arguments only in test mode.
    testMode_ = ini.ReadBool(section, "TestMode", false);
    // Reset even when test mode is off, so that values of an earlier Connect do not linger. Empty
    // fallbacks are what makes RequireParam throw for a missing argument.
    test_ = TNeloTestValues{};
    if (testMode_) {
        NeloTrace().SendError(
            "Warning: test mode of \"%s\" [%s]: the Test values of the INI "
            "stand in for missing arguments",
            {iniFileName.string(), section});
        test_.Mandant = text("TestMandant");
        test_.AuthUsername = text("TestAuthUsername");
        test_.AuthPassword = text("TestAuthPassword");
        test_.Username = text("TestUsername");
        test_.Password = text("TestPassword");
        test_.CustomerNumber = text("TestCustomerNumber");
        test_.UserID = text("TestUserID");
        test_.ProjectID = text("TestProjectID");
        test_.ProjectName = text("TestProjectName");
        test_.ExternalCustomerId = text("TestExternalCustomerId");
        test_.ExternalProjectNo = text("TestExternalProjectNo");
        // Adds a number from 0 to 999, so "P" may become "P-417" and repeated test runs seldom ask
        // for the same project number. It is drawn once per Connect, which lets the calls that
        // follow share one number.
        if (!test_.ExternalProjectNo.empty()) {
            std::random_device device;
            std::uniform_int_distribution<int> draw(0, 999);
            test_.ExternalProjectNo += "-" + std::to_string(draw(device));
        }
        test_.description = text("Testdescription");
        test_.detailDescription = text("TestdetailDescription");
        test_.projectManager = text("TestprojectManager");
        test_.projectNo = text("TestprojectNo");
        test_.status = text("Teststatus");
        test_.Uploader = text("TestUploader");
        test_.KTR = text("TestKTR");
        test_.AANR = text("TestAANR");
        test_.ImageFileName = text("TestImageFileName");
        test_.PutWorkingOrderPath = text("TestPutWorkingOrderPath");
        test_.taskSelection = text("TesttaskSelection");
        test_.GetWorkingOrderFileName = text("TestGetWorkingOrderFileName");
        // The test period starts today and ends 28 days later, kept as Julian day text like the
        // arguments it stands in for.
        const platform::TDateTime today = platform::Clock::Today();
        test_.StartDate = JulianDayText(today);
        test_.StartDateTime = JulianDayText(today);
        test_.EndDateTime = JulianDayText(platform::IncDay(today, 28));
    }
    isIniRead_ = true;

    // These settings are needed by the file and working order operations. The login's host and the
    // URLs are not demanded here but checked when a request is prepared.
    RequireValue("DatabaseName", databaseName_);
    RequireValue("PollingFileName", pollingFileName_);
    RequireValue("WorkingOrderFileName", workingOrderFileName_);
    RequireValue("FreeDefPartsFileName", freeDefPartsFileName_);
    RequireValue("FieldFileName", fieldFileName_);
    RequireValue("JobNameFormat", jobNameFormat_);
    RequireValue("GridNameFormat", gridNameFormat_);
    RequireValue("TaskSelectionAufbau", taskSelectionAufbau_);
    RequireValue("TaskSelectionAbbaut", taskSelectionAbbaut_);
    CheckNameFormat("JobNameFormat", jobNameFormat_);
    CheckNameFormat("GridNameFormat", gridNameFormat_);
}

void TNeloRestConnect::CheckConnection() const {
    if (!isIniRead_) {
        throw ENeloException(ErrorJson("NeloConnection.Ini not read! please connect"));
    }
}

// Tests only that a login has left both values behind. A token the service no longer accepts shows
// up as the status of the next answer. The personal number is needed too, as PutWorkingorderList
// sends it as project manager and uploader.
void TNeloRestConnect::CheckLogin() const {
    if (accessToken_.empty()) {
        throw ENeloException(ErrorJson("access_token is empty! please Authentication"));
    }
    if (personalNo_.empty()) {
        throw ENeloException(ErrorJson("personalNo is empty! please Authentication"));
    }
}

void TNeloRestConnect::WriteLog(std::string_view fileName, std::string_view text) const {
    if (!doLog_) return;
    // Directory and name are joined as they stand, so LogDir has to end with its separator:
    // "logs/" and "a.json" give "logs/a.json".
    const std::filesystem::path file =
        platform::NormalizeSeparators(logDir_ + std::string(fileName));
    try {
        WriteOwnerOnlyLines(file, text);
    } catch (const std::exception& e) {
        // The log is a record, not part of the operation: the call that has
        // already reached the service is not reported as failed.
        NeloTrace().SendError("log %s not written: %s", {file.string(), std::string(e.what())});
    }
}

// ------------------------------------------------------------------- login

void TNeloRestConnect::Authentication(std::string_view mandant, std::string_view authUsername,
                                      std::string_view authPassword, std::string_view username,
                                      std::string_view password, std::string_view knr) {
    // The arguments are kept in the object because later calls need some of them: Send passes
    // mandant_ with each request and CreateProject sends knr_.
    COMMON_TRACE_METHOD("TNeloRestConnect.Authentication");
    CheckConnection();
    RequireParam("Mandant", mandant_, mandant, test_.Mandant);
    RequireParam("AuthUsername", authUsername_, authUsername, test_.AuthUsername);
    RequireParam("AuthPassword", authPassword_, authPassword, test_.AuthPassword);
    RequireParam("Username", username_, username, test_.Username);
    RequireParam("Password", password_, password, test_.Password);
    RequireParam("KNR", knr_, knr, test_.CustomerNumber);
    // There is no argument for the host. With an empty value this keeps the INI setting and throws
    // if that is missing.
    RequireParam2("AuthorizationHost", authorizationHost_, "");
    // The old login is dropped before the request goes out, so that after a failed attempt later
    // calls are refused and do not continue under the previous user.
    accessToken_.clear();
    personalNo_.clear();
    // Has to precede the request, which carries two passwords.
    fwutil::RequireSecretSafeUrl(authorizationUrl_, "AuthorizationUrl");

    Json login = Json::object();
    login["username"] = username_;
    login["password"] = password_;
    // The text is built once and used for both the body and its length, so Content-Length counts
    // exactly the bytes sent. Invalid UTF-8 in a name or password is replaced, not thrown on.
    const std::string body = login.dump(-1, ' ', false, Json::error_handler_t::replace);
    platform::HttpRequest request;
    request.method = "POST";
    request.url = authorizationUrl_;
    request.body = body;
    request.basicUser = authUsername_;
    request.basicPassword = authPassword_;
    request.Header("principal", mandant_)
        .Header("Content-Type", "application/json")
        .Header("User-Agent", "Corvane")
        .Header("Accept", "*/*")
        .Header("Cache-Control", "no-cache")
        .Header("Host", authorizationHost_)
        .Header("Accept-Encoding", "gzip, deflate")
        .Header("Content-Length", std::to_string(body.size()))
        .Header("Connection", "keep-alive");
    platform::HttpOptions options = fwutil::ServiceHttpOptions();
    // The request already carries its own User-Agent header, so the one from the options is
    // emptied.
    options.userAgent.clear();
    platform::HttpClient client(options);
    const platform::HttpResponse answer = client.Send(request);
    // Decoding comes before the status check because the body of a failed login may be compressed
    // too and becomes the message of the exception.
    const std::string text = DecodedBody(answer);
    if (answer.status != 200) throw ENeloException(text);

    const Json parsed = Json::parse(text, nullptr, false);
    if (doLog_) {
        // The masking works on a copy, since the token is still to be read from parsed. Each value
        // under oauth is replaced, not just the token, and an answer that is no JSON is logged
        // only as a remark, without its text.
        Json shown = parsed;
        if (shown.is_object() && shown.contains("oauth") && shown["oauth"].is_object()) {
            for (auto& [key, value] : shown["oauth"].items()) value = "***";
        }
        WriteLog("AuthorizationRespons.json",
                 shown.is_discarded() ? std::string("(no JSON)") : ErpJsonText(shown));
    }
    // A text that could not be parsed is no object either, so this covers both cases.
    if (!parsed.is_object()) throw ENeloException("the login answer is not a JSON object");
    if (const auto oauth = parsed.find("oauth"); oauth != parsed.end() && oauth->is_object()) {
        if (const auto token = oauth->find("access_token");
            token != oauth->end() && token->is_string()) {
            accessToken_ = token->get<std::string>();
        }
    }
    // The number is taken only when it is a JSON integer. If it is absent the login does not fail
    // here, but CheckLogin will refuse the next operation.
    if (const auto user = parsed.find("userInfo"); user != parsed.end() && user->is_object()) {
        if (const auto number = user->find("personalNo");
            number != user->end() && number->is_number_integer()) {
            personalNo_ = std::to_string(number->get<int64_t>());
        }
    }
    if (accessToken_.empty()) throw ENeloException(ErrorJson("no access_token"));
}

// ----------------------------------------------------------- request frame

platform::HttpResponse TNeloRestConnect::Send(const std::string& method, const std::string& path,
                                              const std::string& body, bool withBody) {
    // The frame shared by the requests after login. It leaves the status to the caller, which can
    // then log the answer before throwing on it.
    CheckLogin();
    platform::HttpRequest request;
    request.method = method;
    request.url = baseUrl_ + path;
    // Checked on the complete URL and before the token is attached to the request.
    fwutil::RequireSecretSafeUrl(request.url, "BaseURL");
    request.Header("principal", mandant_);
    request.bearerToken = accessToken_;
    request.contentType = "application/json";
    // withBody keeps a request with an empty body apart from one that has none.
    if (withBody) request.body = body;
    platform::HttpClient client(fwutil::ServiceHttpOptions());
    platform::HttpResponse answer = client.Send(request);
    // Callers log this text and use it as result or exception message, so it is replaced by its
    // decoded form here.
    answer.body = DecodedBody(answer);
    return answer;
}

// --------------------------------------------------------------- customers

std::string TNeloRestConnect::GetCustomers() {
    COMMON_TRACE_METHOD("TNeloRestConnect.GetCustomers");
    CheckConnection();
    CheckLogin();
    const platform::HttpResponse answer = Send("GET", "/v1/addresses/customers");
    // The answer is logged before the status is judged, so failed calls leave a record too. The
    // other operations keep the same order.
    WriteLog("CustomersRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    TNeloAddressList list;
    list.ReadJson(answer.body);
    // The full records are read, but the host receives only id, title and name of each customer.
    const std::string result = list.AsJsonSmall();
    WriteLog("CustomersResult.json", result);
    return result;
}

std::string TNeloRestConnect::GetCustomer(std::string_view id) {
    COMMON_TRACE_METHOD("TNeloRestConnect.GetCustomer");
    CheckConnection();
    CheckLogin();
    std::string customer;
    RequireParam("ID", customer, id, test_.UserID);
    // Encoding keeps the id a single path segment; a slash in it would otherwise address another
    // resource.
    const platform::HttpResponse answer =
        Send("GET", "/v1/addresses/" + platform::EncodePathSegment(customer));
    WriteLog("CustomerRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    // Passing through the record gives the host a fixed set of members: absent ones come out as
    // empty text or 0, and members the record does not know are dropped.
    const std::string result = TNeloAddress::FromJson(answer.body).AsJson();
    WriteLog("CustomerResult.json", result);
    return result;
}

// ---------------------------------------------------------------- projects

std::string TNeloRestConnect::GetProjects() {
    COMMON_TRACE_METHOD("TNeloRestConnect.GetProjects");
    CheckConnection();
    CheckLogin();
    const platform::HttpResponse answer = Send("GET", "/v1/projects");
    WriteLog("ProjectsRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    return answer.body;
}

std::string TNeloRestConnect::GetProject(std::string_view projectId) {
    COMMON_TRACE_METHOD("TNeloRestConnect.GetProject");
    CheckConnection();
    CheckLogin();
    std::string ktr;
    RequireParam("ProjectId", ktr, projectId, test_.ProjectID);
    const platform::HttpResponse answer =
        Send("GET", "/v1/projects?" + platform::BuildQuery({{"ktr", ktr}}));
    WriteLog("ProjectRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    return answer.body;
}

std::string TNeloRestConnect::CreateProject(std::string_view userId, std::string_view projectName,
                                            std::string_view startDate,
                                            std::string_view externalCustomerId,
                                            std::string_view externalProjectNo) {
    COMMON_TRACE_METHOD("TNeloRestConnect.CreateProject");
    CheckConnection();
    CheckLogin();
    std::string user, name, start, customer, number;
    RequireParam("UserID", user, userId, test_.UserID);
    RequireParam("ProjectName", name, projectName, test_.ProjectName);
    RequireParam("StartDate", start, startDate, test_.StartDate);
    RequireParam("ExternalCustomerId", customer, externalCustomerId, test_.ExternalCustomerId);
    RequireParam("ExternalProjectNo", number, externalProjectNo, test_.ExternalProjectNo);
    Json body = Json::object();
    body["project_name"] = name;
    body["status"] = 2;
    // The argument is Julian day text, but the service receives a calendar date: "2451545" is sent
    // as "2000-01-01".
    body["start_date"] = JulianDayDateText(start);
    body["externalCustomerId"] = customer;
    body["typ"] = 3;
    body["externalProjectNo"] = number;
    // Taken from the login. A value that is no 32-bit integer throws here, before anything is
    // sent.
    body["knr"] = StrToInt(knr_);
    const std::string text = ErpJsonText(body);
    WriteLog("ProjectCreateBody.json", text);
    const platform::HttpResponse answer = Send("POST", "/v1/projects/create", text, true);
    WriteLog("ProjectCreateRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    return answer.body;
}

std::string TNeloRestConnect::DeleteProject(std::string_view ktr, std::string_view year) {
    COMMON_TRACE_METHOD("TNeloRestConnect.DeleteProject");
    CheckConnection();
    CheckLogin();
    // RequireValue is used in place of RequireParam, so a deletion never falls back on a test
    // value: both arguments must be given even in test mode.
    RequireValue("ktr", ktr);
    RequireValue("year", year);
    const platform::HttpResponse answer =
        Send("DELETE", "/v1/projects/" + platform::EncodePathSegment(ktr) + "/" +
                           platform::EncodePathSegment(year));
    WriteLog("ProjectDeleteRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    return answer.body;
}

// ---------------------------------------------------------- working orders

std::string TNeloRestConnect::GetWorkingOrders(std::string_view ktr) {
    COMMON_TRACE_METHOD("TNeloRestConnect.GetWorkingOrders");
    CheckConnection();
    CheckLogin();
    std::string project;
    RequireParam("ktr", project, ktr, test_.KTR);
    const platform::HttpResponse answer =
        Send("GET", "/v1/workingorders/external?" +
                        platform::BuildQuery(
                            {{"ktr", project}, {"team", "true"}, {"includeFinished", "true"}}));
    WriteLog("WorkingOrdersRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    return answer.body;
}

std::string TNeloRestConnect::CreateWorkingOrder(
    std::string_view description, std::string_view detailDescription,
    std::string_view startDateTime, std::string_view endDateTime, std::string_view projectManager,
    std::string_view projectNo, std::string_view status) {
    COMMON_TRACE_METHOD("TNeloRestConnect.CreateWorkingOrder");
    CheckConnection();
    CheckLogin();
    std::string text, detail, start, end, manager, number, state;
    RequireParam("Description", text, description, test_.description);
    RequireParam("DetailDescription", detail, detailDescription, test_.detailDescription);
    RequireParam("EndDateTime", end, endDateTime, test_.EndDateTime);
    RequireParam("StartDateTime", start, startDateTime, test_.StartDateTime);
    RequireParam("ProjectManager", manager, projectManager, test_.projectManager);
    RequireParam("ProjectNo", number, projectNo, test_.projectNo);
    RequireParam("Status", state, status, test_.status);

    // Builds one order that begins and ends on the same day. With the default hours 8 and 17, day
    // "2451545" runs from 2000-01-01T08:00:00Z to 2000-01-01T17:00:00Z, and the plan data repeats
    // these times. The number conversions throw before the request is sent.
    auto order = [&](const std::string& day, const std::string& selection) {
        TWorkingOrders o;
        o.description = text;
        o.detailDescription = detail;
        o.executionStartDate = JulianDayTextToDateTime(day, taskDefaultBeginTime_);
        o.executionEndDate = JulianDayTextToDateTime(day, taskDefaultEndTime_);
        o.planData.createHours = false;
        o.planData.startTime = o.executionStartDate;
        o.planData.endTime = o.executionEndDate;
        o.projectManager = StrToInt(manager);
        o.projectNo = StrToInt(number);
        o.status = StrToInt(state);
        o.taskSelection = selection;
        return o;
    };
    // One request creates both orders: the first on the start day with the Aufbau selection, the
    // second on the end day with the Abbaut selection. The days between belong to neither.
    const std::string body = WorkingOrdersListJson(
        {order(start, taskSelectionAufbau_), order(end, taskSelectionAbbaut_)});
    WriteLog("CreateWorkingOrderBody.json", body);
    const platform::HttpResponse answer = Send("POST", "/v3/workingorders", body, true);
    WriteLog("CreateWorkingOrderRespons.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    return answer.body;
}

// ------------------------------------------------------------------- files

std::string TNeloRestConnect::Upload(std::string_view uploader, const std::string& relKey,
                                     std::string_view relType, std::string_view fileName) {
    const std::filesystem::path file = platform::NormalizeSeparators(fileName);
    std::error_code ec;
    // A directory, a missing file and a file that cannot be read all end up as an empty optional
    // and get the same message.
    const auto data =
        std::filesystem::is_regular_file(file, ec) ? platform::ReadFile(file) : std::nullopt;
    if (!data) {
        throw ENeloException(ErrorJson("File \"" + std::string(fileName) + "\" not found!"));
    }
    Json body = Json::object();
    body["rel_key"] = relKey;
    body["rel_type"] = relType;
    // Only the last part of the path is sent, so the service does not see the local folders.
    body["filename"] = file.filename().string();
    body["uploader"] = StrToInt(uploader);
    body["creation_time"] = TimestampText(platform::Clock::Now());
    body["base64_file_data"] = "";
    // The log of the request without the file's data, then the whole body.
    WriteLog("FileUploadRequest.json", ErpJsonText(body));
    // Must stay after the first log entry, which is meant to show the request without the data.
    // Base64 adds about a third to the size: 3000 bytes become 4000 characters.
    body["base64_file_data"] = Base64(*data);
    const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    WriteLog("FileUploadRequestBase64.json", text);
    const platform::HttpResponse answer = Send("POST", "/v1/files", text, true);
    WriteLog("FileUploadResponse.json", answer.body);
    if (answer.status != 200) throw ENeloException(answer.body);
    return answer.body;
}

std::string TNeloRestConnect::FileUploadProject(std::string_view uploader, std::string_view ktr,
                                                std::string_view fileName) {
    COMMON_TRACE_METHOD("TNeloRestConnect.FileUploadProject");
    CheckConnection();
    CheckLogin();
    std::string who, project, file;
    RequireParam("Uploader", who, uploader, test_.Uploader);
    RequireParam("ktr", project, ktr, test_.KTR);
    RequireParam("FileName", file, fileName, test_.ImageFileName);
    // The relation type tells the service how to read the key, here a project number alone.
    return Upload(who, project, "ktr", file);
}

std::string TNeloRestConnect::FileUploadWorkingOrder(std::string_view uploader,
                                                     std::string_view ktr, std::string_view aanr,
                                                     std::string_view fileName) {
    COMMON_TRACE_METHOD("TNeloRestConnect.FileUploadWorkingOrder");
    CheckConnection();
    CheckLogin();
    std::string who, project, order, file;
    RequireParam("Uploader", who, uploader, test_.Uploader);
    RequireParam("ktr", project, ktr, test_.KTR);
    RequireParam("aanr", order, aanr, test_.AANR);
    RequireParam("FileName", file, fileName, test_.ImageFileName);
    // The key joins project and order with a hyphen, so project 12 and order 34 give "12-34"; the
    // type "ktr-aanr" names the same two parts in that order.
    return Upload(who, project + "-" + order, "ktr-aanr", file);
}

// ---------------------------------------------------------------- articles

std::string TNeloRestConnect::GetArticleByPart(int32_t manufactNo, int32_t systemNo,
                                               std::string_view part) {
    COMMON_TRACE_METHOD("TNeloRestConnect.GetArticleByPart");
    NeloTrace().SendFmtMsg("ManufactNo = %d", {manufactNo});
    NeloTrace().SendFmtMsg("SystemNo = %d", {systemNo});
    NeloTrace().SendMsg(part);
    CheckConnection();
    // articles_ belongs to the connection and is used again by later calls, whereas the material
    // lists work with an article list of their own.
    const common::TAAArticle* article =
        articles_->FindByPart(databaseName_, localTitle_, manufactNo, systemNo, part);
    if (!article) throw ENeloException("Article not Found");
    return article->GetAsJson();
}

}  // namespace nelo
