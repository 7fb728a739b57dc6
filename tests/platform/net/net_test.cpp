// The HTTP client against local servers on loopback, over TLS with a test CA
// made for the run: answers, limits, downloads and every way a request can
// fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/http_client.h"
#include "tests/servers/local_server.h"
#include "tests/servers/test_pki.h"

namespace {

namespace fs = std::filesystem;
using platform::HttpClient;
using platform::HttpOptions;
using platform::HttpRequest;
using platform::NetError;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

using Kind = NetError::Kind;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string rather than an error, so a comparison with expected content still fails.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lists one level only. A directory iterator promises no order, so the names are sorted to let
// callers compare them with a fixed list.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The kind of the NetError that call throws (fails the test when none).
template <class Call>
NetError Caught(Call&& call) {
    // Other exception types pass through to the test framework. When the call returns normally,
    // the failure is recorded without stopping the test, and the placeholder error lets the
    // caller's own check go on.
    try {
        call();
    } catch (const NetError& e) {
        return e;
    }
    ADD_FAILURE() << "no NetError";
    return NetError(Kind::Other, "none");
}

TEST(Url, PercentEncodingAndTraceForms) {
    // Letters, digits and - . _ ~ stay as they are. Everything else is encoded byte by byte as two
    // uppercase hex digits, so a two-byte UTF-8 letter gives two escapes and a lone 0xFF, which is
    // no valid UTF-8, still gives %FF.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A B.zip", "A%20B.zip"},
        {"Salt & Pepper", "Salt%20%26%20Pepper"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"x/y?z=1#f+%", "x%2Fy%3Fz%3D1%23f%2B%25"},
        {"\xC3\xA4\xE2\x82\xAC", "%C3%A4%E2%82%AC"},
        {std::string("\x01\x7F\xFF", 3), "%01%7F%FF"},
        {"..", ".."},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(platform::PercentEncode(text), encoded) << text;
    }
    // Names and values are both encoded, so the & inside "k&1" becomes %26 and cannot start a new
    // pair. An empty value keeps its equals sign.
    EXPECT_EQ(platform::BuildQuery({{"key", "k&1"}, {"q", "a b"}, {"s p", ""}}),
              "key=k%261&q=a%20b&s%20p=");
    // User, password, query and fragment must not reach a trace. Host, port and path stay, and a
    // dropped query leaves "..." behind, while a dropped fragment leaves no mark.
    EXPECT_EQ(platform::UrlForTrace("https://user:pw@host:8443/a/b?key=secret#frag"),
              "https://host:8443/a/b?...");
    EXPECT_EQ(platform::UrlForTrace("http://host"), "http://host");
    EXPECT_EQ(platform::UrlForTrace("https://host/p#x"), "https://host/p");
}

// Gives each test a folder of its own, options that trust the test CA, and a record of the trace
// lines its clients produce. The trace callback holds a pointer to the fixture, so a client must
// not send after the fixture is gone; the tests keep their clients as locals.
class NetTest : public ::testing::Test {
protected:
    // Runs once for a suite, not for each test, so its tests share the same certificates.
    // DownloadTest inherits it, and so the set is made again for that suite.
    static void SetUpTestSuite() { pki_ = testservers::MakeTestPki(fs::current_path() / "pki"); }

    // The folder is named after the test alone, without the suite, so two tests of the same name
    // would share it. An existing folder is accepted.
    void SetUp() override {
        dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir_);
    }

    // Returns a new object on each call, which a test may change before it builds a client. The
    // trace line arrives as a view and is copied into a string, because the view need not stay
    // valid after the callback.
    HttpOptions Options() {
        HttpOptions options;
        options.caFile = pki_.caFile;
        options.trace = [this](std::string_view line) { trace_.emplace_back(line); };
        return options;
    }

    // Each line ends in a newline, so a searched text cannot match across the border of two lines.
    std::string Trace() const {
        std::string all;
        for (const std::string& line : trace_) all += line + "\n";
        return all;
    }

    // Static because the suite setup fills it before a fixture object exists.
    static testservers::TestPki pki_;
    fs::path dir_;
    std::vector<std::string> trace_;
};

testservers::TestPki NetTest::pki_;

