// The parts of the cloud client and its neighbours that need no server:
// records and their JSON, the error table and error answers, the URL rule
// for secrets, local time to UTC, trace previews, the enciphered registry
// values and the averages of the measurement server in the article
// database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/exception.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "utility/cloud/service_access.h"
#include "utility/cloud/talvik_records.h"
#include "utility/cloud/talvik_rest.h"
#include "utility/crypt_chao.h"
#include "utility/measurement_server.h"
#include "utility/settings.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Central European time with its summer time, without the zone database.
class CentralEuropeanTime {
public:
    // The old value is copied because setenv can invalidate the pointer from getenv. Without tzset
    // the C library could go on using the rules it has already read.
    CentralEuropeanTime() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        // A POSIX rule: CET-1 is one hour ahead of UTC, since the sign counts westwards, and CEST
        // is two ahead. Summer time runs from the last Sunday in March (M3.5.0) to the last Sunday
        // in October at three (M10.5.0/3).
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    ~CentralEuropeanTime() {
        // When TZ was not set before, it is removed again, since an empty TZ is not the same as
        // none. The tzset below is needed here too, or later tests would still run in this zone.
        if (saved_.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", saved_.c_str(), 1);
        }
        tzset();
    }

private:
    // Stays empty when TZ was not set, which is how the destructor tells the two cases apart.
    std::string saved_;
};

// ------------------------------------------------------------------ records

TEST(CloudRecords, ProjectWritesAllFieldsInOrderWithZeroDates) {
    // Only two members are set, so the text below also shows what the others look like when
    // untouched: empty strings, zeros, false and the zero date. The quotation marks in the name
    // show the escaping.
    fwutil::TRestProject project;
    project.name = "Haus \"Nord\"";
    project.distanceToWarehouse = 12;
    // A date value of zero falls on 30 December 1899, so a date never set is written as this text
    // rather than left empty.
    const std::string zero = "1899-12-30T00:00:00.000Z";
    EXPECT_EQ(project.ToJson(),
              "{\"syncWithTressik\":false,\"name\":\"Haus \\\"Nord\\\"\",\"number\":\"\","
              "\"shortDescription\":\"\",\"longDescription\":\"\",\"distanceToWarehouse\":12,"
              "\"start\":\"" +
                  zero + "\",\"end\":\"" + zero +
                  "\",\"remindDaysBeforeEnd\":0,\"typeId\":\"\",\"statusId\":\"\","
                  "\"phaseId\":\"\",\"imageId\":\"\",\"constructionSiteAddressId\":\"\","
                  "\"buildingOwnerCompanyId\":\"\",\"creationTime\":\"" +
                  zero + "\",\"creatorUserId\":0,\"lastModificationTime\":\"" + zero +
                  "\",\"lastModifierUserId\":0,\"isDeleted\":false,\"deleterUserId\":0,"
                  "\"deletionTime\":\"" +
                  zero + "\",\"orderIndex\":0,\"externalId\":\"\",\"id\":\"\"}");

    // Writing the JSON back reads every field, dates with milliseconds.
    fwutil::TRestProject copy;
    // Set only now, as the comparison above needs both members untouched. The 250 milliseconds
    // would be lost if dates were read to the second only.
    project.creationTime = platform::EncodeDateTime(2024, 3, 1, 9, 30, 15, 250);
    project.id = "p-1";
    copy.SetToJson(project.ToJson());
    // Comparing the two texts covers every member at once: one that was not read back would appear
    // in its untouched form.
    EXPECT_EQ(copy.ToJson(), project.ToJson());
    EXPECT_THAT(copy.ToJson(), HasSubstr("\"creationTime\":\"2024-03-01T09:30:15.250Z\""));

    // Anything but an object leaves the record as it was.
    for (const char* bad : {"[]", "42", "not json", "\"text\""}) {
        try {
            // Reaching the line after this one means that nothing was thrown. The catch block is
            // written out, where EXPECT_THROW would do for the type, because the message is
            // checked as well.
            copy.SetToJson(bad);
            ADD_FAILURE() << bad;
        } catch (const common::Exception& e) {
            EXPECT_STREQ(e.what(), "The input value is not a valid Object") << bad;
        }
    }
    // The id still comes from the round trip above, so the four refused inputs changed nothing on
    // their way.
    EXPECT_EQ(copy.id, "p-1");
}

