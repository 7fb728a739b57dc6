// Downloads and translation of libfw_utility.so against local HTTPS servers
// (a test CA made for the run): archives that unpack, archives and answers
// that must be refused, and the translation service's v2 form.  The progress
// window of a download is watched through a backend that records what it
// would show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/debug_output.h"
#include "platform/registry/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/headless_backend.h"
#include "tests/servers/local_server.h"
#include "tests/servers/test_pki.h"
#include "tests/servers/translation_service.h"
#include "tools/testhost/host_library.h"
#include "utility/file_download.h"
#include "utility/settings.h"

namespace {

namespace fs = std::filesystem;
using testhost::CallResult;
using testhost::HostLibrary;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Reads in binary mode so that archives compare byte for byte. A file that cannot be opened gives
// an empty string rather than an error, so a comparison with expected content also proves that the
// file exists.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lists files and folders at every depth by their path relative to the folder. A missing folder
// gives an empty list, so a check for IsEmpty holds both for a temp folder that was emptied and
// for one that was removed. Directory iteration has no fixed order, hence the sort, which lets
// callers compare with ElementsAre.
std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A zip archive in memory with these (name, data) entries.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_open_from_source takes over the source, and zip_close would release it. The extra
    // reference keeps the buffer alive so that the finished archive can be read back from it;
    // zip_source_free below gives that reference up.
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries) {
        // The last argument 0 leaves the data with the caller: libzip keeps a pointer and reads
        // the bytes in zip_close. The structured binding must therefore stay a reference into
        // entries, as a copy made per turn of the loop would be gone by then.
        zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
        zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written into the buffer here, so its size can be asked for after this call
    // and not before.
    zip_close(zip);
    zip_source_open(buffer);
    // The size is found by seeking to the end and asking for the position; the second seek goes
    // back so that the read starts at the first byte.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// Each test gets a fresh fixture with its own folder, server and library handle, while the
// certificates are shared through the static pki_. The server answers on its own threads, so what
// its handlers record is guarded by mutex_.
class UtilityNet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The download window is not what these tests look at: no display.
        ::unsetenv("DISPLAY");
        // Must run before a test makes its first call into the library, because the certificates
        // of the local servers are signed by this CA alone. The function is inherited, so it runs
        // again for the TranslationNet suite and replaces pki_.
        pki_ = testservers::MakeTestPki(fs::current_path() / "pki");
        setenv("CORVANE_CA_FILE", pki_.caFile.c_str(), 1);
    }

    void SetUp() override {
        // The folder is named after the running test, which keeps the files of different tests
        // apart.
        dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir_ / "target");
        // Stands for a file the user already had in the target folder. Tests expect it in the
        // listing after successful and after failed downloads.
        std::ofstream(dir_ / "target/keep.txt") << "kept";
        server_ = std::make_unique<testservers::LocalServer>(pki_.server);
        files_["A B.zip"] = Zip({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}});
        files_["sys1.zip"] = Zip({{"system.ini", "[System]"}});
        // The second entry climbs two levels: unpacked into target it would land beside dir_, in
        // the working directory. The harmless first entry shows whether anything was unpacked
        // before the bad name was noticed.
        files_["slip.zip"] = Zip({{"fine.txt", "f"}, {"../../escaped.txt", "x"}});
        // 1048577 bytes, one more than the 1048576 that a limit of 1 MB allows. The content is not
        // a zip archive, so the refusal has to come from the size check.
        files_["big.zip"] = std::string((1 << 20) + 1, 'z');
        server_->Routes().Get("/dl/(.*)",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  {
                                      const std::lock_guard<std::mutex> lock(mutex_);
                                      // The raw target is kept, still percent-encoded, so that
                                      // tests can check the encoding. The lookup below uses the
                                      // decoded path instead, which is why the key in files_ is "A
                                      // B.zip" and not "A%20B.zip".
                                      targets_.push_back(req.target);
                                  }
                                  const auto found = files_.find(req.matches[1].str());
                                  if (found == files_.end()) {
                                      res.status = 404;
                                      return;
                                  }
                                  res.set_content(found->second, "application/zip");
                              });
        // Announces a whole archive, sends half and hangs up.
        server_->Routes().Get(
            "/drop/(.*)", [this](const httplib::Request&, httplib::Response& res) {
                // The reference points into files_, not at a local variable. It has to, since the
                // content provider runs after this handler has returned.
                const std::string& body = files_["A B.zip"];
                res.set_content_provider(body.size(), "application/zip",
                                         [&body](size_t offset, size_t, httplib::DataSink& sink) {
                                             // The first call has offset 0 and sends half of the
                                             // body. The next call comes with the offset moved on,
                                             // and returning false makes the server close the
                                             // connection short of the announced length.
                                             if (offset > 0) return false;
                                             return sink.write(body.data(), body.size() / 2);
                                         });
            });
        server_->Start();
    }

    void TearDown() override {
        // The registry value would outlive the test that wrote it and limit the downloads of later
        // ones. The removal belongs here because TearDown also runs after a failed ASSERT, which
        // leaves the test body early.
        platform::Registry::DeleteValue(fwutil::kSettingsKey, "DownloadMaxMB");
    }

    // Loads the library on first use, not in SetUp, so a test can still set environment variables
    // and registry values beforehand. Later calls in the same test reuse the loaded library.
    const HostLibrary& Library() {
        if (!lib_)
            lib_ = std::make_unique<HostLibrary>(fs::path(CORVANE_BINARY_DIR) /
                                                 "lib/libfw_utility.so");
        return *lib_;
    }

    // Names and texts are each passed as one string separated by "~". The three texts are the
    // window caption, the label of the download phase and that of the unpacking phase. The files
    // pass through temp on their way to target.
    CallResult Download(const std::string& url, const std::string& names, int kind,
                        int showDialog = 0) {
        return Library().CallAndFetch(
            "DownloadFiles",
            {url, names, std::string("Daten~Laden~Entpacken"), (dir_ / "temp").string(),
             (dir_ / "target").string(), kind, showDialog});
    }

    // Returns a copy made under the lock, so the caller can examine it while server threads go on
    // recording. The list grows over the whole test and is not reset between downloads.
    std::vector<std::string> Targets() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }

    static testservers::TestPki pki_;
    fs::path dir_;
    std::unique_ptr<testservers::LocalServer> server_;
    std::map<std::string, std::string> files_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
    std::unique_ptr<HostLibrary> lib_;
};

