// libnelobridge.so through the test host against stand-ins of the ERP
// service and the cloud platform on loopback HTTPS with a test CA: the
// login with its headers, a full project round (customer, project, working
// orders, file uploads, a job folder), the checks, every kind of failure a
// host must read from GetError, and the four cloud exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "common/debug_output.h"
#include "platform/registry/registry.h"
#include "tests/servers/cloud_service.h"
#include "tests/servers/erp_service.h"
#include "tests/servers/local_server.h"
#include "tests/servers/test_pki.h"
#include "tools/testhost/host_library.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testhost::CallResult;
using testhost::HostLibrary;
using ::testing::HasSubstr;
using ::testing::Not;
using testservers::ErpService;
using testservers::Fault;

// A file that is missing or can't be opened reads as an empty string rather than an error. The
// wait for opened.txt in CloudExports relies on this, because it may ask before the file exists.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Creates the folders it needs and overwrites an old file. The stream is a temporary, so it is
// closed and flushed before the permissions are set. These replace the old mode with owner read
// and write, so a script written here needs its execute bit set afterwards.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// Joins the text without escaping it, so a message with quotes has to be passed in its JSON form,
// such as File \"/no/file.pdf\" not found! with the backslashes in place.
std::string Wrapped(const std::string& message) {
    return "{\"error\":{\"message\":\"" + message + "\"}}";
}

// Works on its own copy, so the caller's path stays usable for reading the file back.
std::string WithBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Googletest builds a new fixture object for each test, so a test starts with its own server, ERP
// service and library object. Only the certificates in pki_ are shared. A login made in one step
// stays in force for later calls of the same test, because they go through the same lib_.
class BridgeNet : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The certificate files are created here and
    // their CA is announced through the environment before the first call loads the library.
    static void SetUpTestSuite() {
        pki_ = testservers::MakeTestPki(fs::current_path() / "pki");
        setenv("CORVANE_CA_FILE", pki_.caFile.c_str(), 1);
        // Central European time: the service receives the local clock time with a "Z".
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // The C library is told to read the changed TZ again; without this it may go on using the
        // zone it read earlier.
        tzset();
    }

    // Logs, the ini file and the trace go to a folder named after the test, so tests don't read
    // each other's files. The library isn't loaded here but at its first call, when the trace
    // variable is already set.
    void SetUp() override {
        dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir_ / "log");
        trace_ = dir_ / "trace.log";
        setenv("CORVANE_TRACE_FILE", trace_.c_str(), 1);
        platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_Nelobridge", 0);
        // The service is attached to the server before Start, so the first request already finds
        // it in place.
        server_ = std::make_unique<testservers::LocalServer>(pki_.server);
        erp_ = std::make_unique<ErpService>(*server_);
        server_->Start();
    }

    // The service was built on a reference to the server, so it has to go first. Unsetting the
    // trace variable again is harmless for tests that have already done it.
    void TearDown() override {
        erp_.reset();
        server_.reset();
        unsetenv("CORVANE_TRACE_FILE");
    }

    // Loads the library at the first call and then hands out the same object, which keeps the
    // connection settings and the token between calls.
    const HostLibrary& Library() {
        if (!lib_) {
            lib_ = std::make_unique<HostLibrary>(fs::path(CORVANE_BINARY_DIR) /
                                                 "lib/libnelobridge.so");
        }
        return *lib_;
    }
    CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        return Library().CallAndFetch(name, args);
    }
    // A negative code is recorded as a failure, but the test runs on and gets the text anyway.
    // Where that text is then parsed as JSON, a failed call may therefore show up as a parse
    // exception as well.
    std::string Ok(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_GE(r.code, 0) << name << ": " << r.text;
        return r.text;
    }
    // The mirror of Ok: the call has to answer with a negative code, and the returned text is what
    // the host would read as the error.
    std::string Error(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_LT(r.code, 0) << name << " answered " << r.text;
        return r.text;
    }

    // Writes a new ini file and has the library read it. The argument replaces only BaseURL, while
    // the login address stays on server_. A test can thus log in at the good server and then send
    // its project calls elsewhere.
    void Connect(const std::string& baseUrl = "") {
        const fs::path ini = dir_ / "nelo.ini";
        Write(ini,
              "[Nelo]\nBaseURL=" + (baseUrl.empty() ? server_->Url("/api") : baseUrl) +
                  "\nAuthorizationUrl=" + server_->Url("/oauth/login") +
                  "\nAuthorizationHost=127.0.0.1:" + std::to_string(server_->Port()) +
                  "\nDataBaseName=" + (fs::path(CORVANE_BINARY_DIR) / "data/system.db").string() +
                  "\nPollingFileName=Polling.xml\nJobNameFormat=Job_%d.csv\n"
                  "GridNameFormat=Grid_%d.txt\nWorkingOrderFileName=jobs.json\n"
                  "FreeDefPartsFileName=parts.json\nFieldFileName=fields.json\n"
                  "TaskSelectionAufbau=Aufbau\nTaskSelectionAbbaut=Abbau\n"
                  "DoLog=1\nLogDir=" +
                  (dir_ / "log").string() + "/\n");
        // The second argument names the section to read and has to match the [Nelo] heading
        // written above.
        EXPECT_EQ(Ok("Connect", {WithBackslashes(ini.string()), std::string("Nelo")}), "OK");
    }
    // The order is fixed by the export: principal, API user and password, then the user's own name
    // and password. The last value comes back as the number "knr" in the project body that
    // FullProjectRound compares.
    std::vector<testhost::Arg> LoginArgs(const std::string& password = ErpService::kPassword) {
        return {std::string(ErpService::kPrincipal),
                std::string(ErpService::kApiUser),
                std::string(ErpService::kApiPassword),
                std::string(ErpService::kUser),
                password,
                std::string("4711")};
    }
    // Connect has to come first, since the login address is taken from the ini file.
    void Login() {
        Connect();
        EXPECT_EQ(Ok("Authentication", LoginArgs()), "OK");
    }

    static testservers::TestPki pki_;
    fs::path dir_;
    fs::path trace_;
    std::unique_ptr<testservers::LocalServer> server_;
    std::unique_ptr<ErpService> erp_;
    std::unique_ptr<HostLibrary> lib_;
};