// One client sends every form of request to one server, so the trace check at the end covers them
// together. The handlers echo what arrived, which lets the client's answer prove what was really
// sent.
TEST_F(NetTest, AnswersOverVerifiedTlsWithHeadersTokensAndBodies) {
    testservers::LocalServer server(pki_.server);
    server.Routes().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Echo", req.get_header_value("X-Custom"));
        res.set_content("hi " + req.get_param_value("q"), "text/plain");
    });
    server.Routes().Post("/json", [](const httplib::Request& req, httplib::Response& res) {
        // The status tells whether the bearer token arrived intact: 201 for the exact header, 401
        // for anything else.
        res.status = req.get_header_value("Authorization") == "Bearer tok-123" ? 201 : 401;
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.Routes().Put("/basic", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Authorization") + "|" + req.body, "text/plain");
    });
    server.Routes().Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
        const auto file = req.get_file_value("file");
        const auto note = req.get_file_value("note");
        res.set_content(
            file.filename + "|" + file.content_type + "|" + file.content + "|" + note.content,
            "text/plain");
    });
    server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("{\"error\":\"no such thing\"}", "application/json");
    });
    server.Start();
    HttpClient client(Options());

    // The value has to be encoded before it joins the URL. Left as it is, "a&b c" would end at the
    // ampersand and the server would see q as just "a".
    const auto hello =
        client.Send(HttpRequest::Get(server.Url("/hello?q=" + platform::EncodeQueryValue("a&b c")))
                        .Header("X-Custom", "v1"));
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(hello.body, "hi a&b c");
    // The server sets X-Echo and the lookup asks for x-echo: header names are found whatever their
    // case.
    EXPECT_EQ(hello.Header("x-echo"), "v1");
    EXPECT_EQ(hello.Header("content-type"), "text/plain");

    HttpRequest json = HttpRequest::Json("POST", server.Url("/json"), "{\"a\":1}");
    json.bearerToken = "tok-123";
    const auto posted = client.Send(json);
    EXPECT_EQ(posted.status, 201);
    // The text before the bar is the content type that the Json helper set by itself; the body
    // follows unchanged.
    EXPECT_EQ(posted.body, "application/json; charset=utf-8|{\"a\":1}");

    HttpRequest basic;
    basic.method = "PUT";
    basic.url = server.Url("/basic");
    basic.basicUser = "planner";
    basic.basicPassword = "pw-secret";
    basic.body = "x";
    // Basic authentication joins user and password with a colon and encodes the result in Base64,
    // here "planner:pw-secret".
    EXPECT_EQ(client.Send(basic).body, "Basic cGxhbm5lcjpwdy1zZWNyZXQ=|x");

    const fs::path file = dir_ / "report.pdf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the upload reads the file.
    std::ofstream(file, std::ios::binary) << "PDF-DATA";
    HttpRequest upload;
    upload.method = "POST";
    upload.url = server.Url("/upload");
    // A part carries either a file path or a plain value. The name sent is the one given here,
    // Bericht.pdf, not report.pdf as on disk.
    upload.multipart.push_back({"file", "", file, "Bericht.pdf", "application/pdf"});
    upload.multipart.push_back({"note", "a note", {}, "", ""});
    EXPECT_EQ(client.Send(upload).body, "Bericht.pdf|application/pdf|PDF-DATA|a note");

    // Any status comes back from Send; SendOk turns a refusal into an error.
    const auto missing = client.Send(HttpRequest::Get(server.Url("/missing")));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "{\"error\":\"no such thing\"}");
    // The query holds a marker, k9, to show that the error text does not repeat the query of the
    // refused URL.
    const NetError refused =
        Caught([&] { client.SendOk(HttpRequest::Get(server.Url("/missing?key=k9"))); });
    EXPECT_EQ(refused.GetKind(), Kind::Http);
    EXPECT_EQ(refused.Status(), 404);
    EXPECT_THAT(refused.what(), Not(HasSubstr("k9")));

    // Traces name method and URL without query; no token, password or body.
    EXPECT_THAT(Trace(), HasSubstr("GET " + server.Url("/hello?...")));
    EXPECT_THAT(Trace(), HasSubstr("=> 201"));
    // The password is looked for as given and as the start of its Base64 form, since a traced
    // Authorization header would reveal it just as well. The other entries stand for the token,
    // two queries and the JSON body.
    for (const char* secret : {"tok-123", "pw-secret", "cGxhbm5l", "a&b", "k9", "{\"a\""}) {
        EXPECT_THAT(Trace(), Not(HasSubstr(secret))) << secret;
    }
}