testservers::TestPki UtilityNet::pki_;

TEST_F(UtilityNet, ArchivesAreDownloadedUnpackedAndCleanedUp) {
    // The dialog is asked for although there is no display; the download must succeed all the
    // same.
    const CallResult r = Download(server_->Url("/dl/"), "A B.zip~sys1.zip", 0, 1);
    ASSERT_EQ(r.text, "OK");
    EXPECT_THAT(Targets(), ElementsAre("/dl/A%20B.zip", "/dl/sys1.zip"));
    EXPECT_THAT(Tree(dir_ / "target"),
                ElementsAre("a.txt", "keep.txt", "sub", "sub/b.txt", "system.ini"));
    EXPECT_EQ(ReadBytes(dir_ / "target/sub/b.txt"), "beta");
    // The downloaded archives must be gone from temp once they are unpacked.
    EXPECT_THAT(Tree(dir_ / "temp"), IsEmpty());

    // Kind 1: each archive into a folder of its own name.
    ASSERT_EQ(Download(server_->Url("/dl/"), "sys1.zip", 1).text, "OK");
    EXPECT_EQ(ReadBytes(dir_ / "target/sys1/system.ini"), "[System]");

    // Kind 2: the base URL itself, stored under the first name, not unpacked.
    ASSERT_EQ(Download(server_->Url("/dl/sys1.zip"), "pkg.zip", 2).text, "OK");
    // The file must equal the archive as served, byte for byte, which shows that the name comes
    // from the argument and not from the URL.
    EXPECT_EQ(ReadBytes(dir_ / "target/pkg.zip"), files_["sys1.zip"]);
    EXPECT_FALSE(fs::exists(dir_ / "target/pkg"));
    // ... with its name encoded as in the other kinds.
    ASSERT_EQ(Download(server_->Url("/dl/A B.zip"), "A B.zip", 2).text, "OK");
    // The first request of this test had the same target, so it is the last entry that has to be
    // looked at.
    EXPECT_EQ(Targets().back(), "/dl/A%20B.zip");
    EXPECT_EQ(ReadBytes(dir_ / "target/A B.zip"), files_["A B.zip"]);
}

