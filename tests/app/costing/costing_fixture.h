// A small rigged project built by hand for the costing tests: one wall of
// 5 m by 4 m with stripe 1, whose scaffold grid is filled through the
// rigging link's callbacks exactly as a rigging run fills it: post lines 0
// and 2 with frames on four levels (2.0, 2.0, 2.0 and 1.5 m high), bay 1
// of 2.50 m with a deck on every level and side protection on the top
// level, and an anchor on post line 0 at level 1.  The catalogue, the
// costing rates and the lift are the test's own (catalogue.sql beside this
// file, and the INI texts below), so every figure can be worked out by hand.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/costing/catalogue_access.h"
#include "app/costing/costing_services.h"
#include "app/costing/service_table.h"
#include "app/doc/calc_defaults.h"
#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/model/gl_settings.h"
#include "app/rigging/link/rigging_link.h"
#include "platform/base/files.h"
#include "platform/ui/message_box.h"

namespace costing_test {

namespace fs = std::filesystem;

inline constexpr const char* kCalculatIni =
    "[Calculation]\n"
    "Company=Gerüstbau Test\n"
    "Company_currency=€\n"
    "BasicAvailabilityWeeks=4\n"
    "Erection_Factor=50\n"
    "Time_decrease=20\n"
    "Rent_per_week=0.5\n"
    "Horizontal_time_per_t=30\n"
    "Assembly_Wage_per_hour=40\n"
    "Carrier_wage_per_hour=30\n"
    "Daily_working_hours=9\n"
    "Assembly_persons=2\n"
    "Carrier_persons=1\n"
    "V_transport_price_per_t_km=0\n"
    "V_loading_time_per_t=60\n"
    "V_average_capacity_in_t=0.1\n";

inline constexpr const char* kLiftsIni =
    "[Lift1]\n"
    "Lift_No=1\n"
    "Lift_Name=Testaufzug\n"
    "Lift_persons=2\n"
    "Max_using_height_in_m=20\n"
    "Average_capacity_in_kg=50\n"
    "Carriage_loading_time=2\n"
    "Lift_erection_time=30\n"
    "Rail_erection_time=6\n"
    "Speed_in_m_per_min=20\n"
    "Deceleration_per_level=0\n"
    "Rail_length=2\n";

// The test catalogue, built once per test process in its scratch folder.
inline fs::path TestCatalogue() {
    static const fs::path file = [] {
        const fs::path db = fs::current_path() / "costing_catalogue.db";
        fs::remove(db);
        const auto sql =
            platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) / "tests/app/costing/catalogue.sql");
        sqlite3* handle = nullptr;
        char* error = nullptr;
        if (!sql || sqlite3_open(db.c_str(), &handle) != SQLITE_OK ||
            sqlite3_exec(handle, sql->c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << "test catalogue: " << (error ? error : "cannot build");
        }
        sqlite3_free(error);
        sqlite3_close(handle);
        return db;
    }();
    return file;
}

// A component as the kernel reports it.
struct Comp {
    int column;
    int level;
    char extKind;
    int extTyp;
    int serviceNo;
    char wKind = 'S';
    char neighbour = ' ';
    int extNo = 0;
    int aiWidth = 0;
    char fieldKind = 'H';
};

class CostingTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GLSettings = GL_Settings{};
        g_DocumentServices = DocumentServices{};
        platform::WriteFileAtomic("CALCULAT.INI", kCalculatIni);
        platform::WriteFileAtomic("LIFTS.INI", kLiftsIni);
        ASSERT_TRUE(g_CalcDefaults.ReadCalculationIni("CALCULAT.INI"));
        g_DocumentServices.languageIniPath =
            std::string(CORVANE_SOURCE_DIR) + "/data/install/LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = fs::current_path() / "LIFTS.INI";
        Catalogue().database = TestCatalogue();
        InstallCostingServices(g_DocumentServices);
        ProgramServiceTable().Clear();
        doc = MakeDocument();
        ASSERT_TRUE(doc->OnNewDocument());
        g_CurrentDoc = doc.get();
        BuildWall();
    }

    void TearDown() override {
        doc.reset();
        g_CurrentDoc = nullptr;
        g_DocumentServices = DocumentServices{};
        Catalogue() = CatalogueAccess{};
        ProgramServiceTable().Clear();
    }

    virtual std::unique_ptr<CVELMDoc> MakeDocument() { return std::make_unique<CVELMDoc>(); }

    // Wall 1, 5 m long and 4 m high, with its stripe and stripe settings:
    // system 1/2, wrench 19, levels of 2.00 m ('Z') and 1.50 m ('G'), the
    // main service 116 and the measurements the measuring pass would give.
    void BuildWall() {
        doc->m_bNewWallCircular = false;
        doc->m_NewWallPoints = {t_Point{0, 0, 0}, t_Point{0, 0, 4}, t_Point{5, 0, 0},
                                t_Point{5, 0, 4}};
        ASSERT_TRUE(doc->NewWall(nullptr));
        settings = doc->GetStripeSettings(1);
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(doc->GetStripe(1), nullptr);
        settings->Manufact_No = 1;
        settings->System_No = 2;
        settings->Wrench_Size = 19;
        settings->LF_Kinds.Clear();
        settings->LF_Kinds.Add(std::make_unique<TLF_Kind>('A', 'H', 'S', 'S', 730, 2000));
        settings->LF_Kinds.Add(std::make_unique<TLF_Kind>('Z', 'H', 'S', 'S', 730, 2000));
        settings->LF_Kinds.Add(std::make_unique<TLF_Kind>('G', 'H', 'S', 'S', 730, 1500));
        settings->Main_Service_No = 116;
        settings->WandLaenge = 5000;
        settings->DurchWandHoehe = 4000;
        settings->DurchWandNiveau = 0;
    }

    // The grid of stripe 1 through PutField and PutComp, as a run reports it.
    void RigByHand(const std::vector<Comp>& extra = {}) {
        const auto field = [](int depth, int column, int level) {
            TFieldRec rec{};
            rec.StripeNo = 1;
            rec.DepthNo = depth;
            rec.ColumnNo = column;
            rec.LevelNo = level;
            return rec;
        };
        TFieldRec stripe = field(1, 3, 4);
        stripe.W_Kind = 'X';
        ASSERT_TRUE(PutField(&stripe));
        TFieldRec depth = field(0, -1, -1);
        depth.Width = 0.73f;
        depth.W_Kind = 'H';
        ASSERT_TRUE(PutField(&depth));
        for (int c = 0; c < 3; ++c) {
            TFieldRec column = field(0, c, -1);
            column.Length = c == 1 ? 2.5f : 0.0f;
            column.L_Kind = c == 1 ? 'S' : 'X';
            column.W_Kind = 'H';
            ASSERT_TRUE(PutField(&column));
            for (int l = 0; l < 4; ++l) {
                TFieldRec level = field(0, c, l);
                level.Y_Pos = level.Height = l == 3 ? 1.5f : 2.0f;
                level.Width = 0.73f;
                level.W_Kind = 'S';
                level.H_Kind = 'S';
                level.Level_Kind = l == 3 ? 'A' : 'Z';
                ASSERT_TRUE(PutField(&level));
            }
        }
        std::vector<Comp> comps;
        for (int l = 0; l < 4; ++l) {
            comps.push_back({0, l, 'R', 501, 116});
            if (l == 1) comps.push_back({0, l, 'V', 6, 116});
            comps.push_back({1, l, 'B', 411, 116});
            if (l == 3) comps.push_back({1, l, 'G', 251, 161});
            comps.push_back({2, l, 'R', 501, 116});
        }
        comps.insert(comps.end(), extra.begin(), extra.end());
        for (const Comp& c : comps) {
            TCompRec rec{};
            rec.StripeNo = 1;
            rec.DepthNo = 0;
            rec.ColumnNo = c.column;
            rec.LevelNo = c.level;
            rec.ServiceNo = c.serviceNo;
            rec.FExtTyp = c.extTyp;
            rec.ExtNo = c.extNo;
            rec.AI_Width = c.aiWidth;
            rec.ExtKind = c.extKind;
            rec.W_Kind = c.wKind;
            rec.FieldKind = c.fieldKind;
            rec.Neighbour_Kind = c.neighbour;
            ASSERT_TRUE(PutComp(&rec));
        }
        doc->m_bScaffoldExists = true;
    }

    // Rigged, catalogue read, lists built: what a finished run leaves.
    void RigAndLoad() {
        RigByHand();
        ASSERT_TRUE(g_DocumentServices.loadConstructions(*doc));
        doc->RebuildScaffoldLists();
    }

    TSection& Erection() const { return *doc->m_Erections.GetAt(0); }
    TSection& Dismantlement() const { return *doc->m_Dismantlements.GetAt(0); }
    TLevel* Level(int column, int level) const {
        return doc->GetStripe(1)->Scaffold->GetLevel(0, column, level);
    }

    platform::ScopedHeadlessMessageBoxes boxes;
    std::unique_ptr<CVELMDoc> doc;
    TStripeSettings* settings = nullptr;
};

// The lines the program log receives while `work` runs.
template <class F>
std::string LogOf(F work) {
    const fs::path file = fs::current_path() / "VelmLog.txt";
    fs::remove(file);
    g_Log.Open(file.string(), "a");
    work();
    g_Log.Close();
    return platform::ReadFile(file).value_or("");
}

// The row of an article in a material list, or null.
inline const TMaterialListObject* Row(const TSection& section, const std::string& key) {
    return section.MaterialList.FindObject(key);
}

}  // namespace costing_test
