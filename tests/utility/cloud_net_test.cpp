// The cloud and measurement-server exports of libfw_utility.so through the
// test host, against stand-ins of both services on loopback HTTPS with a
// test CA: the login, users, companies, a project with its bill of material,
// synchronisation and document, the test switch, and every kind of failure
// a host must be able to read from GetError.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "common/debug_output.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "tests/servers/cloud_service.h"
#include "tests/servers/local_server.h"
#include "tests/servers/measurement_service.h"
#include "tests/servers/test_pki.h"
#include "tools/testhost/host_library.h"
#include "utility/settings.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testhost::CallResult;
using testhost::HostLibrary;
using ::testing::HasSubstr;
using ::testing::Not;
using testservers::CloudService;
using testservers::Fault;

const std::string kUser = "planer@acme.test";
const std::string kPassword = "Gerüst \"7\"";

// Binary mode keeps every byte as written. A missing file gives an empty string, just as an empty
// one does; the wait loop in ProjectPageOpensInTheBrowser relies on that while the opener has not
// written yet.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CloudNet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pki_ = testservers::MakeTestPki(fs::current_path() / "pki");
        // Set for the whole process before the first test runs, so the variable is in the
        // environment whenever a test loads the library.
        setenv("CORVANE_CA_FILE", pki_.caFile.c_str(), 1);
    }

    void SetUp() override {
        // The running test's name keeps the files and traces of the tests apart.
        // create_directories accepts a directory that already exists, so the tests can run again
        // in the same place.
        dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir_);
        trace_ = dir_ / "trace.log";
        setenv("CORVANE_TRACE_FILE", trace_.c_str(), 1);
        // Written, like the trace variable, before Library() first loads the exports; two tests
        // later expect lines of the library in trace_.
        platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_fw_utility", 0);
        server_ = std::make_unique<testservers::LocalServer>(pki_.server);
        cloud_ = std::make_unique<CloudService>(*server_);
        server_->Start();
    }

    void TearDown() override {
        // The service refers to the server and therefore goes first. lib_ is left to the fixture's
        // destructor, which runs after TearDown.
        cloud_.reset();
        server_.reset();
        unsetenv("CORVANE_TRACE_FILE");
    }

    // The library is kept for the rest of the test once loaded. The exports take no session
    // argument, so the login made by one call is there for the next only because both go to the
    // same loaded library.
    const HostLibrary& Library() {
        if (!lib_) {
            lib_ = std::make_unique<HostLibrary>(fs::path(CORVANE_BINARY_DIR) /
                                                 "lib/libfw_utility.so");
        }
        return *lib_;
    }
    // Brings the code and the text of a call back together. After a failure the text is the error
    // information, so a test needs no second call to fetch it.
    CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        return Library().CallAndFetch(name, args);
    }
    std::string Ok(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        // EXPECT is used since ASSERT cannot stand in a function that returns a value. Zero and
        // positive codes both count as success, and the text is returned even after a failure, so
        // the caller's comparison still runs.
        EXPECT_GE(r.code, 0) << name << ": " << r.text;
        return r.text;
    }
    // The error information of a failed cloud export, read as JSON.
    json CloudError(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_LT(r.code, 0) << name << " answered " << r.text;
        // The third argument turns exceptions off: text that is no JSON becomes a discarded value,
        // which the check for an object reports together with the text instead of ending the test
        // by an exception.
        const json info = json::parse(r.text, nullptr, false);
        EXPECT_TRUE(info.is_object()) << r.text;
        return info;
    }
    // The customer id ACME and the client id 12 turn up again in the requests checked by the first
    // test. A failure here marks the test but does not end it. A second call replaces the token,
    // which the measurement server test makes use of.
    void Login() {
        EXPECT_EQ(Ok("TalvikLogin",
                     {server_->Url(), std::string("ACME"), kUser, kPassword, std::string("12")}),
                  "OK");
    }

    static testservers::TestPki pki_;
    fs::path dir_;
    fs::path trace_;
    std::unique_ptr<testservers::LocalServer> server_;
    std::unique_ptr<CloudService> cloud_;
    std::unique_ptr<HostLibrary> lib_;
};

// A static data member needs one definition outside its class; it stays empty until SetUpTestSuite
// fills it.
testservers::TestPki CloudNet::pki_;

