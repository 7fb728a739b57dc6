/*
 * Exchanges material lists and measured assembly times with the measurement server and writes the
 * averages into the article database. Both public calls take the cloud login, put it into a JSON
 * body and send that through CallServerMethod, then treat a status other than 200 as a failure.
 * CTPutMaterialList returns the server's answer as it came. CTUpdateMaterialTime unwraps the
 * answer, has FromJson check the entire list and only then lets FillInDatabase update the rows, so
 * a malformed result changes nothing in the database.
 */
#include "utility/measurement_server.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "common/connection_helper.h"
#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/datetime.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/db/database.h"
#include "platform/net/http_client.h"
#include "utility/cloud/service_access.h"
#include "utility/cloud/talvik_rest.h"

namespace fwutil {

namespace {

using TimerJson = nlohmann::ordered_json;

common::TDebugOutput& TimerTrace() {
    return common::TheDebugOutput();
}

// The login the measurement server checks with the cloud.
struct CloudAccess {
    std::string token;
    std::string baseUrl;
    std::string tenancyName;
};

// Taken once at the start of a call, so the values traced and the values sent come from the same
// copy.
CloudAccess TakeCloudAccess() {
    const TTalvikRestConnect& cloud = TalvikConnection();
    return {cloud.AccessToken(), cloud.BaseUrl(), cloud.TenancyName()};
}

// POST <server>/datasnap/rest/TTekrin/"<method>"/ with the JSON body.
platform::HttpResponse CallServerMethod(std::string_view serverUrl, std::string_view method,
                                        const TimerJson& body) {
    // The double quotes belong to the method's path segment, so they are added first and encoded
    // together with the name.
    const std::string url = TrimBaseUrl(serverUrl) + "/datasnap/rest/TTekrin/" +
                            platform::EncodePathSegment("\"" + std::string(method) + "\"") + "/";
    // The body carries the cloud token.
    RequireSecretSafeUrl(url, "The measurement server URL");
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8, where dump would by
    // default throw a nlohmann exception.
    request.body = body.dump(-1, ' ', false, TimerJson::error_handler_t::replace);
    // The server's own header parameters; the Content-Type parameter names
    // the body's type.
    request.contentType = "text/plain;charset=utf-8";
    request.Header("Accept", "applacation/json");
    // Network errors become common::Exception, the type the other failures here use. The status is
    // not judged at this point; each caller compares it with 200 itself.
    try {
        platform::HttpClient client(ServiceHttpOptions());
        return client.Send(request);
    } catch (const platform::NetError& e) {
        throw common::Exception(e.what());
    }
}

// Absent and null count as 0, which FillInDatabase later treats as nothing measured. The range is
// tested on the 64-bit value before the cast, so 2147483648 is refused instead of turning
// negative.
int32_t IntMember(const TimerJson& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return 0;
    if (!found->is_number_integer() ||
        found->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        found->get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        throw common::Exception(std::string("measurement result: \"") + name +
                                "\" is not a 32-bit integer");
    }
    return static_cast<int32_t>(found->get<int64_t>());
}

// Whole numbers are accepted as well as fractions, so 12 and 12.5 both pass; absent and null give
// 0.
double NumberMember(const TimerJson& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return 0;
    if (!found->is_number()) {
        throw common::Exception(std::string("measurement result: \"") + name +
                                "\" is not a number");
    }
    return found->get<double>();
}

// Rounds to two decimals by scaling: a sum of 10 over 3 measurements is 3.333, becomes 333 and
// returns as 3.33. The count must not be 0, which the filter in FillInDatabase ensures before it
// calls this.
double RoundedAverage(double sum, int32_t count) {
    return std::round(sum / count * 100.0) / 100.0;
}

}  // namespace

TCTMeasurmentResultList TCTMeasurmentResultList::FromJson(std::string_view json) {
    TimerJson value = TimerJson::parse(json, nullptr, false);
    // A server method that returns its object as a string.
    if (value.is_string()) value = TimerJson::parse(value.get<std::string>(), nullptr, false);
    // A failed parse, of the outer text or of the text inside a string, leaves a discarded value,
    // which is no object and so ends here too.
    if (!value.is_object()) {
        throw common::Exception("measurement server: the result is not a JSON object");
    }
    TCTMeasurmentResultList list;
    const auto results = value.find("measurmentresults");
    // An object without results is a valid answer and gives an empty list, not an error.
    if (results == value.end() || results->is_null()) return list;
    if (!results->is_array()) {
        throw common::Exception("measurement server: \"measurmentresults\" is not an array");
    }
    // One bad entry throws and drops the entire list, so a caller never gets part of it.
    for (const TimerJson& item : *results) {
        if (!item.is_object()) {
            throw common::Exception("measurement server: a result is not a JSON object");
        }
        TCTMeasurmentResult r;
        r.manno = IntMember(item, "manno");
        r.sysno = IntMember(item, "sysno");
        if (const auto artno = item.find("artno"); artno != item.end() && !artno->is_null()) {
            if (!artno->is_string()) {
                throw common::Exception("measurement result: \"artno\" is not a text");
            }
            r.artno = artno->get<std::string>();
        }
        r.u_t_hor = NumberMember(item, "u_t_hor");
        r.u_t_ver = NumberMember(item, "u_t_ver");
        r.u_t_han = NumberMember(item, "u_t_han");
        r.u_t_count = IntMember(item, "u_t_count");
        r.c_t_hor = NumberMember(item, "c_t_hor");
        r.c_t_ver = NumberMember(item, "c_t_ver");
        r.c_t_han = NumberMember(item, "c_t_han");
        r.c_t_count = IntMember(item, "c_t_count");
        list.measurmentresults.push_back(std::move(r));
    }
    return list;
}

int32_t TCTMeasurmentResultList::FillInDatabase(const std::filesystem::path& sqliteFileName) const {
    COMMON_TRACE_METHOD("TCTMeasurmentResultList.FillInDatabase");
    TimerTrace().SendFmtMsg("SQLiteFileName: %s", {sqliteFileName.string()});
    // The database must exist: a mistyped name never becomes a new, empty
    // database that then reports nothing saved.
    platform::Database database =
        common::OpenEncrypt(sqliteFileName, platform::OpenMode::ReadWrite);
    // Taken once before the loop, so all rows of one run carry the same time. In this format nn
    // stands for minutes, while mm is the month.
    const std::string stamp = platform::FormatDateTime("yyyy-mm-dd HH:nn", platform::Clock::Now());
    // Both statements take their parameters in the same order, so the one lambda below can bind
    // either; a change to one order must be made in the other and in the Exec call.
    static constexpr const char* kUpdateFirst =
        "UPDATE Articles SET u_t_hor = ?, u_t_ver = ?, u_t_han = ?, u_t_count = ?, "
        "u_t_datetime = ? WHERE Manufact_No = ? AND System_No = ? AND Article_No = ?";
    static constexpr const char* kUpdateSecond =
        "UPDATE Articles SET c_t_hor = ?, c_t_ver = ?, c_t_han = ?, c_t_count = ?, "
        "c_t_datetime = ? WHERE Manufact_No = ? AND System_No = ? AND Article_No = ?";
    int32_t saved = 0;
    auto update = [&](const char* sql, const TCTMeasurmentResult& r, double hor, double ver,
                      double han, int32_t count) {
        // A group is written only when its count and all three sums are positive and the article
        // key is complete. This also keeps RoundedAverage from dividing by 0, and members missing
        // from the answer, read as 0, leave the stored times alone.
        if (count <= 0 || hor <= 0 || ver <= 0 || han <= 0 || r.manno <= 0 || r.sysno <= 0 ||
            r.artno.empty()) {
            return;
        }
        try {
            database.Exec(sql,
                          {RoundedAverage(hor, count), RoundedAverage(ver, count),
                           RoundedAverage(han, count), count, stamp, r.manno, r.sysno, r.artno});
            ++saved;
        } catch (const platform::DbError& e) {
            // One failed row does not stop the others; the host sees it in
            // the number saved.
            TimerTrace().SendError("%s", {e.what()});
        }
    };
    // The two groups are judged separately: an article with only u_t values runs one statement and
    // keeps its c_t columns, one with both adds 2 to the number saved.
    for (const TCTMeasurmentResult& r : measurmentresults) {
        update(kUpdateFirst, r, r.u_t_hor, r.u_t_ver, r.u_t_han, r.u_t_count);
        update(kUpdateSecond, r, r.c_t_hor, r.c_t_ver, r.c_t_han, r.c_t_count);
    }
    return saved;
}

std::string CTPutMaterialList(int32_t accessType, std::string_view description,
                              const std::filesystem::path& materialFileName,
                              std::string_view serverUrl) {
    const CloudAccess access = TakeCloudAccess();
    TimerTrace().SendFmtMsg("validation_url: %s", {access.baseUrl});
    TimerTrace().SendFmtMsg("access_number: %s", {access.tenancyName});
    TimerTrace().SendFmtMsg("description: %s", {std::string(description)});
    TimerTrace().SendFmtMsg("MaterialFileName: %s", {materialFileName.string()});
    TimerTrace().SendFmtMsg("FWServerURL: %s", {std::string(serverUrl)});
    // The file is read and checked before the server is contacted, so a local error sends nothing.
    const auto bytes = platform::ReadFile(materialFileName);
    if (!bytes) {
        throw common::Exception("The material file \"" + materialFileName.string() +
                                "\" cannot be read");
    }
    TimerJson body = TimerJson::parse(platform::DecodeText(*bytes), nullptr, false);
    if (!body.is_object()) {
        throw common::Exception("The material file \"" + materialFileName.string() +
                                "\" holds no JSON object");
    }
    // Assigning by name replaces members of the same name already in the file, so the current
    // login wins; new members go to the end, since ordered_json keeps insertion order.
    body["access_token"] = access.token;
    body["validation_url"] = access.baseUrl;
    body["access_number"] = access.tenancyName;
    // Sent as a JSON string, so access type 3 goes out as "3".
    body["access_type"] = std::to_string(accessType);
    const platform::HttpResponse answer = CallServerMethod(serverUrl, "CTPutMaterialList", body);
    // The server's own text becomes the exception message, so its reason for refusing reaches the
    // caller.
    if (answer.status != 200) throw common::Exception(answer.body);
    return answer.body;
}

std::string CTUpdateMaterialTime(const std::filesystem::path& sqliteFileName,
                                 std::string_view serverUrl) {
    const CloudAccess access = TakeCloudAccess();
    TimerTrace().SendFmtMsg("validation_url: %s", {access.baseUrl});
    TimerTrace().SendFmtMsg("access_number: %s", {access.tenancyName});
    TimerTrace().SendFmtMsg("SQLiteFileName: %s", {sqliteFileName.string()});
    TimerTrace().SendFmtMsg("FWServerURL: %s", {std::string(serverUrl)});
    TimerJson body = TimerJson::object();
    body["access_token"] = access.token;
    body["validation_url"] = access.baseUrl;
    body["access_number"] = access.tenancyName;
    const platform::HttpResponse answer =
        CallServerMethod(serverUrl, "CTGetMessungResultList", body);
    if (answer.status != 200) throw common::Exception(answer.body);
    const TimerJson parsed = TimerJson::parse(answer.body, nullptr, false);
    if (!parsed.is_object()) {
        throw common::Exception("measurement server: the answer is not a JSON object");
    }
    const auto result = parsed.find("result");
    // An empty array is refused here because the code below reads element 0 without a further
    // check.
    if (result == parsed.end() || !result->is_array() || result->empty()) {
        throw common::Exception("measurement server: the answer holds no result");
    }
    // FromJson takes text, so the element is written out again. If the element is itself a JSON
    // string, the dump is a quoted literal, and FromJson unwraps it with its second parse.
    const TCTMeasurmentResultList list = TCTMeasurmentResultList::FromJson(
        (*result)[0].dump(-1, ' ', false, TimerJson::error_handler_t::replace));
    const auto count = static_cast<int32_t>(list.measurmentresults.size());
    TimerTrace().SendFmtMsg("Anzahl: %d", {count});
    const int32_t saved = list.FillInDatabase(sqliteFileName);
    // count is the number of articles received and saved the number of statements run, so saved
    // can be the larger: two articles with both groups complete give {"count": 2,"saved": 4}.
    return "{\"count\": " + std::to_string(count) + ",\"saved\": " + std::to_string(saved) + "}";
}

}  // namespace fwutil
