// A four-wall house built in code, with the rigging link installed and the
// real kernel given the kernel's test catalogue with the bay lengths of every
// length kind added (catalogue.sql beside this file holds only the additions).
#pragma once

#include <filesystem>
#include <string>

#include "app/rigging/link/rigging_link.h"
#include "platform/base/files.h"
#include "tests/app/doc/document/document_fixture.h"
#include "tests/rigging/driver/catalogue_db.h"

class RiggingLinkTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        InstallRiggingLink();
        RegisterRiggingCallbacks();
        static const std::filesystem::path catalogue = MakeLinkCatalogue();
        SetRiggingCatalogueFolder(catalogue);
        setMain_Path_Scaf(catalogue.string().c_str(), 0);
        BuildHouse();
        g_CurrentDoc = doc.get();
        boxes->Clear();
    }

    // The kernel's test catalogue plus the bay lengths of every length kind
    // (catalogue.sql beside this file).
    static std::filesystem::path MakeLinkCatalogue() {
        namespace fs = std::filesystem;
        const fs::path combined = fs::current_path() / "link_catalogue.sql";
        platform::WriteFileAtomic(
            combined,
            platform::ReadFile(rigtest::FixturePath("catalogue.sql")).value() + "\n" +
                platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) /
                                   "tests/app/rigging/link/catalogue.sql")
                    .value());
        return rigtest::MakeCatalogue(fs::current_path() / "catalogue", combined);
    }

    void TearDown() override {
        MeasuringPass = false;
        g_NewFieldDivision = false;
        DocumentTest::TearDown();
    }

    // Texts of the boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& request : boxes->Shown()) texts.push_back(request.text);
        return texts;
    }
};