testservers::TestPki BridgeNet::pki_;

TEST_F(BridgeNet, LoginSendsEveryHeaderAndKeepsSecretsOut) {
    Login();
    const auto login = erp_->RequestsTo("/oauth/login").at(0);
    const json body = json::parse(login.body);
    // Comparing the whole object also rules out additional members, for example the API password.
    EXPECT_EQ(body, json({{"username", ErpService::kUser}, {"password", ErpService::kPassword}}));
    // The length counts bytes: the user name has an umlaut.
    EXPECT_EQ(login.Header("Content-Length"), std::to_string(login.body.size()));
    // Counts characters by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. For
    // "ü", the bytes C3 BC, C3 & C0 gives C0 and is counted, while BC & C0 gives 80 and is
    // skipped: one character, two bytes.
    const auto characters = std::count_if(login.body.begin(), login.body.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    // Shows that bytes and characters really differ in this body. If they were equal, the
    // Content-Length check would also pass for a length counted in characters.
    EXPECT_GT(login.body.size(), static_cast<size_t>(characters));
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"principal", "M1"},
             {"Content-Type", "application/json"},
             {"User-Agent", "Corvane"},
             {"Accept", "*/*"},
             {"Cache-Control", "no-cache"},
             {"Host", "127.0.0.1:" + std::to_string(server_->Port())},
             {"Accept-Encoding", "gzip, deflate"},
             {"Connection", "keep-alive"}}) {
        EXPECT_EQ(login.Header(name), value) << name;
    }
    // Only the scheme is checked here. Calls after the login carry the token as "Bearer" instead,
    // as FullProjectRound shows.
    EXPECT_THAT(login.Header("Authorization"), HasSubstr("Basic "));

    // The logged answer shows no value of the token object.
    const fs::path logged = dir_ / "log" / "AuthorizationRespons.json";
    // The personal number stays readable because it isn't part of the token object; the token
    // itself is replaced by asterisks.
    const std::string log = ReadBytes(logged);
    EXPECT_THAT(log, HasSubstr("\"access_token\": \"***\""));
    EXPECT_THAT(log, HasSubstr("\"personalNo\": 17"));
    EXPECT_THAT(log, Not(HasSubstr("erp-token")));
    // The mask drops the file type information, and the comparison is exact, so a read bit for
    // group or others fails the test.
    EXPECT_EQ(fs::status(logged).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // An error body from the service reaches the host as it was sent. Errors raised by the
    // library's own checks come in the wrapper that Wrapped builds, as in the next check.
    EXPECT_EQ(Error("Authentication", LoginArgs("wrong")), "{\"message\":\"Bad credentials\"}");
    // A failed login leaves the client logged out.
    EXPECT_EQ(Error("GetProjects"), Wrapped("access_token is empty! please Authentication"));

    unsetenv("CORVANE_TRACE_FILE");
    const std::string trace = ReadBytes(trace_);
    // Proves that the trace was written at all; on an empty file the searches for secrets below
    // would find nothing and pass.
    EXPECT_THAT(trace, HasSubstr("> Authentication"));
    for (const char* secret : {ErpService::kPassword, ErpService::kApiPassword, "erp-token-1"}) {
        EXPECT_THAT(trace, Not(HasSubstr(secret))) << secret;
    }
}