TEST(CloudRecords, UsersAnswerKeepsOnlyKnownMembers) {
    // The first user carries members the record does not know, at two levels; the second lacks
    // most of the known ones and has a null where a string belongs.
    const fwutil::TTalvikRestGetUsersResult answer = fwutil::ReadGetUsersResult(R"({
        "result": {"totalCount": 2, "items": [
          {"name": "Paula", "roles": [{"roleId": 2, "roleName": "Admin", "x": 1}],
           "isActive": true, "creationTime": "2023-05-04T08:09:10.123Z", "id": 3,
           "lastLoginTime": "2024-01-01"},
          {"name": "Jörg", "profilePictureId": null, "id": 4}]},
        "success": true, "error": null, "__abp": true, "extra": {"a": 1}})");
    // ASSERT, because the lines below index both users and would read past a shorter list.
    ASSERT_EQ(answer.result.items.size(), 2u);
    EXPECT_EQ(answer.result.items[0].roles.size(), 1u);
    EXPECT_TRUE(answer.result.items[1].roles.empty());
    EXPECT_TRUE(answer.success);
    EXPECT_TRUE(answer.abp);
    // The text is written from the records, so x, lastLoginTime and extra are gone. Missing
    // strings and the null picture id come out empty and missing flags false. creationTime is kept
    // as text here, so a missing one is empty and not the zero date of the project record.
    const std::string written = fwutil::ToJson(answer.result);
    EXPECT_EQ(written,
              "{\"totalCount\":2,\"items\":[{\"name\":\"Paula\",\"surname\":\"\",\"userName\":\"\","
              "\"emailAddress\":\"\",\"phoneNumber\":\"\",\"profilePictureId\":\"\","
              "\"isEmailConfirmed\":false,\"roles\":[{\"roleId\":2,\"roleName\":\"Admin\"}],"
              "\"isActive\":true,\"creationTime\":\"2023-05-04T08:09:10.123Z\",\"id\":3},"
              "{\"name\":\"Jörg\",\"surname\":\"\",\"userName\":\"\",\"emailAddress\":\"\","
              "\"phoneNumber\":\"\",\"profilePictureId\":\"\",\"isEmailConfirmed\":false,"
              "\"roles\":[],\"isActive\":false,\"creationTime\":\"\",\"id\":4}]}");

    // Members of the wrong kind are an unreadable answer, not a guess.
    EXPECT_THROW(fwutil::ReadGetUsersResult(R"({"result": {"totalCount": "2"}})"),
                 common::Exception);
    // An object in place of the list, and below an array in place of the whole answer, are refused
    // too. A missing member or a null is accepted, a value of another kind is not.
    EXPECT_THROW(fwutil::ReadGetUsersResult(R"({"result": {"items": {}}})"), common::Exception);
    EXPECT_THROW(fwutil::ReadGetUsersResult("[1]"), common::Exception);
}