// Every case gets a new server with its own certificate. The client has to give up during the
// handshake, so the error is of kind Tls and the GET is not sent.
TEST_F(NetTest, CertificatesThatDoNotProveTheServerAreRefused) {
    struct Case {
        const char* what;
        testservers::PemPair certificate;
        fs::path caFile;
    };
    // The first two cases pair the right CA with a wrong certificate. The third has a good
    // certificate but a CA file that does not exist, which must be an error and not a reason to
    // try without it.
    const Case cases[] = {
        {"signed by another CA", pki_.rogue, pki_.caFile},
        {"issued for another host", pki_.wrongHost, pki_.caFile},
        {"CA file missing", pki_.server, dir_ / "none.pem"},
    };
    for (const Case& c : cases) {
        testservers::LocalServer server(c.certificate);
        server.Routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("data", "text/plain");
        });
        server.Start();
        HttpOptions options = Options();
        options.caFile = c.caFile;
        HttpClient client(options);
        const NetError e = Caught([&] { client.Send(HttpRequest::Get(server.Url("/x"))); });
        EXPECT_EQ(e.GetKind(), Kind::Tls) << c.what << ": " << e.what();
        // The error alone could also come after the request was sent; the zero count shows that
        // the server handled nothing.
        EXPECT_EQ(server.Requests(), 0) << c.what;
    }
    // Without the test CA the system store does not know the server either.
    testservers::LocalServer server(pki_.server);
    server.Start();
    HttpOptions options = Options();
    options.caFile.clear();
    // Removed so that a value inherited from the environment cannot influence which CA is used.
    unsetenv("CORVANE_CA_FILE");
    HttpClient client(options);
    // No route is registered for "/". If the handshake succeeded, an ordinary 404 answer would
    // come back and Caught would report the missing error.
    EXPECT_EQ(Caught([&] { client.Send(HttpRequest::Get(server.Url("/"))); }).GetKind(), Kind::Tls);
}

TEST_F(NetTest, RequestsThatCannotBeMadeAreRefusedBeforeSending) {
    HttpClient client(Options());
    // Covers schemes other than HTTP, a missing scheme, an empty text and a line break that would
    // smuggle a further header line into the request. Each must fail as a URL error, not as a
    // failed connection.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/x", "",
                            "https://127.0.0.1/a\r\nX-Injected: 1"}) {
        EXPECT_EQ(Caught([&] { client.Send(HttpRequest::Get(url)); }).GetKind(), Kind::Url) << url;
    }
    // A line break in a header value is refused with the same kind as a bad URL; there is no
    // separate kind for it here.
    EXPECT_EQ(Caught([&] {
                  client.Send(HttpRequest::Get("https://127.0.0.1:1/").Header("X", "a\r\nB: c"));
              }).GetKind(),
              Kind::Url);
    // A port nobody listens on.
    testservers::LocalServer gone(pki_.server);
    // Starting the server gives the URL a real port, and stopping it frees that port again. The
    // URL is therefore read between the two calls.
    gone.Start();
    const std::string url = gone.Url("/x");
    gone.Stop();
    EXPECT_EQ(Caught([&] { client.Send(HttpRequest::Get(url)); }).GetKind(), Kind::Connect);
}

