// The forms of the library driven headless: the administration dialog with
// the host's callbacks, and the simple progress window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "utility/progress_simple.h"
#include "utility/system_admin.h"

namespace {

namespace fs = std::filesystem;
using fwutil::TDlgSystemAdmin;
using ::testing::ElementsAre;

// What the host's callbacks saw, and the answer its get callback gives.
std::vector<std::string> g_puts;
std::vector<std::string> g_requests;
std::vector<unsigned char> g_answer;  // a text as the host's run time lays it out
// Points at the characters inside g_answer, past its 16 header bytes. GetData hands out the
// address of this variable, so both it and the buffer must outlive the callback.
const char* g_answerChars = nullptr;

// The text arrives as bytes plus a length and is copied by that length, so it needs no terminating
// null. The copy lets the test compare the messages after the dialog is gone.
std::int32_t PutData(const std::uint8_t* data, std::int64_t* length) {
    g_puts.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(*length));
    return 0;
}

// The answer takes one more step of indirection than usual: slot receives the address of
// g_answerChars, not the characters themselves. The length leaves out the 16 header bytes but
// counts the terminating null, so "Knopf" answers 6.
std::int32_t GetData(const std::uint8_t* request, std::int64_t* length, void* slot,
                     std::int64_t* answerLength) {
    g_requests.emplace_back(reinterpret_cast<const char*>(request),
                            static_cast<std::size_t>(*length));
    *static_cast<const void**>(slot) = &g_answerChars;
    *answerLength = static_cast<std::int64_t>(g_answer.size() - 16);
    return 0;
}

// Returns 0 just as GetData does, so neither the result nor the length of 5 shows that anything is
// wrong. Only the null pointer in slot does.
std::int32_t GetNothing(const std::uint8_t*, std::int64_t*, void* slot,
                        std::int64_t* answerLength) {
    *static_cast<const void**>(slot) = nullptr;  // claims an answer, gives none
    *answerLength = 5;
    return 0;
}

// Lays out a 16 byte header and then the null-terminated text: the code page at offset 4, the
// payload length at offset 12, the characters from offset 16. "Knopf" makes a payload of 6 bytes
// and a buffer of 22.
void SetAnswer(const std::string& text) {
    const std::string payload = text + '\0';
    // Zeroes the whole buffer, so header bytes not written below are 0 whatever the previous
    // answer held. The buffer may move here, which is why g_answerChars is set again at the end.
    g_answer.assign(16 + payload.size(), 0);
    const std::uint16_t codePage = 65001;
    const auto length = static_cast<std::int32_t>(payload.size());
    std::memcpy(&g_answer[4], &codePage, 2);
    std::memcpy(&g_answer[12], &length, 4);
    std::memcpy(&g_answer[16], payload.data(), payload.size());
    g_answerChars = reinterpret_cast<const char*>(&g_answer[16]);
}

class SystemAdminTest : public ::testing::Test {
protected:
    // The callbacks are plain functions and record into globals, so what an earlier test left
    // there has to be cleared before each test.
    void SetUp() override {
        g_puts.clear();
        g_requests.clear();
        SetAnswer("Knopf");
        systems_ = fs::current_path() / "systems";
        // The two systems differ on purpose: Plus has both details and both languages, Light has
        // neither "Detail" nor "de". Changing the system must therefore change the lists on offer.
        for (const char* folder :
             {"Plus/Detail", "Plus/Simple", "Plus/de", "Plus/en", "Light/Simple", "Light/en"}) {
            fs::create_directories(systems_ / folder);
        }
    }

    // Joins the JSON text by hand. The fixed part ends without a comma, so extra must be empty or
    // begin with one, and the path goes in unescaped.
    std::string Input(const std::string& extra) const {
        return R"({"systems_path":")" + systems_.string() +
               R"(","corvane_systems":["Plus","Light"],"detail_names":["Detail","Simple"],)"
               R"("language_names":["de","en"])" +
               extra + "}";
    }

    // GoogleTest builds a new fixture for every test, so each test runs with an Application of its
    // own.
    platform::Application app_{"utility test"};
    fs::path systems_;
};