TEST_F(CloudNet, LoginUsersCompaniesAndAProjectRound) {
    Login();
    // The login takes two requests: the first turns the customer id ACME into a tenant number, the
    // second sends that number, 7, in a header along with the credentials. ASSERT ends the test
    // when the count is wrong, as index 0 would otherwise read past an empty list.
    const auto tenant = cloud_->RequestsTo("/api/services/app/Account/GetTenantFromCustomerId");
    ASSERT_EQ(tenant.size(), 1u);
    EXPECT_EQ(json::parse(tenant[0].body), json({{"CustomerId", "ACME"}}));
    // The two requests write the language in different case, es-Mx here and es-MX in the second
    // one, and the exact comparisons hold each to its own spelling.
    EXPECT_EQ(tenant[0].Header("accept-language"), "es-Mx");
    const auto login = cloud_->RequestsTo("/api/TokenAuth/Authenticate");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].Header("abp.tenantid"), "7");
    EXPECT_EQ(login[0].Header("clientid"), "12");
    EXPECT_EQ(login[0].Header("accept-language"), "es-MX");
    // Compared as text because the layout is what counts here: CRLF line ends and an indent of two
    // spaces would be lost by parsing.
    EXPECT_THAT(login[0].body, HasSubstr("\r\n  \"userNameOrEmailAddress\":"));

    const std::string users = Ok("GetUsers");
    EXPECT_THAT(users, HasSubstr("\"roleName\":\"Admin\""));
    EXPECT_THAT(users, HasSubstr("\"surname\":\"Gerüstbauer\""));
    // The library writes the answer anew from its own user record, so members that record does not
    // hold must not reach the host.
    EXPECT_THAT(users, Not(HasSubstr("lastLoginTime")));
    EXPECT_THAT(users, Not(HasSubstr("department")));
    const auto usersRequest = cloud_->RequestsTo("/api/services/app/User/GetUsers").at(0);
    EXPECT_EQ(usersRequest.method, "GET");
    EXPECT_EQ(usersRequest.Header("Content-Type"), "application/json");
    EXPECT_EQ(usersRequest.Header("Authorization"), "Bearer " + cloud_->Token());
    EXPECT_THAT(Ok("GetCompanies"), HasSubstr("Bau & Söhne GmbH"));

    // Creation answers the project as the service shows it.
    const std::string project =
        Ok("ProjectCreate",
           {std::string("Haus Nord"), std::string("P-100/a"), std::string("Fassade Süd")});
    EXPECT_EQ(json::parse(project)["result"]["project"]["number"], "P-100/a");
    EXPECT_THAT(project, HasSubstr("\r\n  \"result\":"));
    const auto created = cloud_->Projects().at("P-100/a");
    const json body = json::parse(created.body);
    EXPECT_EQ(body["name"], "Haus Nord");
    EXPECT_EQ(body["externalId"], "P-100/a");
    EXPECT_EQ(body["longDescription"], "Fassade Süd");
    EXPECT_EQ(body["syncWithTressik"], false);
    // The record goes out with all its members, including those this call leaves unset; a member
    // added or dropped changes the count.
    EXPECT_EQ(body.size(), 25u);
    const std::string start = body["start"];
    // The start is the beginning of the local day expressed in UTC, so its milliseconds are zero.
    // The rest depends on the day and zone of the run; ProjectTimesGoOutAsUtc checks it under a
    // fixed clock.
    EXPECT_TRUE(start.ends_with(".000Z")) << start;

    EXPECT_THAT(Ok("ProjectGet", {std::string("4711")}), HasSubstr("\"id\":\"4711\""));
    // The last request is the one ProjectGet has just made, whatever earlier calls asked of the
    // same path. Unlike GetUsers, it announces a form content type.
    const auto get = cloud_->RequestsTo("/api/services/app/Project/GetEntityForView").back();
    EXPECT_EQ(get.target, "/api/services/app/Project/GetEntityForView?id=4711");
    EXPECT_EQ(get.Header("Content-Type"), "application/x-www-form-urlencoded");

    // The argument does not narrow the list: the project comes back although nothing in it matches
    // the text.
    const json all = json::parse(Ok("ProjectGetAll", {std::string("ignored")}));
    EXPECT_EQ(all["totalCount"], 1);  // the items received, not the service's 99
    EXPECT_EQ(all["items"][0]["number"], "P-100/a");
    EXPECT_FALSE(all["items"][0].contains("statusName"));

    EXPECT_EQ(Ok("GetProjectID", {std::string("P-100/a")}), "4711");
    EXPECT_EQ(cloud_->RequestsTo("/api/services/app/Project/P-100/a/GetId").at(0).target,
              "/api/services/app/Project/P-100%2Fa/GetId");

    const std::string bom = R"({"items":[{"article":"L.RST200073","count":12}]})";
    EXPECT_EQ(Ok("AddBillsOfMaterial", {std::string("P-100/a"), bom}), "OK");
    // Compared as a string and not as JSON, because the bill must arrive byte for byte as the host
    // passed it.
    EXPECT_EQ(cloud_->Projects().at("P-100/a").billsOfMaterial, bom);
    const std::string sync = R"({"walls":3})";
    EXPECT_EQ(Ok("SyncCorvane", {std::string("P-100/a"), sync}), "OK");
    EXPECT_EQ(cloud_->Projects().at("P-100/a").sync, sync);
    // The host gave the number P-100/a, yet the path holds the id 4711, so the number was looked
    // up before the synchronisation was sent.
    const auto syncRequest = cloud_->RequestsTo("/api/services/app/Project/4711/SyncCorvane").at(0);
    EXPECT_EQ(syncRequest.Header("accept-language"), "mn-MN");

    // A document named with '\' is found where '/' separates.
    fs::create_directories(dir_ / "docs");
    // The stream is a temporary that closes at the end of the statement, so the document is
    // complete on disk before the library reads it.
    std::ofstream(dir_ / "docs" / "Plan 1.pdf", std::ios::binary) << "%PDF-1.4 ...";
    std::string windowsPath = (dir_ / "docs" / "Plan 1.pdf").string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    EXPECT_EQ(Ok("AddOrUpdateProjectDocument", {std::string("4711"), windowsPath}), "OK");
    // Only the last part of the path becomes the document name; the directories stay behind.
    EXPECT_EQ(cloud_->Projects().at("P-100/a").documentName, "Plan 1.pdf");
    EXPECT_EQ(cloud_->Projects().at("P-100/a").documentData, "%PDF-1.4 ...");
    // Call is used rather than CloudError because the message for a missing file is plain text and
    // not a JSON object.
    EXPECT_EQ(
        Call("AddOrUpdateProjectDocument", {std::string("4711"), std::string("/no/file")}).text,
        "File \"/no/file\" not found!");

    // Neither the password nor the token ever reaches the trace.
    unsetenv("CORVANE_TRACE_FILE");
    const std::string log = ReadBytes(trace_);
    // These two positive checks give the others their worth: with an empty trace, the three that
    // look for absent text would pass without proving anything.
    EXPECT_THAT(log, HasSubstr("> TTalvikRestConnect.Authentication"));
    EXPECT_THAT(log, HasSubstr("< TalvikProjectCreate ("));
    EXPECT_THAT(log, Not(HasSubstr(kPassword)));
    EXPECT_THAT(log, Not(HasSubstr(cloud_->Token())));
    // This surname came back in the answer to GetUsers, so finding it would mean that answers are
    // traced in full.
    EXPECT_THAT(log, Not(HasSubstr("Gerüstbauer")));
}