TEST_F(UtilityNet, FailedDownloadsLeaveNothingBehind) {
    platform::Registry::WriteDword(fwutil::kSettingsKey, "DownloadMaxMB", 1);
    // Serves the same valid archive under the same path as the regular server. The certificate is
    // the one difference, so a failure can have no other cause.
    testservers::LocalServer rogue(pki_.rogue);
    rogue.Routes().Get("/dl/sys1.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(files_["sys1.zip"], "application/zip");
    });
    rogue.Start();
    struct Case {
        const char* what;
        std::string url;
        std::string names;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"zip slip", server_->Url("/dl/"), "slip.zip", "leads out of its folder"},
        {"larger than allowed", server_->Url("/dl/"), "big.zip", "larger than 1048576 bytes"},
        {"certificate of another CA", rogue.Url("/dl/"), "sys1.zip", "certificate"},
        {"connection dropped", server_->Url("/drop/"), "A B.zip", "drop"},
        {"not on the server", server_->Url("/dl/"), "none.zip", "HTTP 404"},
        {"one of two fails", server_->Url("/dl/"), "sys1.zip~none.zip", "HTTP 404"},
    };
    // The cases share one target and one temp folder, so anything a case leaves behind also shows
    // up in those after it; c.what tells which one failed.
    for (const Case& c : cases) {
        const CallResult r = Download(c.url, c.names, 0);
        EXPECT_LT(r.code, 0) << c.what;
        EXPECT_THAT(r.text, HasSubstr(c.message)) << c.what;
        // In the last case sys1.zip arrives intact and only none.zip fails, yet system.ini must
        // not appear: nothing is unpacked unless all archives were fetched.
        EXPECT_THAT(Tree(dir_ / "target"), ElementsAre("keep.txt")) << c.what;
        EXPECT_THAT(Tree(dir_ / "temp"), IsEmpty()) << c.what;
        // Two places are checked because the outcome of "../../" depends on the starting folder:
        // from target/slip it leads to dir_, from target itself to the parent of dir_.
        EXPECT_FALSE(fs::exists(dir_ / "escaped.txt")) << c.what;
        EXPECT_FALSE(fs::exists(dir_.parent_path() / "escaped.txt")) << c.what;
    }
    // The client must break off during the TLS handshake, before any HTTP request with its path is
    // sent.
    EXPECT_EQ(rogue.Requests(), 0);
}

// A backend that records what a screen would show of the progress window.
class RecordingBackend : public platform::HeadlessBackend {
public:
    // One line per change, in the order of arrival: "label <text>", "window <caption>
    // <left>,<top>", and "steps" or "file" with position/maximum.
    std::vector<std::string> events;

    // Each peer keeps a reference to this backend and writes into its events, so the backend must
    // outlive the windows.
    std::unique_ptr<platform::WindowPeer> CreatePeer(platform::Window& window) override {
        return std::make_unique<Peer>(*this, window);
    }

private:
    struct Peer : platform::WindowPeer {
        Peer(RecordingBackend& backend, platform::Window& window)
            : backend(backend), window(window) {}
        // Controls and top-level windows are told apart by the cast. Controls other than static
        // texts are ignored here, and a window counts only while it is shown, so changes made
        // during its setup leave no event.
        void StateChanged() override {
            if (auto* control = dynamic_cast<platform::Control*>(&window)) {
                if (control->Kind() == platform::ControlKind::Static) {
                    backend.events.push_back("label " + control->GetWindowText());
                }
            } else if (window.IsShown()) {
                const platform::Rect r = window.GetWindowRect();
                backend.events.push_back("window " + window.GetWindowText() + " " +
                                         std::to_string(r.left) + "," + std::to_string(r.top));
            }
        }
        void Invalidate(bool) override {}
        // Progress bars are recorded when they are told to repaint at once, not when they are
        // merely invalidated. An event therefore stands for a position the user would really have
        // seen.
        void UpdateNow() override {
            if (auto* control = dynamic_cast<platform::Control*>(&window);
                control && control->Kind() == platform::ControlKind::Progress) {
                const char* bar = control->GetDlgCtrlID() == fwutil::TProgressDlg::IDC_PROGRESSBAR1
                                      ? "steps"
                                      : "file";
                backend.events.push_back(std::string(bar) + " " +
                                         std::to_string(control->GetPos()) + "/" +
                                         std::to_string(control->GetRangeMax()));
            }
        }
        std::optional<platform::Point> ClientToScreen(platform::Point p) const override {
            return p;
        }
        RecordingBackend& backend;
        platform::Window& window;
    };
};