TEST_F(SystemAdminTest, ChangesAreToldToTheHostAndTheChoiceComesBack) {
    // The script has to be queued before OpenSystemAdmin is called, because that call returns only
    // once the dialog is finished.
    platform::Headless().QueueDialogScript([](platform::Dialog& dialog) {
        auto& admin = dynamic_cast<TDlgSystemAdmin&>(dialog);
        EXPECT_EQ(admin.ShownPage(), TDlgSystemAdmin::kSystemInfo);
        EXPECT_EQ(dialog.GetDlgItem(TDlgSystemAdmin::IDC_DETAIL)
                      ->GetLBText(dialog.GetDlgItem(TDlgSystemAdmin::IDC_DETAIL)->GetCurSel()),
                  "Detail");
        // Changing the page swaps the visible controls: those of the admin page appear and those
        // of the info page go.
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_PAGES)->UserSelect(TDlgSystemAdmin::kAdmin);
        EXPECT_TRUE(dialog.GetDlgItem(TDlgSystemAdmin::IDC_SYSTEM)->IsShown());
        EXPECT_FALSE(dialog.GetDlgItem(TDlgSystemAdmin::IDC_SYSTEMINFO)->IsShown());
        // Another system: its folders offer other details and languages.
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_SYSTEM)->UserSelect(1);
        EXPECT_EQ(dialog.GetDlgItem(TDlgSystemAdmin::IDC_DETAIL)->Items(),
                  std::vector<std::string>{"Simple"});
        // Back on Plus the detail list has two entries again, so index 1 in the next step means
        // "Simple".
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_SYSTEM)->UserSelect(0);
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_DETAIL)->UserSelect(1);
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_BUTTON7)->UserClick();
        EXPECT_EQ(dialog.GetDlgItem(TDlgSystemAdmin::IDC_BUTTON7)->GetWindowText(), "Knopf");
        dialog.ClickButton(platform::IDOK);
    });
    const std::string output =
        fwutil::OpenSystemAdmin(PutData, GetData,
                                Input(R"(,"current_system":"Plus","current_detail":"Detail",)"
                                      R"("current_language":"en")"));
    // The result holds the state at OK: the system went to Light and back, while the detail stays
    // at the last choice made by hand.
    EXPECT_EQ(output,
              "{\r\n  \"current_system\":\"Plus\",\r\n  \"current_detail\":\"Simple\",\r\n"
              "  \"current_language\":\"en\"\r\n}\r\n");
    // Each change of system sends two messages, the system and then the language, even though "en"
    // stays the same. The detail is sent only when the user picks it, not when the switch to Light
    // leaves "Simple" as the only one.
    EXPECT_THAT(g_puts, ElementsAre("{\r\n  \"current_system\":\"Light\"\r\n}\r\n",
                                    "{\r\n  \"current_language\":\"en\"\r\n}\r\n",
                                    "{\r\n  \"current_system\":\"Plus\"\r\n}\r\n",
                                    "{\r\n  \"current_language\":\"en\"\r\n}\r\n",
                                    "{\r\n  \"current_detail\":\"Simple\"\r\n}\r\n"));
    // One click makes one request, and its length does not count a terminating null.
    EXPECT_THAT(g_requests, ElementsAre("ButtonCaption"));
    EXPECT_THAT(platform::Headless().ShownDialogs(), ElementsAre("System Administration"));
}

TEST_F(SystemAdminTest, ValuesSetBeforeTheDialogOpens) {
    TDlgSystemAdmin dialog;
    // Without "current_detail" the detail list stays empty; a system not on
    // offer selects none.
    dialog.SetValues(Input(R"(,"current_system":"Gone","current_language":"de")"));
    // The path was given without a slash at its end; the dialog adds it.
    EXPECT_EQ(dialog.Systems_path(), systems_.string() + "/");
    EXPECT_EQ(dialog.DownloadFiles(), (std::vector<std::string>{"Plus", "Light"}));
    EXPECT_TRUE(dialog.DetailsOffered().empty());
    EXPECT_EQ(dialog.ShownSystem(), "");
    // No system chosen: no folder offers a language, the list is empty.
    EXPECT_TRUE(dialog.LanguagesOffered().empty());
    // "de" was asked for, yet the language comes back empty, because the values report what is
    // selected and not what was wanted.
    EXPECT_EQ(dialog.Values(),
              "{\r\n  \"current_system\":\"\",\r\n  \"current_detail\":\"\",\r\n"
              "  \"current_language\":\"\"\r\n}\r\n");
    // A wanted entry that is not offered selects the last one.
    dialog.SetValues(
        R"({"current_system":"Plus","current_detail":"None","current_language":"de"})");
    // This second text names neither the path nor the lists, so those from the first call must
    // still apply. Plus offers "Detail" and "Simple", and the last of them is taken in place of
    // "None".
    EXPECT_EQ(dialog.ShownDetail(), "Simple");
    EXPECT_EQ(dialog.ShownLanguage(), "de");
}