TEST_F(CloudNet, ProjectPageOpensInTheBrowser) {
    // The page address is built from the service URL that the login leaves in the library, so the
    // login has to come first.
    Login();
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    // A script of the same name, found first in PATH, takes the place of the real opener and
    // writes its first argument to a file. The '%s' format adds no line end and takes percent
    // signs as text, so the file can be compared directly with the URL.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENED_URL\"\n";
    ::chmod((bin / "xdg-open").c_str(), 0755);
    // getenv may return null, from which no std::string may be built. The value is copied because
    // setenv can invalidate the pointer, and the copy restores PATH right after the call.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    setenv("OPENED_URL", (dir_ / "opened.txt").c_str(), 1);
    const int before = cloud_->Count();
    EXPECT_EQ(Ok("ProjectCall", {std::string("4711")}), "OK");
    setenv("PATH", path.c_str(), 1);
    // Waits for at most 500 times 2 ms, about one second, and ends early once the file has
    // content.
    for (int i = 0; i < 500 && ReadBytes(dir_ / "opened.txt").empty(); ++i) {
        ::usleep(2000);  // the opener runs on its own
    }
    EXPECT_EQ(ReadBytes(dir_ / "opened.txt"), server_->Url("/app/workflow/project/4711/view360"));
    // An unchanged count shows that opening the page asks nothing of the service itself.
    EXPECT_EQ(cloud_->Count(), before);
}