TEST_F(UtilityNet, TheProgressWindowFollowsPhasesFilesAndBytes) {
    platform::Application app("utility test");
    auto backend = std::make_shared<RecordingBackend>();
    // The expected place follows from this point: the top is 400 + 30 = 430, and a left edge of
    // 276 lies 224 pixels left of 500, half the width of a window 448 pixels wide.
    backend->SetCursorPos({500, 400});
    app.SetBackend(backend);
    fwutil::TFileDownload download;
    // Called directly and not through the loaded library, so that the windows are created by the
    // backend installed above in this process.
    download.Execute(server_->Url("/dl/"), {"A B.zip", "sys1.zip"}, {"Daten", "Laden", "Entpacken"},
                     dir_ / "temp", dir_ / "target", false, true, false);
    const std::vector<std::string>& e = backend->events;
    // Gives the index of the first occurrence, or e.size() if the event never came. A missing
    // event on the left side of a comparison thus fails it, since no index is larger.
    const auto at = [&](const std::string& event) {
        return std::find(e.begin(), e.end(), event) - e.begin();
    };
    // Caption, place (centred on the pointer, 30 pixels below), phases,
    // files and steps, in this order.
    ASSERT_LT(at("window Daten 276,430"), static_cast<long>(e.size()))
        << ::testing::PrintToString(e);
    EXPECT_LT(at("label Laden"), at("label A B.zip"));
    // Two archives, each downloaded and then unpacked, make four steps. Steps 1 and 2 are the
    // downloads, step 3 is the first archive to be unpacked.
    EXPECT_LT(at("label A B.zip"), at("steps 1/4"));
    EXPECT_LT(at("steps 1/4"), at("file 100/100"));
    // The bar of the single file must be full for the first archive before the name of the second
    // appears.
    EXPECT_LT(at("file 100/100"), at("label sys1.zip"));
    EXPECT_LT(at("label sys1.zip"), at("steps 2/4"));
    EXPECT_LT(at("steps 2/4"), at("label Entpacken"));
    EXPECT_LT(at("label Entpacken"), at("steps 3/4"));
    EXPECT_EQ(e.back(), "file 100/100");  // the last entry of the last archive
    EXPECT_EQ(ReadBytes(dir_ / "target/system.ini"), "[System]");
    // A texts list too short for the window fails when the text is needed.
    EXPECT_THROW(download.Execute(server_->Url("/dl/"), {"sys1.zip"}, {"Daten"}, dir_ / "temp",
                                  dir_ / "target", false, true, false),
                 std::exception);
}

// ----------------------------------------------------------------- translation

class TranslationNet : public UtilityNet {
protected:
    void SetUp() override {
        // The base comes first, as it creates the folder of the test. The translation service then
        // gets a server of its own, with the same certificate, and is filled before that server
        // starts.
        UtilityNet::SetUp();
        service_server_ = std::make_unique<testservers::LocalServer>(pki_.server);
        service_ = std::make_unique<testservers::TranslationService>(*service_server_, kKey);
        service_->Add("en", "de", "Salt & Pepper", "Salz & Pfeffer");
        service_->Add("de", "en", "es geht", "it's going");
        service_server_->Start();
        platform::Registry::WriteString(fwutil::kSettingsKey, "TranslationServiceUrl",
                                        service_server_->Url("/"));
    }
    void TearDown() override {
        // Undoes SetUp in reverse order and removes the URL, so that later tests do not inherit
        // the address of a stopped server.
        platform::Registry::DeleteValue(fwutil::kSettingsKey, "TranslationServiceUrl");
        UtilityNet::TearDown();
    }
    CallResult Translate(const std::string& key, const std::string& text, const std::string& from,
                         const std::string& to) {
        return Library().CallAndFetch("TranslateWithGoogle", {key, text, from, to});
    }

    // The tests search error messages and the trace for this text, so it has to be distinctive
    // enough not to occur there by chance.
    static constexpr const char* kKey = "AIza-test-key-4711";
    std::unique_ptr<testservers::LocalServer> service_server_;
    std::unique_ptr<testservers::TranslationService> service_;
};

