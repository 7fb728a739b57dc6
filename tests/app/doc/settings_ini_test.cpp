/*
 * Checks how the readers for lifts, languages and calculation defaults treat complete, faulty,
 * empty and absent ini files. Inputs are written to the current directory with WriteFile, and
 * message boxes are captured so that their texts or their number can be compared. The capture must
 * exist before a reader is called. The tests pin down where a reader falls back to built-in
 * values, which messages it then shows, and how units, encodings and number notations are
 * converted. The last test runs all three readers on the shipped files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/doc/calc_defaults.h"
#include "app/doc/lifts_ini.h"
#include "app/doc/number_texts.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and code page bytes exactly as given. The temporary stream closes at
// the end of its statement, so the file is complete before a reader opens it. An existing file of
// that name is overwritten, which the loops that reuse one name depend on.
fs::path WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path p = fs::current_path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::vector<std::string> Texts(const platform::HeadlessMessageBoxes& boxes) {
    std::vector<std::string> out;
    for (const auto& b : boxes.Shown()) out.push_back(b.text);
    return out;
}

// The message contains the path as passed in, so a test has to give the same path object to the
// reader and to this helper.
std::string Missing(const fs::path& p) {
    return "Es gibt fehlende oder unzulässige Feldangaben in der Datei " + p.string();
}

// The two blanks before the quoted path are part of the expected text.
std::string CannotOpen(const fs::path& p) {
    return "Fehler beim Öffnen der Datei  '" + p.string() + "'";
}

void ExpectBuiltInLifts(const TLiftArray& lifts) {
    // A failed ASSERT leaves only this helper, not the calling test. It keeps the indexing below
    // within the list.
    ASSERT_EQ(lifts.size(), 4u);
    EXPECT_EQ(lifts[0]->Lift_Name, "Handtransport");
    EXPECT_EQ(lifts[0]->Deceleration_per_level, 1);
    EXPECT_EQ(lifts[1]->Lift_Name, "Geda Mini 60 S");
    // Times are held in hours: this is 52 minutes, the rail time below is 10 minutes, and
    // 4.4166665 is 4 hours 25 minutes.
    EXPECT_FLOAT_EQ(lifts[1]->Lift_erection_time, 0.8666667f);
    EXPECT_EQ(lifts[2]->Rail_length, 2);
    EXPECT_FLOAT_EQ(lifts[2]->Rail_erection_time, 0.16666667f);
    EXPECT_EQ(lifts[3]->Lift_No, 4);
    EXPECT_EQ(lifts[3]->Max_using_height_in_m, 100);
    EXPECT_FLOAT_EQ(lifts[3]->Lift_erection_time, 4.4166665f);
    EXPECT_EQ(lifts[3]->Speed_in_m_per_min, 32);
}

TEST(LiftsIni, BuiltInLiftsWhenTheFileCannotBeUsed) {
    platform::ScopedHeadlessMessageBoxes boxes;
    const fs::path missing = fs::current_path() / "no-LIFTS.INI";
    TLiftArray lifts;
    ReadLiftsIni(missing, lifts);
    ExpectBuiltInLifts(lifts);

    // A later [Lift2] does not rescue a file that begins with [Hoist1]. The other way round,
    // LiftsFromTheFile accepts [Other] after [Lift1].
    const fs::path hoist = WriteFile("hoist.ini", "[Hoist1]\nLift_No=5\n[Lift2]\n");
    TLiftArray fromHoist;
    ReadLiftsIni(hoist, fromHoist);
    ExpectBuiltInLifts(fromHoist);

    const fs::path empty = WriteFile("empty-lifts.ini", "; no sections\n");
    TLiftArray fromEmpty;
    ReadLiftsIni(empty, fromEmpty);
    EXPECT_EQ(fromEmpty.size(), 4u);

    // One message per failed read, in call order. An absent file gives only the open error here,
    // while the calculation reader adds the second message.
    EXPECT_EQ(Texts(*boxes),
              (std::vector<std::string>{CannotOpen(missing), Missing(hoist), Missing(empty)}));
}

TEST(LiftsIni, LiftsFromTheFile) {
    platform::ScopedHeadlessMessageBoxes boxes;
    std::string many;
    for (int i = 0; i < 80; ++i) {  // far more section names than 500 characters hold
        many += "[Lift_with_a_rather_long_section_name_" + std::to_string(i) +
                "]\nLift_No=" + std::to_string(i) + "\n";
    }
    const fs::path file = WriteFile("lifts.ini",
                                    "[Lift1]\r\nLift_No=7\r\n"
                                    "[Other]\r\nLift_No = 9\r\nLift_Name=Alimak Scando\r\n"
                                    "Lift_erection_time=90\r\nRail_erection_time=12.5min\r\n"
                                    "Average_capacity_in_kg=450.5\r\nSpeed_in_m_per_min=abc\r\n" +
                                        many);
    TLiftArray lifts;
    lifts.push_back(std::make_unique<TLift>());  // the list is appended to, not replaced
    ReadLiftsIni(file, lifts);
    // One lift already in the list, two from the sections written out above and 80 from the loop.
    ASSERT_EQ(lifts.size(), 1u + 2u + 80u);
    // Index 0 is the lift that was there before. This section gives only Lift_No, so the other
    // values are the defaults for absent keys.
    const TLift& first = *lifts[1];
    EXPECT_EQ(first.Lift_No, 7);
    EXPECT_EQ(first.Lift_Name, "Default Manual Transport");
    EXPECT_EQ(first.Lift_persons, 3);
    EXPECT_EQ(first.Max_using_height_in_m, 12);
    EXPECT_FLOAT_EQ(first.Average_capacity_in_kg, 20.0f);
    EXPECT_EQ(first.Speed_in_m_per_min, 15);
    EXPECT_EQ(first.Deceleration_per_level, 1);
    EXPECT_EQ(first.Lift_erection_time, 0.0f);
    EXPECT_EQ(first.Rail_length, 0);
    const TLift& second = *lifts[2];
    EXPECT_EQ(second.Lift_No, 9);
    EXPECT_EQ(second.Lift_Name, "Alimak Scando");
    // The file gives minutes and the lift holds hours: 90 / 60 = 1.5.
    EXPECT_FLOAT_EQ(second.Lift_erection_time, 1.5f);
    // The number at the start of "12.5min" is used and the rest ignored, unlike in the calculation
    // file, where trailing text makes a value invalid.
    EXPECT_FLOAT_EQ(second.Rail_erection_time, 12.5f / 60.0f);
    EXPECT_FLOAT_EQ(second.Average_capacity_in_kg, 450.5f);
    // A value without a number gives 0, not the default of 15 that an absent key gets, and it
    // causes no message.
    EXPECT_EQ(second.Speed_in_m_per_min, 0);
    EXPECT_EQ(lifts.back()->Lift_No, 79);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST(LiftsIni, EmptyValueGivesZeroAndOneMessageAfterAllLifts) {
    platform::ScopedHeadlessMessageBoxes boxes;
    const fs::path file =
        WriteFile("lifts-empty.ini", "[Lift1]\nLift_persons=\n[Lift2]\nLift_Name=\nRail_length=\n");
    TLiftArray lifts;
    ReadLiftsIni(file, lifts);
    ASSERT_EQ(lifts.size(), 2u);
    // An empty value differs from an absent key: absent would leave 3 persons, empty gives 0.
    EXPECT_EQ(lifts[0]->Lift_persons, 0);
    EXPECT_EQ(lifts[1]->Lift_Name, "");
    // Three empty values in two sections still lead to a single message.
    EXPECT_EQ(Texts(*boxes), std::vector<std::string>{Missing(file)});
}

TEST(LanguagesIni, FromFileOrBuiltIn) {
    // The currency is handed to the reader. The pairs are the expected list, while country and
    // symbol are the expected outputs for the entry that matches this currency.
    struct Case {
        const char* name;
        std::string content;  // empty: no file
        std::string currency;
        std::vector<std::string> pairs;
        std::string country;
        std::string symbol;
        int messages;
    };
    // Without usable entries the three built-in pairs are used, and the currency still picks among
    // them: "$" gives US. In Windows-1252 the bytes 0x80 and 0xA3 are the euro and pound signs,
    // and they come out as UTF-8. When several entries match, the first one counts. Letter case is
    // ignored in the comparison, but the symbol keeps the spelling of the file.
    const Case cases[] = {
        {"none", "", "\u20ac", {"US=$", "DE=\u20ac", "UK=\u00a3"}, "DE", "\u20ac", 1},
        {"no keys",
         "[Languages]\n[Other]\nDE=x\n",
         "$",
         {"US=$", "DE=\u20ac", "UK=\u00a3"},
         "US",
         "$",
         1},
        {"windows code page",
         "[Languages]\r\nAT=\x80\r\nGB=\xa3\r\n",
         "\u00a3",
         {"AT=\u20ac", "GB=\u00a3"},
         "GB",
         "\u00a3",
         0},
        {"utf-8", "[Languages]\nAT=\u20ac\n", "\u20ac", {"AT=\u20ac"}, "AT", "\u20ac", 0},
        {"first match wins",
         "[Languages]\nUS=$\nCA=$\nXX=\n",
         "$",
         {"US=$", "CA=$", "XX="},
         "US",
         "$",
         0},
        {"no match", "[Languages]\nCH=CHF\n", "\u20ac", {"CH=CHF"}, "keep", "keep", 0},
        {"case ignored", "[languages]\nCH=chf\n", "CHF", {"CH=chf"}, "CH", "chf", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedHeadlessMessageBoxes boxes;
        const fs::path path = c.content.empty() ? fs::current_path() / "no-LANGUAGE.INI"
                                                : WriteFile("language.ini", c.content);
        TLanguageArray languages;
        // Both outputs start with a marker, so the case without a match can show that the reader
        // leaves them untouched.
        std::string country = "keep";
        std::string symbol = "keep";
        ReadLanguagesIni(path, c.currency, languages, country, symbol);
        std::vector<std::string> pairs;
        for (const auto& l : languages) pairs.push_back(l.Country + "=" + l.Currency);
        EXPECT_EQ(pairs, c.pairs);
        EXPECT_EQ(country, c.country);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(static_cast<int>(boxes->Shown().size()), c.messages);
    }
}

// GoogleTest creates a new fixture object for each test, so the capture is in place before the
// body runs and no message carries over to the next test.
class CalculationIni : public ::testing::Test {
protected:
    platform::ScopedHeadlessMessageBoxes boxes;
};

TEST_F(CalculationIni, MissingFileKeepsDefaultsAndShowsBothMessages) {
    const fs::path missing = fs::current_path() / "no-CALCULAT.INI";
    TCalcDefaults calc;
    EXPECT_FALSE(calc.ReadCalculationIni(missing));
    EXPECT_EQ(calc.Company_currency, "\u20ac");
    EXPECT_EQ(calc.BasicAvailabilityWeeks, 4);
    EXPECT_FLOAT_EQ(calc.Erection_Factor, 60.0f);
    // Held in hours, so the default is 20 minutes.
    EXPECT_FLOAT_EQ(calc.Horizontal_time_per_t, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(calc.V_loading_time_per_t, 0.5f);
    EXPECT_FLOAT_EQ(calc.Rent_per_week, 0.45f);
    EXPECT_EQ(calc.Assembly_persons, 3);
    // The order counts: first the open error, then the message about missing entries.
    EXPECT_EQ(Texts(*boxes), (std::vector<std::string>{CannotOpen(missing), Missing(missing)}));
}

// The file exists, so there is no open error, only the message about missing entries.
TEST_F(CalculationIni, EmptyFileShowsOneMessage) {
    const fs::path empty = WriteFile("calc-empty.ini", "");
    TCalcDefaults calc;
    EXPECT_FALSE(calc.ReadCalculationIni(empty));
    EXPECT_FLOAT_EQ(calc.Horizontal_time_per_t, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(calc.V_average_capacity_in_t, 4.0f);
    EXPECT_EQ(Texts(*boxes), std::vector<std::string>{Missing(empty)});
}

TEST_F(CalculationIni, FullFileInEitherEncoding) {
    // The values mix decimal comma and decimal point, and both must be read. The euro placeholder
    // and the company name are replaced in the loop by the bytes of each encoding.
    const std::string body =
        "[Calculation]\r\n"
        "Company=Gerüstbau Nord\r\n"
        "Company_currency=@EURO@\r\n"
        "BasicAvailabilityWeeks=6\r\n"
        "Erection_Factor=60,5\r\n"
        "Time_decrease=2.5\r\n"
        "Rent_per_week=0,5\r\n"
        "Horizontal_time_per_t=30\r\n"
        "Assembly_Wage_per_hour=38,50\r\n"
        "Carrier_wage_per_hour=29.75\r\n"
        "Daily_working_hours=8\r\n"
        "Assembly_persons=4\r\n"
        "Carrier_persons=2\r\n"
        "V_transport_price_per_t_km=0,1234\r\n"
        "V_loading_time_per_t=15\r\n"
        "V_average_capacity_in_t=7.5\r\n";
    struct Encoding {
        const char* name;
        std::string euro;
        std::string company;
    };
    const Encoding encodings[] = {{"utf-8", "\u20ac", "Gerüstbau Nord"},
                                  {"windows-1252", "\x80",
                                   "Ger\xfc"
                                   "stbau Nord"}};
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        std::string text = body;
        text.replace(text.find("@EURO@"), 6, e.euro);
        // The length is taken from the string because "ü" occupies two bytes in UTF-8; counting
        // letters would leave one byte behind.
        text.replace(text.find("Gerüstbau Nord"), std::string("Gerüstbau Nord").size(), e.company);
        const fs::path file = WriteFile("calc-full.ini", text);
        TCalcDefaults calc;
        EXPECT_TRUE(calc.ReadCalculationIni(file));
        // The expected texts are the same for both encodings: whatever the file uses, the result
        // is UTF-8.
        EXPECT_EQ(calc.Company, "Gerüstbau Nord");
        EXPECT_EQ(calc.Company_currency, "\u20ac");
        EXPECT_EQ(calc.BasicAvailabilityWeeks, 6);
        EXPECT_FLOAT_EQ(calc.Erection_Factor, 60.5f);
        EXPECT_FLOAT_EQ(calc.Time_decrease, 2.5f);
        EXPECT_FLOAT_EQ(calc.Rent_per_week, 0.5f);
        // 30 minutes in the file become 0.5 hours, just as 15 become 0.25 for the loading time.
        EXPECT_FLOAT_EQ(calc.Horizontal_time_per_t, 0.5f);
        // Raw counts ten-thousandths: 38.50 is 385000, and 0.1234 is 1234.
        EXPECT_EQ(calc.Assembly_Wage_per_hour.Raw(), 385000);
        EXPECT_EQ(calc.Carrier_wage_per_hour.Raw(), 297500);
        EXPECT_FLOAT_EQ(calc.Daily_working_hours, 8.0f);
        EXPECT_EQ(calc.Assembly_persons, 4);
        EXPECT_EQ(calc.Carrier_persons, 2);
        EXPECT_EQ(calc.V_transport_price_per_t_km.Raw(), 1234);
        EXPECT_FLOAT_EQ(calc.V_loading_time_per_t, 0.25f);
        EXPECT_FLOAT_EQ(calc.V_average_capacity_in_t, 7.5f);
    }
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(CalculationIni, BadValuesKeepTheirDefaultAndShowOneMessage) {
    // A number has to fill the whole value apart from blanks around it. Trailing text, a fraction
    // for a whole number and a thousands separator are each rejected. The last line is valid and
    // shows that reading goes on after bad values.
    const fs::path file = WriteFile("calc-bad.ini",
                                    "[Calculation]\n"
                                    "BasicAvailabilityWeeks=vier\n"
                                    "Erection_Factor=60,5abc\n"
                                    "Assembly_Wage_per_hour=38 Euro\n"
                                    "Assembly_persons=3.5\n"
                                    "Daily_working_hours=1.000,5\n"
                                    "V_average_capacity_in_t=  6  \n");
    TCalcDefaults calc;
    EXPECT_FALSE(calc.ReadCalculationIni(file));
    EXPECT_EQ(calc.BasicAvailabilityWeeks, 4);
    EXPECT_FLOAT_EQ(calc.Erection_Factor, 60.0f);
    EXPECT_EQ(calc.Assembly_Wage_per_hour.Raw(), 0);
    EXPECT_EQ(calc.Assembly_persons, 3);
    EXPECT_FLOAT_EQ(calc.Daily_working_hours, 9.0f);
    EXPECT_FLOAT_EQ(calc.V_average_capacity_in_t, 6.0f);
    // Five rejected values are reported together in one message.
    EXPECT_EQ(Texts(*boxes), std::vector<std::string>{Missing(file)});
}

TEST_F(CalculationIni, AmountsInTheUsersOwnNotation) {
    UserNumberFormat german;
    german.decimalSeparator = ",";
    german.thousandSeparator = ".";
    // The number format outlives this test, so the previous one is kept and put back.
    const UserNumberFormat previous = SetUserNumberFormat(german);
    const fs::path file =
        WriteFile("calc-amount.ini", "[Calculation]\nAssembly_Wage_per_hour=1.234,50\n");
    TCalcDefaults calc;
    calc.ReadCalculationIni(file);
    // Restored before the check, with no assertion in between that could leave the test early and
    // pass the German notation on to later tests.
    SetUserNumberFormat(previous);
    // 1234.50 in ten-thousandths. The point is taken as a thousands separator only because of the
    // format set above.
    EXPECT_EQ(calc.Assembly_Wage_per_hour.Raw(), 12345000);
}

TEST(InstallFiles, ShippedIniFilesReadWithoutMessages) {
    platform::ScopedHeadlessMessageBoxes boxes;
    const fs::path install = fs::path(CORVANE_SOURCE_DIR) / "data" / "install";
    TCalcDefaults calc;
    EXPECT_TRUE(calc.ReadCalculationIni(install / "CALCULAT.INI"));
    TLiftArray lifts;
    ReadLiftsIni(install / "LIFTS.INI", lifts);
    EXPECT_EQ(lifts.size(), 4u);
    TLanguageArray languages;
    std::string country;
    std::string symbol;
    // Needs the currency read from CALCULAT.INI, so that file has to be read first.
    ReadLanguagesIni(install / "LANGUAGE.INI", calc.Company_currency, languages, country, symbol);
    EXPECT_EQ(country, "DE");
    EXPECT_EQ(symbol, "\u20ac");
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes->Shown().empty()) << Texts(*boxes).front();
}

}  // namespace