// A missing token fails the login itself. A missing personal number lets the login succeed and is
// reported only by the first call that needs it.
TEST_F(BridgeNet, LoginAnswersWithoutTokenOrPersonalNumber) {
    Connect();
    erp_->SetLoginAnswer(ErpService::LoginAnswer::WithoutOauth);
    EXPECT_EQ(Error("Authentication", LoginArgs()), Wrapped("no access_token"));
    erp_->SetLoginAnswer(ErpService::LoginAnswer::WithoutUserInfo);
    EXPECT_EQ(Ok("Authentication", LoginArgs()), "OK");
    EXPECT_EQ(Error("GetProjects"), Wrapped("personalNo is empty! please Authentication"));
}

// The steps build on each other: the ktr answered by CreateProject is used for the working orders,
// the uploads and finally the deletion, so their order can't be changed freely.
TEST_F(BridgeNet, FullProjectRound) {
    Login();
    // Customers.
    const std::string customers = Ok("GetCustomers");
    EXPECT_TRUE(customers.starts_with("[\r\n{")) << customers;
    EXPECT_THAT(customers, HasSubstr("\"name\": \"Gerüst \\\"Nord\\\" KG\""));
    // The list holds a short form of each customer. Fields such as the city come only from
    // GetCustomer, which is asked next.
    EXPECT_THAT(customers, Not(HasSubstr("city")));
    const json customer = json::parse(Ok("GetCustomer", {std::string("2")}));
    EXPECT_EQ(customer["city"], "Kiel");
    EXPECT_EQ(customer["debitorNumber"], 10002);
    EXPECT_EQ(customer["faxNumber"], "");
    EXPECT_EQ(Error("GetCustomer", {std::string("a/b")}), "{\"message\":\"No address a/b\"}");
    // The slash inside the number is sent as %2F, so it stays within one path segment. The
    // recorded requests are looked up by the decoded path, while target keeps the form that was
    // sent.
    EXPECT_EQ(erp_->RequestsTo("/api/v1/addresses/a/b").at(0).target, "/api/v1/addresses/a%2Fb");

    // Project.
    const json project = json::parse(
        Ok("CreateProject", {std::string("1"), std::string("Haus Nord"), std::string("2459786"),
                             std::string("C-1"), std::string("P-100")}));
    const std::string ktr = project["ktr"];
    const json sent = json::parse(erp_->Projects().at(0).body);
    // The host gives the start as a Julian day number, and 2459786 goes out as 2022-07-25. The
    // comparison covers the whole body, so a new member sent to the service has to be added here.
    EXPECT_EQ(sent, json({{"project_name", "Haus Nord"},
                          {"status", 2},
                          {"start_date", "2022-07-25"},
                          {"externalCustomerId", "C-1"},
                          {"typ", 3},
                          {"externalProjectNo", "P-100"},
                          {"knr", 4711}}));
    const auto create = erp_->RequestsTo("/api/v1/projects/create").at(0);
    EXPECT_EQ(create.Header("principal"), "M1");
    EXPECT_EQ(create.Header("Content-Type"), "application/json");
    EXPECT_EQ(create.Header("Authorization"), "Bearer erp-token-1");
    EXPECT_THAT(Ok("GetProjects"), HasSubstr("\"ktr\":\"" + ktr + "\""));
    EXPECT_THAT(Ok("GetProject", {ktr}), HasSubstr("Haus Nord"));
    // GetProjects used the same path without a query, so the last request is the one that belongs
    // to GetProject.
    EXPECT_EQ(erp_->RequestsTo("/api/v1/projects").back().target, "/api/v1/projects?ktr=" + ktr);

    // Working orders: the days at the default hours, as local clock times.
    const json orders = json::parse(
        Ok("CreateWorkingOrder", {std::string("Aufbau Nord"), std::string("Nordseite"),
                                  std::string("2459786"), std::string("2459790"), std::string("17"),
                                  ktr, std::string("2"), std::string("ignored")}));
    // One call makes two orders, one for setting up and one for taking down. The assertion stops
    // the test here if one is missing, before the entries are used.
    ASSERT_EQ(orders.size(), 2u);
    // The first order covers only the start day, from 08:00 to 17:00, and not the whole span up to
    // the end day.
    const json written = json::parse(erp_->Projects().at(0).workingOrders.at(0));
    EXPECT_EQ(written["executionStartDate"], "2022-07-25T08:00:00Z");
    EXPECT_EQ(written["executionEndDate"], "2022-07-25T17:00:00Z");
    EXPECT_EQ(written["planData"], json({{"createHours", false},
                                         {"endTime", "2022-07-25T17:00:00Z"},
                                         {"startTime", "2022-07-25T08:00:00Z"}}));
    // The two task names come from TaskSelectionAufbau and TaskSelectionAbbaut in the ini file
    // that Connect writes.
    EXPECT_EQ(written["taskSelection"], "Aufbau");
    EXPECT_EQ(written["projectManager"], 17);
    // The ktr is text in the answers but a number in the working order, hence the conversion.
    EXPECT_EQ(written["projectNo"], std::stoi(ktr));
    const json second = json::parse(erp_->Projects().at(0).workingOrders.at(1));
    // The second order lies on the end day: 2459790 is four days after 2459786, so 25 July becomes
    // 29 July.
    EXPECT_EQ(second["executionStartDate"], "2022-07-29T08:00:00Z");
    EXPECT_EQ(second["taskSelection"], "Abbau");
    EXPECT_EQ(
        Error("CreateWorkingOrder",
              {std::string("a"), std::string("b"), std::string("2459786"), std::string("2459790"),
               std::string("Meier"), ktr, std::string("2"), std::string("")}),
        "'Meier' is not a valid integer value");
    EXPECT_THAT(Ok("GetWorkingOrders", {ktr}), HasSubstr("\"workingOrderNo\":5001"));
    EXPECT_EQ(erp_->RequestsTo("/api/v1/workingorders/external").at(0).target,
              "/api/v1/workingorders/external?ktr=" + ktr + "&team=true&includeFinished=true");

    // Files, named with '\' as the host does.
    Write(dir_ / "files" / "Plan.pdf", std::string("%PDF\0\xff", 6));
    // An empty file is a valid upload and has to arrive as empty data, not be refused as missing.
    Write(dir_ / "files" / "empty.txt", "");
    Ok("FileUploadProject",
       {std::string("17"), ktr, WithBackslashes((dir_ / "files" / "Plan.pdf").string())});
    Ok("FileUploadWorkingOrder",
       {std::string("17"), ktr, std::string("5001"), (dir_ / "files" / "empty.txt").string()});
    const auto uploads = erp_->Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    // A project file is keyed by the ktr alone. A file of a working order uses the ktr and the
    // order number joined by a hyphen, with its own relType.
    EXPECT_EQ(uploads[0].relKey, ktr);
    EXPECT_EQ(uploads[0].relType, "ktr");
    EXPECT_EQ(uploads[0].fileName, "Plan.pdf");
    EXPECT_EQ(uploads[0].uploader, 17);
    // The length 6 is needed because the text holds a zero byte; without it the string would end
    // after "%PDF". The bytes 00 and FF show that the upload keeps binary data intact.
    EXPECT_EQ(uploads[0].data, std::string("%PDF\0\xff", 6));
    EXPECT_TRUE(uploads[0].creationTime.ends_with("Z"));
    EXPECT_EQ(uploads[1].relKey, ktr + "-5001");
    EXPECT_EQ(uploads[1].relType, "ktr-aanr");
    EXPECT_EQ(uploads[1].data, "");
    EXPECT_THAT(ReadBytes(dir_ / "log" / "FileUploadRequest.json"),
                HasSubstr("\"base64_file_data\": \"\""));
    // Remembers the request count, so the refusals below can be shown to happen before anything
    // goes to the service.
    const int before = erp_->Count();
    EXPECT_EQ(Error("FileUploadProject", {std::string("17"), ktr, std::string("/no/file.pdf")}),
              Wrapped("File \\\"/no/file.pdf\\\" not found!"));
    EXPECT_EQ(Error("FileUploadProject",
                    {std::string("Meier"), ktr, (dir_ / "files" / "Plan.pdf").string()}),
              "'Meier' is not a valid integer value");
    EXPECT_EQ(erp_->Count(), before);

    // Deleting needs both values; nothing is sent without them.
    EXPECT_EQ(Error("DeleteProject", {ktr, std::string("")}), Wrapped("year is missing"));
    EXPECT_EQ(erp_->Count(), before);
    Ok("DeleteProject", {ktr, std::string("2022")});
    EXPECT_EQ(erp_->Deleted(), std::vector<std::string>{ktr + "/2022"});

    // Logs of the round: bodies and answers, never the token.
    EXPECT_THAT(ReadBytes(dir_ / "log" / "ProjectCreateBody.json"), HasSubstr("\"knr\": 4711"));
    EXPECT_THAT(ReadBytes(dir_ / "log" / "CustomersResult.json"), HasSubstr("Bau & Söhne"));
    // Goes through the folder instead of a list of names, so a log added later is checked for the
    // token too.
    for (const auto& entry : fs::directory_iterator(dir_ / "log")) {
        EXPECT_THAT(ReadBytes(entry.path()), Not(HasSubstr("erp-token"))) << entry.path();
    }
    unsetenv("CORVANE_TRACE_FILE");
    EXPECT_THAT(ReadBytes(trace_), Not(HasSubstr("Gerüst \"Nord\"")));
}