// The order of the cases matters: the first needs a library that has seen no login attempt, and
// the call after the wrong password needs the URL which that failed login left behind.
TEST_F(CloudNet, LoginFailures) {
    // Without a login nothing is sent.
    json info = CloudError("GetUsers");
    EXPECT_EQ(info["ErrorNo"], 3);
    EXPECT_EQ(info["ErrorDescription"], "no cloud service URL: log in first");
    EXPECT_EQ(cloud_->Count(), 0);
    // Unknown customer: the tenant lookup's 404 is a failed transfer.
    info = CloudError("TalvikLogin",
                      {server_->Url(), std::string("NOBODY"), kUser, kPassword, std::string("12")});
    EXPECT_EQ(info["ErrorNo"], 3);
    EXPECT_EQ(info["ErrorToken"], "NetError");
    // The description is the service's own message, although the number is the one for a failed
    // transfer.
    EXPECT_EQ(info["ErrorDescription"], "There is no customer with this id");
    // A wrong password maps the service's message to its number.
    info = CloudError("TalvikLogin", {server_->Url(), std::string("ACME"), kUser,
                                      std::string("wrong"), std::string("12")});
    EXPECT_EQ(info["ErrorNo"], 4);
    EXPECT_EQ(info["ErrorToken"], "InvalidUserNameOrPassword");
    EXPECT_EQ(info["ErrorDescription"], "Invalid user name or password");
    // A failed login leaves no token: the service refuses the next call.
    info = CloudError("GetUsers");
    // The number is 1 and not 3 as in the first case: the URL is known by now, so the request goes
    // out and the refusal is the service's.
    EXPECT_EQ(info["ErrorNo"], 1);
    EXPECT_EQ(info["ErrorDescription"], "Current user did not login to the application!");
    // Plain http to another computer never carries the password.
    info = CloudError("TalvikLogin", {std::string("http://cloud.example.test"), std::string("ACME"),
                                      kUser, kPassword, std::string("1")});
    EXPECT_EQ(info["ErrorNo"], 3);
    // The text is checked as well because 3 also covers transfers that were tried and failed; only
    // the message tells that the scheme was the reason.
    EXPECT_THAT(info["ErrorDescription"].get<std::string>(), HasSubstr("must be https"));
}

TEST_F(CloudNet, EveryFailureReadsClearlyThroughGetError) {
    Login();
    // FailNext spoils one request, so each case arms its own fault just before its call. Across
    // the cases, 3 means that the transfer failed and 2 that an answer came but was of no use.
    cloud_->FailNext(Fault::ServerError);
    json info = CloudError("GetCompanies");
    EXPECT_EQ(info["ErrorNo"], 3);
    EXPECT_THAT(info["ErrorDescription"].get<std::string>(), HasSubstr("HTTP 500"));
    EXPECT_THAT(info["ErrorDescription"].get<std::string>(), HasSubstr("Internal Server Error"));

    cloud_->FailNext(Fault::MalformedJson);
    info = CloudError("GetUsers");
    EXPECT_EQ(info["ErrorNo"], 2);
    EXPECT_EQ(info["ErrorToken"], "TalvikError");
    // The description is the broken body itself, ending where the service broke off, so the host
    // can see what arrived.
    EXPECT_EQ(info["ErrorDescription"], "{\"result\": {\"items\": [");

    // An HTML page where JSON belongs counts as 2 for every operation.
    cloud_->FailNext(Fault::HtmlPage);
    // No project P exists, but that does not matter: the id lookup is the first request of this
    // call and takes the fault before the number is judged.
    info = CloudError("AddBillsOfMaterial", {std::string("P"), std::string("{}")});
    EXPECT_EQ(info["ErrorNo"], 2);
    EXPECT_THAT(info["ErrorDescription"].get<std::string>(), HasSubstr("<head>"));

    // An unknown project number: the id lookup fails, no bill is sent.
    info = CloudError("AddBillsOfMaterial", {std::string("P-404"), std::string("{}")});
    EXPECT_EQ(info["ErrorNo"], 1);
    EXPECT_EQ(info["ErrorDescription"], "P-404");
    EXPECT_TRUE(cloud_->RequestsTo("/api/services/app/Project/P-404/BillsOfMaterial").empty());

    // A refused synchronisation is always 2, with the service's body.
    Ok("ProjectCreate", {std::string("N"), std::string("P-1"), std::string("")});
    cloud_->RefuseSync();
    info = CloudError("SyncCorvane", {std::string("P-1"), std::string("{}")});
    EXPECT_EQ(info["ErrorNo"], 2);
    EXPECT_THAT(info["ErrorDescription"].get<std::string>(), HasSubstr("Synchronisation refused"));

    // An expired login.
    cloud_->ExpireTokens();
    info = CloudError("ProjectGetAll", {std::string("")});
    EXPECT_EQ(info["ErrorNo"], 1);
    EXPECT_EQ(info["ErrorDescription"], "The access token has expired");
}