TEST_F(SystemAdminTest, CancelledAbortedOrRefusedInputAnswersAnError) {
    // Only one script is queued for the two runs below, so the second run finds none.
    platform::Headless().QueueDialogScript([](platform::Dialog& dialog) {
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_ABORT)->UserClick();  // "Abbrechen"
    });
    const std::string input = Input("");
    for (int run = 0; run < 2; ++run) {  // then nobody answers: the window is closed
        try {
            fwutil::OpenSystemAdmin(PutData, GetData, input);
            // ADD_FAILURE by default records the failure without throwing, so the handler below
            // does not swallow it.
            ADD_FAILURE() << "not aborted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Abort");
        }
    }
    EXPECT_EQ(platform::Headless().ShownDialogs().size(), 2u);
    // In turn: an array instead of an object, text that is no JSON, a string where a list belongs,
    // a number where a string belongs, and a list with a number among its strings.
    for (const char* bad : {"[1]", "nonsense", R"({"corvane_systems":"Plus"})",
                            R"({"current_system":7})", R"({"detail_names":["a",1]})"}) {
        EXPECT_THROW(fwutil::OpenSystemAdmin(PutData, GetData, bad), std::exception) << bad;
    }
    EXPECT_EQ(platform::Headless().ShownDialogs().size(), 2u);  // refused before showing
}

TEST_F(SystemAdminTest, AnAnswerThatCannotBeReadGivesTheMistCaption) {
    platform::Headless().QueueDialogScript([](platform::Dialog& dialog) {
        auto& admin = dynamic_cast<TDlgSystemAdmin&>(dialog);
        // A button on a page not shown does not react.
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_BUTTON7)->UserClick();
        EXPECT_EQ(admin.Button7Caption(), "");
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_PAGES)->UserSelect(TDlgSystemAdmin::kAdmin);
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_BUTTON7)->UserClick();
        // "mist" means the callback was asked and gave nothing usable. An empty caption means that
        // no answer was ever asked for, so the two cases stay distinguishable.
        EXPECT_EQ(admin.Button7Caption(), "mist");
    });
    TDlgSystemAdmin dialog;
    // GetNothing has to be set before DoModal, since the script clicks the button while the dialog
    // runs.
    dialog.SetGetDataFunction(GetNothing);
    dialog.DoModal();
    // Without a get callback the caption stays empty.
    platform::Headless().QueueDialogScript([](platform::Dialog& dialog) {
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_PAGES)->UserSelect(TDlgSystemAdmin::kAdmin);
        dialog.GetDlgItem(TDlgSystemAdmin::IDC_BUTTON7)->UserClick();
        EXPECT_EQ(dialog.GetDlgItem(TDlgSystemAdmin::IDC_BUTTON7)->GetWindowText(), "");
    });
    TDlgSystemAdmin bare;
    bare.DoModal();
}

TEST(ProgressSimple, PercentagesRoundHalvesToEvenAndSmallJobsShowNothing) {
    platform::Application app("utility test");
    fwutil::ProgressSimpleStart("Rechne", 200, 10);
    // A reference to the owning pointer, not to the window. That is why later starts and stops
    // show up through the same name as null or not null.
    auto& window = fwutil::TheProgressSimple();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetWindowText(), "Rechne");
    EXPECT_TRUE(window->IsShown());
    // Of 200, position 1 is 0.5 percent and gives 0, 3 is 1.5 and gives 2, 5 is 2.5 and gives 2,
    // 199 is 99.5 and gives 100. Rounding halves up would give 1 and 3 for positions 1 and 5.
    const std::pair<int, int> steps[] = {{1, 0}, {2, 1}, {3, 2}, {5, 2}, {199, 100}, {200, 100}};
    for (const auto& [position, percent] : steps) {
        fwutil::ProgressSimpleStep(position);
        EXPECT_EQ(window->Procent(), percent) << position;
        EXPECT_EQ(window->Bar(), percent) << position;
    }
    // A job not above the threshold shows nothing and frees the window.
    fwutil::ProgressSimpleStart("Klein", 10, 10);
    EXPECT_FALSE(window);
    EXPECT_NO_THROW(fwutil::ProgressSimpleStep(3));  // nothing to move
    // A size of 0 fails on the division, after the window was shown.
    EXPECT_THROW(fwutil::ProgressSimpleStart("Null", 0, -1), std::exception);
    // The exception leaves the window in place, so it takes a call of ProgressSimpleStop to free
    // it.
    EXPECT_TRUE(window);
    fwutil::ProgressSimpleStop();
    EXPECT_FALSE(window);
}

}  // namespace