// The three jobs stand for the three cases of an image: a relative name inside the folder, a name
// without a file, and an absolute path.
TEST_F(BridgeNet, JobFolderBecomesProjectWithOrdersAndImages) {
    Login();
    const fs::path folder = dir_ / "jobs";
    // The absolute path is inserted with dump(), which adds the quotes and escapes what JSON
    // requires.
    Write(folder / "jobs.json", R"({
        "1": {"jobname": "Nord", "date_start": 2459786, "date_end": 2459790,
              "descrip": "Nordseite", "image": "bild.png", "cells": [[1, 0, 0]]},
        "2": {"jobname": "Süd", "date_start": 2459791, "date_end": 2459795,
              "descrip": "Südseite", "image": "fehlt.png", "cells": []},
        "3": {"jobname": "Ost", "date_start": 2459796, "date_end": 2459799,
              "descrip": "Ostseite", "image": )" +
                                    json((dir_ / "photos" / "ost.png").string()).dump() +
                                    R"(, "cells": []}})");
    Write(folder / "bild.png", "PNG");
    // An absolute image name may lie outside the job folder.
    Write(dir_ / "photos" / "ost.png", "OST");
    // The call gets only the folder; the name jobs.json comes from WorkingOrderFileName in the ini
    // file.
    const std::string answer =
        Ok("PutWorkingorderList", {std::string("P-200"), WithBackslashes(folder.string())});
    const std::string ktr = json::parse(answer)["ktr"];
    const auto projects = erp_->Projects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(json::parse(projects[0].body)["externalProjectNo"], "P-200");
    // Three jobs with two orders each give six orders, in the order of the jobs.
    ASSERT_EQ(projects[0].workingOrders.size(), 6u);
    const json first = json::parse(projects[0].workingOrders[0]);
    EXPECT_EQ(first["description"], "Nord");
    EXPECT_EQ(first["detailDescription"], "Nordseite");
    // The job file names no project manager, so the personal number received at the login is used.
    EXPECT_EQ(first["projectManager"], ErpService::kPersonalNo);
    EXPECT_EQ(first["status"], 2);
    // The image of job 1 for both of its orders; job 2's image is missing;
    // job 3's absolute image is sent from where it lies.
    const auto uploads = erp_->Uploads();
    // Two uploads for job 1, none for job 2 and two for job 3 make four. A missing image file
    // skips the upload without failing the call.
    ASSERT_EQ(uploads.size(), 4u);
    EXPECT_EQ(uploads[0].relKey, ktr + "-5001");
    EXPECT_EQ(uploads[1].relKey, ktr + "-5002");
    EXPECT_EQ(uploads[0].data, "PNG");
    EXPECT_EQ(uploads[2].data, "OST");
    EXPECT_EQ(uploads[3].data, "OST");

    // A relative image name that climbs out of the job folder is refused
    // before anything is sent (an absolute name may lie anywhere).
    Write(dir_ / "secret.png", "x");
    // The second name starts inside the folder and leaves it only when resolved: from jobs,
    // "a/../../secret.png" ends at secret.png beside it. Looking only for a leading ".." would
    // miss it. The target file exists, so the refusal can't come from a missing file.
    for (const std::string& image :
         {std::string("../secret.png"), std::string("a/../../secret.png")}) {
        Write(folder / "jobs.json",
              "{\"1\": {\"jobname\": \"x\", \"descrip\": \"y\", "
              "\"date_start\": 2459786, \"date_end\": 2459790, "
              "\"image\": " +
                  json(image).dump() + "}}");
        const int before = erp_->Count();
        EXPECT_THAT(Error("PutWorkingorderList", {std::string("P-201"), folder.string()}),
                    HasSubstr("lies outside the job folder"));
        EXPECT_EQ(erp_->Count(), before);
    }
    // So is a job without the texts its working orders need.
    Write(folder / "jobs.json",
          "{\"1\": {\"jobname\": \"x\", \"date_start\": 2459786, "
          "\"date_end\": 2459790}}");
    // The job has no "descrip", and the message names the working order's field rather than the
    // key in the job file.
    EXPECT_EQ(Error("PutWorkingorderList", {std::string("P-203"), folder.string()}),
              Wrapped("DetailDescription is missing"));
    // The refused folders have left no half-made project behind: the jobs are checked before the
    // project is created.
    EXPECT_EQ(erp_->Projects().size(), 1u);
    EXPECT_EQ(Error("PutWorkingorderList", {std::string("P-202"), (dir_ / "none").string()}),
              Wrapped("File \\\"" + (dir_ / "none" / "jobs.json").string() + "\\\" not found!"));
}