TEST(CloudRecords, OtherAnswers) {
    // The inputs in this test leave out many members, so they also show that an answer need not be
    // complete to be read.
    const auto login = fwutil::ReadAuthenticateResponse(
        R"({"result":{"accessToken":"t","expireInSeconds":60,"twoFactorAuthProviders":["a"]},
            "success":true,"error":{"code":1}})");
    EXPECT_EQ(login.Result.accessToken, "t");
    EXPECT_EQ(login.Result.twoFactorAuthProviders, std::vector<std::string>{"a"});
    EXPECT_EQ(login.error, "{\"code\":1}");  // held unchanged
    const auto tenant = fwutil::ReadTenantAvailable(R"({"result":{"state":1,"tenantId":7}})");
    EXPECT_EQ(tenant.result.tenantId, 7);
    const auto projects =
        fwutil::ReadProjectGetAllResponse(R"({"result":{"totalCount":9,"items":[{"id":"1"}]}})");
    // The record keeps the service's total even though only one item came with it. The
    // ProjectGetAll export, in contrast, reports the number of items received.
    EXPECT_EQ(projects.Result.TotalCount, 9);
    EXPECT_EQ(projects.Result.Items.at(0).ID, "1");
    // Validation errors arrive as a list; the record keeps them as text.
    const auto error = fwutil::ReadErrorResult(
        R"({"error":{"code":0,"message":"m","details":null,"validationErrors":[{"message":"x"}]}})");
    EXPECT_EQ(error.error.validationErrors, "[{\"message\":\"x\"}]");
    // The function adds the outer quotation marks itself and escapes the inner mark, the backslash
    // and the line feed.
    EXPECT_EQ(fwutil::JsonQuoted("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
}

// ------------------------------------------------------------- error table

TEST(CloudErrors, TableAndErrorAnswers) {
    // One client serves the whole test, so each call has to replace what the one before recorded.
    fwutil::TTalvikRestConnect client;
    EXPECT_EQ(fwutil::TalvikErrorToken(11), "UserLockedOutMessage");
    // A number without a token gives empty text and not an exception.
    EXPECT_EQ(fwutil::TalvikErrorToken(14), "");

    // The message is searched for the tokens of the table. Where two fit, as with LoginFailed (10)
    // and TenantIsNotActive (6), the lower number wins; likewise 8 comes out for a token that 12
    // shares. NoError does not count as a match, and a message without a token gives 1. The
    // description is taken from details, then from the message, and is empty when there is no
    // error object.
    struct Case {
        const char* body;
        int32_t number;
        const char* description;
    } cases[] = {
        {R"({"error":{"message":"Login failed! LoginFailed","details":"wrong"}})", 10, "wrong"},
        {R"({"error":{"message":"LoginFailed TenantIsNotActive","details":"d"}})", 6, "d"},
        {R"({"error":{"message":"UserEmailIsNotConfirmedAndCanNotLogin"}})", 8,
         "UserEmailIsNotConfirmedAndCanNotLogin"},
        {R"({"error":{"message":"Something else","details":"more"}})", 1, "more"},
        {R"({"error":{"message":"NoError after all","details":"x"}})", 1, "x"},
        {R"({"success":false})", 1, ""},
    };
    for (const Case& c : cases) {
        // This call returns the number and also records it, so description and token may be read
        // only after it.
        EXPECT_EQ(client.ErrorNoFromMessage(c.body), c.number) << c.body;
        EXPECT_EQ(client.ErrorDescription(), c.description) << c.body;
        EXPECT_EQ(client.ErrorToken(), fwutil::TalvikErrorToken(c.number));
    }
    // A body that is no error object: a failed transfer, with the reason.
    EXPECT_EQ(client.ErrorNoFromMessage("Internal Server Error", 500), 3);
    EXPECT_THAT(client.ErrorDescription(), StartsWith("HTTP 500: the answer is not valid JSON"));
    EXPECT_THAT(client.ErrorDescription(), HasSubstr("Internal Server Error"));

    // Numbers outside the table record nothing.
    EXPECT_EQ(client.SetError(12, "by number"), 12);
    EXPECT_EQ(client.ErrorToken(), "UserEmailIsNotConfirmedAndCanNotLogin");
    // The answer 0 is the only sign of the refusal: number, token and description of the earlier
    // 12 stay, and ErrorInformation below prints them. Its text uses CRLF throughout, also after
    // the closing brace.
    EXPECT_EQ(client.SetError(20, "ignored"), 0);
    EXPECT_EQ(client.ErrorNo(), 12);
    EXPECT_EQ(
        client.ErrorInformation(),
        "{\r\n  \"ErrorNo\":12,\r\n  \"ErrorToken\":\"UserEmailIsNotConfirmedAndCanNotLogin\","
        "\r\n  \"ErrorDescription\":\"by number\"\r\n}\r\n");
}

TEST(CloudErrors, CallsBeforeLoginAndInsecureUrlsFailWithoutSending) {
    fwutil::TTalvikRestConnect client;
    std::string out;
    // The client class returns the error number itself, here 3, while the exports answer a
    // negative code and leave the number to the error information.
    EXPECT_EQ(client.GetUsers(out), 3);
    EXPECT_EQ(client.ErrorDescription(), "no cloud service URL: log in first");
    // A password never travels in the clear to another computer.
    EXPECT_EQ(client.Authentication("http://cloud.example.test", "u", "secret", "1", 1), 3);
    EXPECT_THAT(client.ErrorDescription(), HasSubstr("must be https"));
    // The error information is handed to the host, so the password must not be repeated in it.
    EXPECT_THAT(client.ErrorInformation(), Not(HasSubstr("secret")));
    EXPECT_TRUE(client.AccessToken().empty());
}

TEST(CloudErrors, ProjectTimesGoOutAsUtc) {
    // The object needs a name: a temporary would put the old zone back at the end of this line.
    const CentralEuropeanTime zone;
    // The clock shows 10:30 local summer time, two hours ahead of UTC. The creation time is
    // therefore 08:30 of the same day, while start and end are local midnight, which is 22:00 of
    // the day before, 30 June.
    const platform::ScopedTestClock clock(platform::EncodeDateTime(2024, 7, 1, 10, 30, 0));
    fwutil::TTalvikRestConnect client;
    client.SetErrorNoTest(5);  // fills the record, sends nothing
    std::string answer;
    // The test number ends the call with 5, but only after the project record has been filled, so
    // the request body can be read from the client.
    EXPECT_EQ(client.ProjectCreate("Haus", "P-1", "Nord", answer), 5);
    const std::string body = client.RestProject.ToJson();
    EXPECT_THAT(body, HasSubstr("\"start\":\"2024-06-30T22:00:00.000Z\""));
    EXPECT_THAT(body, HasSubstr("\"end\":\"2024-06-30T22:00:00.000Z\""));
    EXPECT_THAT(body, HasSubstr("\"creationTime\":\"2024-07-01T08:30:00.000Z\""));
    // A date never set is not shifted by the zone; otherwise it would come out as 23:00 on 29
    // December.
    EXPECT_THAT(body, HasSubstr("\"lastModificationTime\":\"1899-12-30T00:00:00.000Z\""));
    EXPECT_THAT(body, HasSubstr("\"externalId\":\"P-1\""));
}

TEST(CloudErrors, ProjectPageWithoutBackendSuffix) {
    fwutil::TTalvikRestConnect client;
    // The test number stops the login before it sends anything.
    client.SetErrorNoTest(3);
    EXPECT_EQ(client.Authentication("https://acme-BACKEND.example.test/", "u", "p", "1", 1), 3);
    EXPECT_EQ(client.ErrorDescription(), "Error Test");
    // The URL is recorded before the test number ends the login, so it is there in spite of the
    // failure. Its trailing slash is dropped, which lets paths be appended with their own.
    EXPECT_EQ(client.BaseUrl(), "https://acme-BACKEND.example.test");
    // The page lies on the host without the -BACKEND part, which is taken out here. The id is
    // encoded as one path segment: the space becomes %20 and the slash %2F.
    EXPECT_EQ(client.ProjectPageUrl("4711 a/b"),
              "https://acme.example.test/app/workflow/project/4711%20a%2Fb/view360");
    EXPECT_EQ(fwutil::CreatedProjectId(R"({"result":{"id":"12"}})"), "12");
    // The id may arrive as a string or as a number, and either gives text.
    EXPECT_EQ(fwutil::CreatedProjectId(R"({"result":{"id":13}})"), "13");
    // Without a result there is no id to give, and this is thrown rather than answered as an empty
    // string.
    EXPECT_THROW(fwutil::CreatedProjectId(R"({"result":null})"), common::Exception);
}

// ------------------------------------------------------- service access

TEST(ServiceAccess, SecretsOnlyOverTlsOrToThisComputer) {
    // Encrypted URLs pass in either case of the scheme, but need a host. Plain http passes only
    // for this computer: addresses in 127.x.x.x, localhost and ::1. The host is judged as a whole,
    // so 127.0.0.1.example.test fails although it begins like a loopback address. A user name in
    // front of the host is refused even where the host itself would pass.
    struct Case {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://cloud.example.test/api", true},
        {"HTTPS://cloud.example.test", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.1.2.3/x", true},
        {"http://localhost:99", true},
        {"http://[::1]:99/", true},
        {"http://cloud.example.test", false},
        {"http://127.0.0.1.example.test/", false},
        {"http://user:pw@127.0.0.1/", false},
        {"https://", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fwutil::IsSecretSafeUrl(c.url), c.safe) << c.url;
    // This form applies the same rule but throws, so a caller cannot go on by overlooking an
    // answer.
    EXPECT_THROW(fwutil::RequireSecretSafeUrl("http://x.test/?key=1", "BaseURL"),
                 common::Exception);
}

TEST(ServiceAccess, LocalTimesBecomeUtc) {
    const CentralEuropeanTime zone;
    // July lies in summer time, two hours ahead of UTC, so 08:00 becomes 06:00, and the 500
    // milliseconds are kept.
    const auto summer = fwutil::LocalToUtc(platform::EncodeDateTime(2022, 7, 25, 8, 0, 0, 500));
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", summer),
              "2022-07-25 06:00:00.500");
    // January is one hour ahead of UTC: half past midnight on 1 January goes back to 23:30, which
    // also changes day, month and year.
    const auto winter = fwutil::LocalToUtc(platform::EncodeDateTime(2022, 1, 1, 0, 30, 0));
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", winter), "2021-12-31 23:30");
}

TEST(ServiceAccess, TracePreviewShowsLengthAndStartOnly) {
    EXPECT_EQ(fwutil::TracePreview(""), "0 bytes");
    // Up to 16 bytes are shown. Shorter text appears whole and without dots; the next line has 19
    // bytes and shows the first 16 followed by dots.
    EXPECT_EQ(fwutil::TracePreview("short"), "5 bytes: short");
    EXPECT_EQ(fwutil::TracePreview("0123456789abcdefXYZ"), "19 bytes: 0123456789abcdef...");
    // "ü" is two bytes: it is never cut in half.
    EXPECT_EQ(fwutil::TracePreview("0123456789abcdeüx"), "18 bytes: 0123456789abcde...");
    // Here the caller holds only the beginning of a longer text and gives the full length, 40,
    // separately. The final byte C3 opens a two-byte character whose second half is not there, so
    // it is left out.
    EXPECT_EQ(fwutil::TracePreviewOfStart("0123456789abcde\xC3", 40),
              "40 bytes: 0123456789abcde...");
}

// ------------------------------------------------- enciphered registry values

TEST(RegistryCrypt, ArmourCipherAndRoundTrip) {
    // Each UTF-16 unit becomes four hexadecimal digits: H is 48 and i is 69, which gives 0048 and
    // 0069.
    EXPECT_EQ(platform::Utf16ToUtf8(fwutil::ArmourText("Hi")), "00480069");
    EXPECT_EQ(platform::Utf16ToUtf8(fwutil::ArmourText("")), "");
    const fwutil::TChaoAlphabets alphabets{platform::Utf8ToUtf16(fwutil::kDefaultPlainAlphabet),
                                           platform::Utf8ToUtf16(fwutil::kDefaultCipherAlphabet)};
    // Worked by hand through the permutations of both alphabets.
    EXPECT_EQ(platform::Utf16ToUtf8(fwutil::ChaoEncipher(u"00480069", alphabets)), "Q6QKO4O7");
    EXPECT_EQ(platform::Utf16ToUtf8(fwutil::ChaoDecipher(u"Q6QKO4O7", alphabets)), "00480069");
    // Characters of neither alphabet pass unchanged and move nothing.
    EXPECT_EQ(platform::Utf16ToUtf8(fwutil::ChaoEncipher(u"0-0", alphabets)), "Q-6");

    // Besides the empty text and characters that need escaping elsewhere, the list has one beyond
    // the basic plane, which takes two UTF-16 units.
    for (const char* text : {"", "Hi", "Gerüst", "Über €5 — 日本 🏗", "\"\\\n"}) {
        fwutil::WriteRegistryCrypt("Software\\Fernwald\\Test", "Value", text);
        const auto stored = platform::Registry::ReadString(platform::Hive::CurrentUser,
                                                           "Software\\Fernwald\\Test", "Value");
        // ASSERT, because the next line reads through the optional.
        ASSERT_TRUE(stored);
        // Four digits are stored per UTF-16 unit, and the cipher neither adds nor drops any: Hi
        // takes 8 characters, and the construction crane alone takes 8 as well, for its two units.
        EXPECT_EQ(platform::Utf8ToUtf16(*stored).size(), 4 * platform::Utf8ToUtf16(text).size());
        EXPECT_EQ(fwutil::ReadRegistryCrypt("Software\\Fernwald\\Test", "Value"), text);
        fwutil::WriteRegistryCrypt("Software\\Fernwald\\Test", "Again", text);
        // The same text under another name is stored alike, so the result depends on text and
        // alphabets, not on the value's name or on earlier calls.
        EXPECT_EQ(platform::Registry::ReadString(platform::Hive::CurrentUser,
                                                 "Software\\Fernwald\\Test", "Again"),
                  stored);
    }
    // A missing value and a missing key both read as empty text, so a caller cannot tell them from
    // a stored empty text.
    EXPECT_EQ(fwutil::ReadRegistryCrypt("Software\\Fernwald\\Test", "Missing"), "");
    EXPECT_EQ(fwutil::ReadRegistryCrypt("Software\\Fernwald\\Nowhere", "Value"), "");
}

TEST(RegistryCrypt, StoredFormatAndEditedValues) {
    const std::string key = "Software\\Fernwald\\Test";
    // Values in the stored form read back: "Gerüst" and "a".
    platform::Registry::WriteString(key, "Stored", "Q6QWO4O9S8A8F27PTULY9NRE");
    EXPECT_EQ(fwutil::ReadRegistryCrypt(key, "Stored"), "Gerüst");
    // Deciphers to 0061, the code of a.
    platform::Registry::WriteString(key, "Stored", "Q6WI");
    EXPECT_EQ(fwutil::ReadRegistryCrypt(key, "Stored"), "a");
    // A single character left over after the groups is not read.
    platform::Registry::WriteString(key, "Stored", "Q6WIQ");
    EXPECT_EQ(fwutil::ReadRegistryCrypt(key, "Stored"), "a");
    // Edited into characters outside the cipher alphabet: they pass
    // unchanged, so the hexadecimal reading fails with a clear message.
    platform::Registry::WriteString(key, "Stored", "Q6W#");
    EXPECT_THROW(fwutil::ReadRegistryCrypt(key, "Stored"), common::Exception);
    platform::Registry::WriteDword(key, "Number", 5);
    // A value of another registry type is an error, in contrast to a missing one, which reads as
    // empty.
    EXPECT_THROW(fwutil::ReadRegistryCrypt(key, "Number"), common::Exception);
}

TEST(RegistryCrypt, AlphabetsAreSettings) {
    const std::string key = "Software\\Fernwald\\Test";
    // Written before the setting changes and read again at the very end, once the setting is gone.
    fwutil::WriteRegistryCrypt(key, "Default", "Hi");
    // Another pair of alphabets gives another stored value, readable with it.
    platform::Registry::WriteString(fwutil::kSettingsKey, "CryptCipherAlphabet",
                                    "6IYO4LBS8PF2CUDN5GVH1JT9ARXE3KWM7ZQ");
    fwutil::WriteRegistryCrypt(key, "Other", "Hi");
    EXPECT_NE(platform::Registry::ReadString(platform::Hive::CurrentUser, key, "Other"),
              platform::Registry::ReadString(platform::Hive::CurrentUser, key, "Default"));
    EXPECT_EQ(fwutil::ReadRegistryCrypt(key, "Other"), "Hi");
    // A setting that is no alphabet is refused, never used.
    platform::Registry::WriteString(fwutil::kSettingsKey, "CryptCipherAlphabet", "ABCA");
    EXPECT_THROW(fwutil::WriteRegistryCrypt(key, "Bad", "x"), common::Exception);
    // Deleted before the last check, which needs the default alphabets again; while the refused
    // setting stood, reading would have no valid pair to work with.
    platform::Registry::DeleteValue(fwutil::kSettingsKey, "CryptCipherAlphabet");
    EXPECT_EQ(fwutil::ReadRegistryCrypt(key, "Default"), "Hi");
}

// ----------------------------------------------------- measured times

class MeasuredTimes : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = fs::current_path() / "articles.sqlite";
        // The tests share this file name, and CREATE TABLE would fail on a table left by an
        // earlier run.
        fs::remove(file_);
        auto db = platform::Database::Open(file_, platform::OpenMode::ReadWriteCreate);
        // The defaults let a group that was never written show as zeros in Row. The last two
        // articles, A"1 and A, begin alike, so an update that took the quotation mark for the end
        // of the number would land in the wrong row.
        db.ExecScript(
            "CREATE TABLE Articles (Manufact_No INTEGER, System_No INTEGER, Article_No TEXT,"
            " u_t_hor REAL DEFAULT 0, u_t_ver REAL DEFAULT 0, u_t_han REAL DEFAULT 0,"
            " u_t_count INTEGER DEFAULT 0, u_t_datetime TEXT DEFAULT '',"
            " c_t_hor REAL DEFAULT 0, c_t_ver REAL DEFAULT 0, c_t_han REAL DEFAULT 0,"
            " c_t_count INTEGER DEFAULT 0, c_t_datetime TEXT DEFAULT '');"
            "INSERT INTO Articles (Manufact_No, System_No, Article_No) VALUES"
            " (1, 2, '102001'), (1, 2, '102002'), (1, 2, 'A\"1'), (1, 2, 'A');");
    }
    // Joins ten columns with spaces: for the u group and then the c group, three averages, the
    // count, and 1 or 0 for whether a date is stored. The date itself changes from run to run and
    // could not be compared.
    std::string Row(const char* article) {
        auto db = platform::Database::Open(file_, platform::OpenMode::ReadOnly);
        auto row = db.Prepare(
            "SELECT u_t_hor, u_t_ver, u_t_han, u_t_count, u_t_datetime <> '',"
            " c_t_hor, c_t_ver, c_t_han, c_t_count, c_t_datetime <> ''"
            " FROM Articles WHERE Article_No = ?");
        // Parameters are counted from 1, while the columns read below are counted from 0.
        row.Bind(1, std::string(article));
        EXPECT_TRUE(row.Step());
        std::string text;
        for (int i = 0; i < 10; ++i) text += (i ? " " : "") + row.Text(i);
        return text;
    }
    fs::path file_;
};