TEST_F(CloudNet, SlowServerAndWrongCertificate) {
    Login();
    // Written after the login, so the login runs under the normal limit. The library is already
    // loaded by now, so the limit has to be read at the call and not only at loading.
    platform::Registry::WriteDword(fwutil::kSettingsKey, "ServiceTimeoutMs", 300);
    cloud_->FailNext(Fault::Slow);
    json info = CloudError("GetCompanies");
    EXPECT_EQ(info["ErrorNo"], 3);
    // Naming the address lets the host tell which request ran out of time.
    EXPECT_THAT(info["ErrorDescription"].get<std::string>(), HasSubstr("/Company/GetAll"));
    // Removed at once, so that the login below fails for its certificate and not for a limit of
    // 300 ms.
    platform::Registry::DeleteValue(fwutil::kSettingsKey, "ServiceTimeoutMs");

    // A server whose certificate the test CA did not sign.
    testservers::LocalServer rogue(pki_.rogue);
    CloudService rogueCloud(rogue);
    rogue.Start();
    info = CloudError("TalvikLogin",
                      {rogue.Url(), std::string("ACME"), kUser, kPassword, std::string("12")});
    EXPECT_EQ(info["ErrorNo"], 3);
    EXPECT_THAT(info["ErrorDescription"].get<std::string>(), HasSubstr("certificate"));
    // The connection breaks off in the TLS handshake, before any HTTP request, so neither customer
    // id nor password has been sent.
    EXPECT_EQ(rogueCloud.Count(), 0);
}

TEST_F(CloudNet, TestSwitchFailsTheNextCallOnly) {
    Login();
    EXPECT_EQ(Ok("SetErrorNoTest", {3}), "OK");
    // The count is taken after the login. It must stay the same through the armed call and rise by
    // one with the next, which shows that one call uses the number up.
    const int before = cloud_->Count();
    json info = CloudError("GetCompanies");
    EXPECT_EQ(
        info,
        json({{"ErrorNo", 3}, {"ErrorToken", "NetError"}, {"ErrorDescription", "Error Test"}}));
    EXPECT_EQ(cloud_->Count(), before);
    Ok("GetCompanies");
    EXPECT_EQ(cloud_->Count(), before + 1);

    Ok("SetErrorNoTest", {4});
    EXPECT_EQ(CloudError("GetUsers")["ErrorToken"], "InvalidUserNameOrPassword");
    // A number outside the table: the next call answers nothing and sends
    // nothing; the one after it works.
    Ok("SetErrorNoTest", {20});
    // Zero is what recording a number outside the table gives, and it is no failure, so the bare
    // code is read here and no error information is expected.
    EXPECT_EQ(Library().Call("GetUsers"), 0);
    EXPECT_EQ(cloud_->Count(), before + 1);
    EXPECT_THAT(Ok("GetUsers"), HasSubstr("Paula"));
}

// ------------------------------------------------------ measurement server