// Compressed answers are inflated whichever form of deflate the service
// chose; a body that does not match its encoding is an error, never text.
TEST_F(BridgeNet, CompressedAnswersAreInflated) {
    Connect();
    // Set before the login, so the token answer has to be inflated as well; this is why the test
    // calls Connect and not Login.
    erp_->SetAnswerEncoding(ErpService::AnswerEncoding::Gzip);
    EXPECT_EQ(Ok("Authentication", LoginArgs()), "OK");
    // In HTTP, "deflate" means data in a zlib wrapper, but some servers send the bare stream, so
    // both forms are tried.
    const std::pair<ErpService::AnswerEncoding, const char*> readable[] = {
        {ErpService::AnswerEncoding::Gzip, "gzip"},
        {ErpService::AnswerEncoding::Deflate, "zlib"},
        {ErpService::AnswerEncoding::RawDeflate, "raw deflate"}};
    for (const auto& [encoding, name] : readable) {
        erp_->SetAnswerEncoding(encoding);
        EXPECT_THAT(Ok("GetCustomers"), HasSubstr("\"name\": \"Gerüst \\\"Nord\\\" KG\"")) << name;
        EXPECT_EQ(json::parse(Ok("GetCustomer", {std::string("2")}))["city"], "Kiel") << name;
    }
    // Confirms that the answers really were encoded; the checks above would pass with plain
    // answers too.
    EXPECT_EQ(erp_->EncodedAnswers(), 7);  // the login and two answers each

    erp_->SetAnswerEncoding(ErpService::AnswerEncoding::BrokenGzip);
    EXPECT_EQ(Error("GetCustomers"), "the answer's gzip data cannot be read");
    erp_->SetAnswerEncoding(ErpService::AnswerEncoding::Unknown);
    EXPECT_EQ(Error("GetCustomers"), "the answer is encoded as \"compress\"");
}