TEST_F(MeasuredTimes, AveragesOfTheGroupsThatPass) {
    // Each result carries two groups, u and c, and each is judged by itself: its count and its
    // times must not be zero, and the article number must not be empty. A group left out of the
    // input does not pass either.
    const auto list = fwutil::TCTMeasurmentResultList::FromJson(R"({"measurmentresults":[
        {"manno":1,"sysno":2,"artno":"102001","u_t_hor":10,"u_t_ver":20,"u_t_han":5,
         "u_t_count":3,"c_t_hor":4,"c_t_ver":4,"c_t_han":4,"c_t_count":2},
        {"manno":1,"sysno":2,"artno":"102002","u_t_hor":10,"u_t_ver":20,"u_t_han":5,
         "u_t_count":0,"c_t_hor":9,"c_t_ver":3,"c_t_han":1.5,"c_t_count":3},
        {"manno":1,"sysno":2,"artno":"","u_t_hor":1,"u_t_ver":1,"u_t_han":1,"u_t_count":1},
        {"manno":1,"sysno":2,"artno":"A\"1","u_t_hor":1,"u_t_ver":1,"u_t_han":1,"u_t_count":1},
        {"manno":1,"sysno":2,"artno":"102001","u_t_hor":0,"u_t_ver":1,"u_t_han":1,"u_t_count":1}
    ]})");
    ASSERT_EQ(list.measurmentresults.size(), 5u);
    // Counted by result: two groups for the first, one for 102002 because its u count is 0, none
    // without an article number, one for A"1, which has no c group, and none for the last because
    // u_t_hor is 0. That makes 2 + 1 + 0 + 1 + 0 = 4.
    EXPECT_EQ(list.FillInDatabase(file_), 4);
    // The sums are divided by the count and rounded to two places: 10 / 3 is 3.33, 20 / 3 is 6.67
    // and 5 / 3 is 1.67; in the c group 4 / 2 is 2.0. The last result names the same article but
    // did not pass, so it has not overwritten these.
    EXPECT_EQ(Row("102001"), "3.33 6.67 1.67 3 1 2.0 2.0 2.0 2 1");
    // Only the second group of this one.
    EXPECT_EQ(Row("102002"), "0.0 0.0 0.0 0 0 3.0 1.0 0.5 3 1");
    // The quotation mark is part of the number matched, never of the SQL.
    EXPECT_EQ(Row("A\"1"), "1.0 1.0 1.0 1 1 0.0 0.0 0.0 0 0");
    EXPECT_EQ(Row("A"), "0.0 0.0 0.0 0 0 0.0 0.0 0.0 0 0");

    // Three results, two passing in both groups: four statements.
    const auto three = fwutil::TCTMeasurmentResultList::FromJson(R"({"measurmentresults":[
        {"manno":1,"sysno":2,"artno":"A","u_t_hor":1,"u_t_ver":1,"u_t_han":1,"u_t_count":1,
         "c_t_hor":1,"c_t_ver":1,"c_t_han":1,"c_t_count":1},
        {"manno":1,"sysno":2,"artno":"nowhere","u_t_hor":1,"u_t_ver":1,"u_t_han":1,
         "u_t_count":1,"c_t_hor":1,"c_t_ver":1,"c_t_han":1,"c_t_count":1},
        {"manno":0,"sysno":2,"artno":"A","u_t_hor":1,"u_t_ver":1,"u_t_han":1,"u_t_count":1}]})");
    // Statements are counted, not changed rows: the article called nowhere matches no row and
    // still adds two. With two for A and none for the result whose manufacturer number is 0, the
    // sum is 4.
    EXPECT_EQ(three.FillInDatabase(file_), 4);

    EXPECT_THROW(fwutil::TCTMeasurmentResultList::FromJson("[]"), common::Exception);
    // Opening must not create the file, or a wrong path would leave an empty database behind
    // instead of an error; the next line checks that none has appeared.
    EXPECT_THROW(three.FillInDatabase(fs::current_path() / "missing.sqlite"), std::exception);
    EXPECT_FALSE(fs::exists(fs::current_path() / "missing.sqlite"));
}

}  // namespace