TEST_F(CloudNet, MeasurementServerWithTheCloudLogin) {
    Login();
    testservers::LocalServer timerServer(pki_.server);
    testservers::MeasurementService timer(timerServer, cloud_->Token());
    timerServer.Start();

    const fs::path materials = dir_ / "materials.json";
    std::ofstream(materials) << R"({"project":"P-1","items":[{"a":1},{"a":2}]})";
    const std::string answer =
        Ok("CT_PutMaterialList",
           {testhost::Pointer{}, 2, std::string("Fassade"), materials.string(), timerServer.Url()});
    // Both sides are parsed, so spacing does not matter; the 2 is the number of items in the file.
    EXPECT_EQ(json::parse(answer), json::parse(R"({"result":[{"received":2}]})"));
    const auto put = timer.RequestsTo(testservers::MeasurementService::kPutPath).at(0);
    EXPECT_EQ(put.target, "/datasnap/rest/TTekrin/%22CTPutMaterialList%22/");
    // The object from the file is sent with the access members added beside its own, so the
    // project must still be there.
    const json sent = json::parse(put.body);
    EXPECT_EQ(sent["project"], "P-1");
    EXPECT_EQ(sent["access_token"], cloud_->Token());
    EXPECT_EQ(sent["validation_url"], server_->Url());
    EXPECT_EQ(sent["access_number"], "ACME");
    EXPECT_EQ(sent["access_type"], "2");
    EXPECT_EQ(put.Header("Accept"), "applacation/json");

    // A file that holds no JSON object sends nothing.
    std::ofstream(dir_ / "list.json") << "[1,2]";
    // An array is valid JSON, but members can be added only to an object, so it is refused for its
    // kind and not its syntax. The count of 1 below is the earlier transfer.
    const CallResult notObject =
        Call("CT_PutMaterialList", {testhost::Pointer{}, 0, std::string(""),
                                    (dir_ / "list.json").string(), timerServer.Url()});
    EXPECT_LT(notObject.code, 0);
    EXPECT_THAT(notObject.text, HasSubstr("holds no JSON object"));
    EXPECT_EQ(timer.Count(), 1);

    // The averages land in the article database.
    const fs::path database = dir_ / "Articles.sqlite";
    // The database object is a temporary, gone at the end of the statement, so the test holds no
    // connection while the library writes.
    platform::Database::Open(database, platform::OpenMode::ReadWriteCreate)
        .ExecScript(
            "CREATE TABLE Articles (Manufact_No, System_No, Article_No, u_t_hor, u_t_ver,"
            " u_t_han, u_t_count, u_t_datetime, c_t_hor, c_t_ver, c_t_han, c_t_count,"
            " c_t_datetime);"
            "INSERT INTO Articles (Manufact_No, System_No, Article_No) VALUES (1, 2, '102001');");
    // The first result gives an average of 9 / 3 = 3 for u_t_hor. The second has no article
    // number, so it is counted as received but not stored: count 2, saved 1.
    timer.SetResults(R"({"measurmentresults":[{"manno":1,"sysno":2,"artno":"102001",
        "u_t_hor":9,"u_t_ver":6,"u_t_han":3,"u_t_count":3},{"manno":1,"sysno":2,"artno":""}]})");
    EXPECT_EQ(
        Ok("CT_UpdateMaterialTime", {testhost::Pointer{}, 0, database.string(), timerServer.Url()}),
        "{\"count\": 2,\"saved\": 1}");
    EXPECT_EQ(platform::Database::Open(database, platform::OpenMode::ReadOnly)
                  .QueryValue("SELECT u_t_hor FROM Articles")
                  ->AsReal(),
              3.0);
    const json asked =
        json::parse(timer.RequestsTo(testservers::MeasurementService::kGetPath).at(0).body);
    // Comparing the whole object shows that this request carries these three members and nothing
    // else.
    EXPECT_EQ(asked, json({{"access_token", cloud_->Token()},
                           {"validation_url", server_->Url()},
                           {"access_number", "ACME"}}));

    // A refusal reaches the host as the server's body.
    cloud_->ExpireTokens();
    Login();  // a new token the measurement server does not know
    const CallResult refused = Call("CT_UpdateMaterialTime",
                                    {testhost::Pointer{}, 0, database.string(), timerServer.Url()});
    // The host gets the server's body unchanged, not the object with ErrorNo that the cloud
    // exports answer.
    EXPECT_EQ(refused.text, "{\"error\":\"access denied\"}");
    // The token travels only over TLS.
    EXPECT_THAT(
        Call("CT_PutMaterialList", {testhost::Pointer{}, 0, std::string(""), materials.string(),
                                    std::string("http://timer.example.test")})
            .text,
        HasSubstr("must be an https URL"));

    unsetenv("CORVANE_TRACE_FILE");
    const std::string log = ReadBytes(trace_);
    EXPECT_THAT(log, HasSubstr("access_number: ACME"));
    EXPECT_THAT(log, HasSubstr("Anzahl: 2"));
    EXPECT_THAT(log, Not(HasSubstr(cloud_->Token())));
}

}  // namespace