TEST_F(BridgeNet, EveryFailureReadsClearlyThroughGetError) {
    Login();
    // FailNext affects the next request only, so each fault is set right before the call that
    // should meet it, and the login stays usable in between.
    erp_->FailNext(Fault::ServerError);
    EXPECT_EQ(Error("GetProjects"), "Internal Server Error");
    erp_->FailNext(Fault::MalformedJson);
    EXPECT_EQ(Error("GetCustomers"), "the customer list is not valid JSON");
    erp_->FailNext(Fault::HtmlPage);
    EXPECT_EQ(Error("GetCustomer", {std::string("1")}), "the address is not valid JSON");

    // Shortens the wait to 300 ms so that the slow answer counts as a timeout quickly. The value
    // is removed again below, so later calls aren't cut short by it.
    platform::Registry::WriteDword("Software\\Fernwald\\corvane\\Settings", "ServiceTimeoutMs",
                                   300);
    erp_->FailNext(Fault::Slow);
    EXPECT_THAT(Error("GetProjects"), HasSubstr("/api/v1/projects"));
    platform::Registry::DeleteValue("Software\\Fernwald\\corvane\\Settings", "ServiceTimeoutMs");

    erp_->ExpireTokens();
    EXPECT_EQ(Error("GetProjects"), "{\"message\":\"The access token expired\"}");

    // Another certificate than the test CA's.
    testservers::LocalServer rogue(pki_.rogue);
    ErpService rogueErp(rogue);
    rogue.Start();
    Connect(rogue.Url("/api"));
    // With this login a token is held again, so what stops the next call is the certificate and
    // not a missing login.
    EXPECT_EQ(Ok("Authentication", LoginArgs()), "OK");  // the login is still the good server
    EXPECT_THAT(Error("GetProjects"), HasSubstr("certificate"));
    // The handshake fails before a request is sent, so the other server never sees the
    // Authorization header.
    EXPECT_EQ(rogueErp.Count(), 0);
    // The token never travels in the clear to another computer.
    Connect("http://erp.example.test/api");
    EXPECT_THAT(Error("GetProjects"), HasSubstr("must be an https URL"));
}