TEST_F(TranslationNet, TextsTravelWholeAndAnswersAreReadAsJson) {
    const fs::path trace = dir_ / "trace.log";
    // Tracing is set up before the first Translate, which is what loads the library in this test.
    setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_fw_utility", 0);

    // The ampersand reaches the service (it is no longer dropped), spaces
    // and all; only two letters of each language count.
    CallResult r = Translate(kKey, "Salt & Pepper", "en-US", "de-DE");
    EXPECT_EQ(r.text, "Salz & Pfeffer");
    const auto seen = service_->Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].q, "Salt & Pepper");
    EXPECT_EQ(seen[0].source, "en");
    EXPECT_EQ(seen[0].target, "de");
    // An unencoded "&" would end the q parameter after "Salt ", so it must travel as %26. The
    // decoded q above cannot show how it was sent; the raw target does.
    EXPECT_THAT(seen[0].rawTarget, HasSubstr("q=Salt%20%26%20Pepper&source=en&target=de"));
    // The service's HTML references are decoded.
    EXPECT_EQ(Translate(kKey, "es geht", "de", "en").text, "it's going");
    // This pair was never added to the service, and the text is expected back unchanged, with its
    // UTF-8 bytes intact both ways. The literal is split because a hex escape takes in every hex
    // digit that follows: "\x9Fe" would be read as one number.
    EXPECT_EQ(Translate(kKey,
                        "Gr\xC3\xBC\xC3\x9F"
                        "e",
                        "de", "en")
                  .text,
              "Gr\xC3\xBC\xC3\x9F"
              "e");

    // A refusal names the service's message, never the key.
    r = Translate("wrong-key-0815", "es geht", "de", "en");
    EXPECT_LT(r.code, 0);
    EXPECT_THAT(r.text, HasSubstr("HTTP 400: API key not valid"));
    EXPECT_THAT(r.text, Not(HasSubstr("wrong-key-0815")));
    // With the server stopped the connection itself fails. That error arises on a different path
    // from the refusal above, and it must not reveal the key or the request URL that contains it.
    service_server_->Stop();
    r = Translate(kKey, "es geht", "de", "en");
    EXPECT_LT(r.code, 0);
    EXPECT_THAT(r.text, HasSubstr("translation service"));
    EXPECT_THAT(r.text, Not(HasSubstr(kKey)));

    unsetenv("CORVANE_TRACE_FILE");
    platform::Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_fw_utility");
    const std::string log = ReadBytes(trace);
    EXPECT_THAT(log, HasSubstr("> TranslateWithGoogle"));
    // The traced URL ends in "?..." because the query holds the key and the text. The searches
    // below check both keys, so the successful, the refused and the unconnected calls are all
    // covered.
    EXPECT_THAT(log, HasSubstr("GET " + service_server_->Url("/language/translate/v2?...")));
    EXPECT_THAT(log, Not(HasSubstr(kKey)));
    EXPECT_THAT(log, Not(HasSubstr("wrong-key-0815")));
}

// The key travels in the query, so the service URL must be https (plain
// http only to this computer); a refused URL sends nothing.
TEST_F(TranslationNet, ServiceUrlMustProtectTheKey) {
    // In turn: plain http to another host, the same with the scheme in capitals and a private
    // network address, a different scheme, https with a user name and password in it, and no
    // scheme at all.
    for (const std::string& url :
         {std::string("http://translate.example.net"), std::string("HTTP://10.0.0.7:8080/"),
          std::string("ftp://x/"), std::string("https://user:pw@translate.example.net"),
          std::string("translation.googleapis.com")}) {
        platform::Registry::WriteString(fwutil::kSettingsKey, "TranslationServiceUrl", url);
        const CallResult r = Translate(kKey, "es geht", "de", "en");
        EXPECT_LT(r.code, 0) << url;
        EXPECT_THAT(r.text, HasSubstr("must be an https URL (plain http only to this computer)"))
            << url;
        EXPECT_THAT(r.text, Not(HasSubstr(kKey)));
    }
    EXPECT_TRUE(service_->Requests().empty());
    // Plain http to this computer is allowed: it reaches the (TLS) server and
    // fails there, not at the rule.
    platform::Registry::WriteString(fwutil::kSettingsKey, "TranslationServiceUrl",
                                    "http://127.0.0.1:" + std::to_string(service_server_->Port()));
    const CallResult local = Translate(kKey, "es geht", "de", "en");
    EXPECT_THAT(local.text, Not(HasSubstr("must be an https URL")));
}

TEST_F(TranslationNet, AnswersWithoutATranslationAreErrors) {
    testservers::LocalServer odd(pki_.server);
    odd.Routes().Get(
        "/language/translate/v2", [](const httplib::Request& req, httplib::Response& res) {
            // The text to translate selects the answer. The HTML contains something that looks
            // like the wanted field, so code that searched the body for "translatedText" would
            // return "fake" instead of failing.
            if (req.get_param_value("q") == "html") {
                res.set_content("<html>\"translatedText\": \"fake\"</html>", "text/html");
            } else {
                // Valid JSON of the right shape but with an empty list: reading the first
                // translation without looking at the length would go past the end.
                res.set_content(R"({"data":{"translations":[]}})", "application/json");
            }
        });
    odd.Start();
    // The base URL has no trailing slash here, while SetUp stores one with it. Both forms must
    // lead to the same /language/translate/v2 path.
    platform::Registry::WriteString(fwutil::kSettingsKey, "TranslationServiceUrl", odd.Url(""));
    EXPECT_THAT(Translate(kKey, "html", "de", "en").text, HasSubstr("not JSON"));
    EXPECT_THAT(Translate(kKey, "empty", "de", "en").text, HasSubstr("no translation"));
}

}  // namespace