// Checks the size limit from both sides, one byte below the body and exactly at its size, and then
// the time limit with an answer that is held back.
TEST_F(NetTest, AnswersAreBoundedInSizeAndTime) {
    testservers::LocalServer server(pki_.server);
    const std::string big(10000, 'x');
    server.Routes().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    server.Routes().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        // The provider is called repeatedly with the offset reached so far and sends 1000 bytes
        // each time. After ten calls the offset is 10000 and done() ends the body. No length is
        // announced, so the client can notice the excess only by counting.
        res.set_chunked_content_provider("application/octet-stream",
                                         [&](size_t offset, httplib::DataSink& sink) {
                                             if (offset >= big.size()) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return sink.write(big.data() + offset, 1000);
                                         });
    });
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    server.Routes().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex);
        // The wait tests the flag, so a spurious wakeup does not let the answer out early, and a
        // release that came before the wait is not missed.
        released.wait(lock, [&] { return release; });
        res.set_content("late", "text/plain");
    });
    server.Start();
    HttpOptions options = Options();
    // One byte less than the 10000-byte body. /big can be refused by its announced length,
    // /chunked only once too much has arrived.
    options.maxResponseBytes = 9999;
    HttpClient client(options);
    for (const char* path : {"/big", "/chunked"}) {
        const NetError e = Caught([&] { client.Send(HttpRequest::Get(server.Url(path))); });
        EXPECT_EQ(e.GetKind(), Kind::TooLarge) << path;
        EXPECT_THAT(e.what(), HasSubstr("9999 bytes")) << path;
    }
    // The limit is inclusive: a body of exactly 10000 bytes passes and arrives whole.
    options.maxResponseBytes = 10000;
    HttpClient exact(options);
    EXPECT_EQ(exact.Send(HttpRequest::Get(server.Url("/chunked"))).body, big);
    // The slow answer waits for the test, so the time limit runs out however
    // loaded the machine is; the exact answer above has no such limit, as a
    // TLS handshake on a busy machine may take longer than it.
    options.totalTimeout = std::chrono::milliseconds(300);
    HttpClient hasty(options);
    EXPECT_EQ(Caught([&] { hasty.Send(HttpRequest::Get(server.Url("/slow"))); }).GetKind(),
              Kind::Timeout);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Without this the handler would wait forever, since nothing else sets the flag. It is
        // changed under the mutex so that the handler cannot miss it between its test and its
        // wait.
        release = true;
    }
    released.notify_all();
}

TEST_F(NetTest, RedirectsAreFollowedOnlyWhenAskedAndNeverDownToHttp) {
    // Built without a certificate, so it speaks plain HTTP and serves as the forbidden end of a
    // redirect.
    testservers::LocalServer plain;
    plain.Routes().Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("plain", "text/plain");
    });
    plain.Start();
    testservers::LocalServer server(pki_.server);
    server.Routes().Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/target");
    });
    server.Routes().Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    server.Routes().Get("/down", [&](const httplib::Request&, httplib::Response& res) {
        // An absolute URL, unlike the relative one of /moved, and so it leads from HTTPS to the
        // plain server.
        res.set_redirect(plain.Url("/target"));
    });
    server.Start();
    HttpClient stay(Options());
    // With default options the redirect itself is the answer; the client does not ask for /target.
    EXPECT_EQ(stay.Send(HttpRequest::Get(server.Url("/moved"))).status, 302);
    HttpOptions options = Options();
    options.followRedirects = true;
    HttpClient follow(options);
    EXPECT_EQ(follow.Send(HttpRequest::Get(server.Url("/moved"))).body, "secure");
    // Caught already demands an error. Its exact kind is left open, but it must not look like an
    // HTTP refusal by status.
    EXPECT_NE(Caught([&] { follow.Send(HttpRequest::Get(server.Url("/down"))); }).GetKind(),
              Kind::Http);
    // Shows that the redirect was stopped before a request went out unencrypted.
    EXPECT_EQ(plain.Requests(), 0);
}

// Adds a running TLS server whose routes deliver one 5000-byte body in different ways: with a
// known length, in chunks, or broken off halfway.
class DownloadTest : public NetTest {
protected:
    void SetUp() override {
        // Must come first, because it sets dir_, from which the target path is built.
        NetTest::SetUp();
        target_ = dir_ / "pkg.zip";
        body_.assign(5000, '\0');
        // Multiplying by 7 and cutting to one byte runs through all 256 values before it repeats,
        // zero and line breaks included, so text handling would show. The pattern's period does
        // not divide the 1000-byte chunks, so swapped chunks would show too.
        for (size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>(i * 7);
        server_ = std::make_unique<testservers::LocalServer>(pki_.server);
        auto& routes = server_->Routes();
        routes.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body_, "application/zip");
        });
        routes.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= body_.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return sink.write(body_.data() + offset, 1000);
                                             });
        });
        // Announces the whole body, sends half of it and hangs up.
        routes.Get("/dropped", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "application/zip",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // 5000 bytes are announced. The first call sends 2500,
                                         // and the second, at offset 2500, returns false, which
                                         // makes the server end the connection early.
                                         if (offset >= body_.size() / 2) return false;
                                         return sink.write(body_.data() + offset, body_.size() / 2);
                                     });
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_->Start();
    }

    fs::path target_;
    std::string body_;
    // Declared last and so destroyed first, while body_, which its handlers read, still exists.
    std::unique_ptr<testservers::LocalServer> server_;
};