// ---------------------------------------------------------------- cloud

TEST_F(BridgeNet, CloudExports) {
    // The cloud gets a server of its own with a certificate from the same CA. No Connect is
    // needed, since TalvikAuthentication receives the address as an argument.
    testservers::LocalServer cloudServer(pki_.server);
    testservers::CloudService cloud(cloudServer);
    cloudServer.Start();
    const std::string user = "planer@acme.test";
    const std::string password = "Gerüst \"7\"";
    // The client id is also the tenant id.
    EXPECT_EQ(Ok("TalvikAuthentication",
                 {std::string("unused"), cloudServer.Url(), user, password, std::string("7")}),
              "OK");
    EXPECT_EQ(cloud.RequestsTo("/api/TokenAuth/Authenticate").at(0).Header("clientid"), "7");
    // The tenant lookup isn't called, because the client id is sent directly as the header checked
    // above.
    EXPECT_TRUE(cloud.RequestsTo("/api/services/app/Account/GetTenantFromCustomerId").empty());

    const json created =
        json::parse(Ok("TalvikProjectCreate", {std::string("Haus"), std::string("P-1")}));
    EXPECT_EQ(created["result"]["id"], "4711");
    // The export has no parameter for a short description, but the member is still sent, as an
    // empty text.
    EXPECT_EQ(json::parse(cloud.Projects().at("P-1").body)["shortDescription"], "");
    const json all = json::parse(Ok("TalvikProjectGetAll", {std::string(""), 0}));
    EXPECT_EQ(all["totalCount"], 1);

    // A script named xdg-open is put first in PATH, so the link is written to a file instead of
    // opening a browser. It uses printf without a newline, so the file holds exactly the URL.
    const fs::path bin = dir_ / "bin";
    Write(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENED_URL\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The value is copied because the pointer from getenv may become invalid with the setenv
    // below.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    setenv("OPENED_URL", (dir_ / "opened.txt").c_str(), 1);
    EXPECT_EQ(Ok("TalvikProjectCall", {std::string("4711")}), "OK");
    setenv("PATH", path.c_str(), 1);
    // The script may finish after the call has returned, so this waits up to 500 times 2 ms, about
    // one second. The shell creates the file empty before printf fills it, so the loop tests for
    // content, not for existence.
    for (int i = 0; i < 500 && ReadBytes(dir_ / "opened.txt").empty(); ++i) ::usleep(2000);
    EXPECT_EQ(ReadBytes(dir_ / "opened.txt"),
              cloudServer.Url("/app/workflow/project/4711/view360"));

    // Refusals of the cloud are "mist".
    cloud.ExpireTokens();
    EXPECT_EQ(Error("TalvikProjectGetAll", {std::string(""), 0}), "mist");
    EXPECT_EQ(Error("TalvikAuthentication", {std::string(""), cloudServer.Url(), user,
                                             std::string("wrong"), std::string("7")}),
              "mist");
    EXPECT_EQ(Error("TalvikAuthentication",
                    {std::string(""), cloudServer.Url(), user, password, std::string("12")}),
              "mist");
    // A client id that isn't a number gets the text of the integer check instead of "mist", which
    // stands for a refusal by the cloud.
    EXPECT_EQ(Error("TalvikAuthentication",
                    {std::string(""), cloudServer.Url(), user, password, std::string("x")}),
              "'x' is not a valid integer value");
    unsetenv("CORVANE_TRACE_FILE");
    EXPECT_THAT(ReadBytes(trace_), Not(HasSubstr(password)));
}

}  // namespace