TEST_F(DownloadTest, BodiesAreStreamedToTheTargetWithProgressAndNoExecuteBits) {
    HttpClient client(Options());
    for (const char* path : {"/file", "/chunked"}) {
        // Lets the second round start without the file of the first. Removing a file that is not
        // there is no error.
        fs::remove(target_);
        std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> seen;
        const auto bytes =
            client.Download(HttpRequest::Get(server_->Url(path)), target_, 5000,
                            [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                                // Reports made before any body byte arrived are left out, so the
                                // checks below concern real progress.
                                if (received > 0) seen.emplace_back(received, total);
                                return true;
                            });
        EXPECT_EQ(bytes, 5000u) << path;
        EXPECT_EQ(ReadAll(target_), body_) << path;
        // Has to stop the test when it fails, because back() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty()) << path;
        EXPECT_EQ(seen.back().first, 5000u) << path;
        // Only an answer of known length tells its total.
        EXPECT_EQ(seen.back().second,
                  std::string(path) == "/file" ? std::optional<std::uint64_t>(5000) : std::nullopt)
            << path;
        struct stat st {};
        ASSERT_EQ(::stat(target_.c_str(), &st), 0);
        // The mask 0111 picks the execute bits of owner, group and others.
        EXPECT_EQ(st.st_mode & 0111, 0u) << path;
        // The target is the sole entry, so a temporary file used on the way must be gone by now.
        EXPECT_THAT(FolderEntries(dir_), ElementsAre("pkg.zip")) << path;
    }
}

TEST_F(DownloadTest, FailedDownloadsLeaveNothingBehindAndKeepTheOldFile) {
    std::ofstream(target_) << "old";
    struct Case {
        const char* what;
        std::string path;
        std::uint64_t limit;
        fs::path caFile;
        Kind kind;
    };
    // A limit of 4999 is one byte below the body. With /file the announced length gives the excess
    // away, with /chunked it shows only after data has arrived. The last case trusts the rogue
    // certificate instead of the test CA.
    const std::vector<Case> cases = {
        {"refused", "/missing", 5000, pki_.caFile, Kind::Http},
        {"announced too large", "/file", 4999, pki_.caFile, Kind::TooLarge},
        {"chunked too large", "/chunked", 4999, pki_.caFile, Kind::TooLarge},
        {"connection dropped", "/dropped", 5000, pki_.caFile, Kind::Broken},
        {"certificate not trusted", "/file", 5000, pki_.rogue.certificate, Kind::Tls},
    };
    for (const Case& c : cases) {
        HttpOptions options = Options();
        options.caFile = c.caFile;
        HttpClient client(options);
        const NetError e = Caught(
            [&] { client.Download(HttpRequest::Get(server_->Url(c.path)), target_, c.limit); });
        EXPECT_EQ(e.GetKind(), c.kind) << c.what << ": " << e.what();
        // The old file must survive every failure, so a download may replace it only after it has
        // succeeded.
        EXPECT_EQ(ReadAll(target_), "old") << c.what;
        EXPECT_THAT(FolderEntries(dir_), ElementsAre("pkg.zip")) << c.what;
    }
    // The caller may stop a transfer; nothing stays either.
    HttpClient client(Options());
    const NetError stopped = Caught([&] {
        // Returning false stops the transfer. That happens at the first report of 2000 bytes or
        // more, well before the 5000 bytes are complete.
        client.Download(HttpRequest::Get(server_->Url("/chunked")), target_, 5000,
                        [](std::uint64_t received, auto) { return received < 2000; });
    });
    EXPECT_EQ(stopped.GetKind(), Kind::Aborted);
    EXPECT_EQ(ReadAll(target_), "old");
    EXPECT_THAT(FolderEntries(dir_), ElementsAre("pkg.zip"));
    // A folder that does not exist cannot take the file.
    EXPECT_EQ(Caught([&] {
                  // The download does not create the missing folder "no"; it fails with an Io
                  // error instead.
                  client.Download(HttpRequest::Get(server_->Url("/file")), dir_ / "no/x.zip", 5000);
              }).GetKind(),
              Kind::Io);
}

}  // namespace
