// The sample house opened through the document, an application on the
// headless backend for the dialogs, and the test catalogue with bay lengths
// of every kind for the field-length dialog.
#pragma once

#include <filesystem>
#include <string>

#include "app/rigging/link/rigging_link.h"
#include "platform/base/files.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "tests/app/doc/document/document_fixture.h"
#include "tests/rigging/driver/catalogue_db.h"

// Prepares each test in a fixed order: the base document setup, then the catalogue folder, then
// opening the sample house, which must succeed for the rest of the setup to run. Message boxes
// recorded up to then are cleared last, so BoxTexts starts empty for the test body. TearDown
// resets the catalogue folder before the base cleans up.
class DialogsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // A function-local static: the first test in the process builds the catalogue, and later
        // ones reuse its path.
        static const std::filesystem::path catalogue = MakeCatalogue();
        SetRiggingCatalogueFolder(catalogue);
        ASSERT_TRUE(
            doc->OnOpenDocument(std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp"));
        boxes->Clear();
    }

    void TearDown() override {
        SetRiggingCatalogueFolder({});
        DocumentTest::TearDown();
    }

    static std::filesystem::path MakeCatalogue() {
        namespace fs = std::filesystem;
        const fs::path combined = fs::current_path() / "dialogs_catalogue.sql";
        // The newline keeps the end of the first SQL file from running into the start of the
        // second.
        platform::WriteFileAtomic(
            combined, platform::ReadFile(rigtest::FixturePath("catalogue.sql")).value() + "\n" +
                          platform::ReadFile(fs::path(CORVANE_SOURCE_DIR) /
                                             "tests/app/rigging/link/catalogue.sql")
                              .value());
        return rigtest::MakeCatalogue(fs::current_path() / "catalogue", combined);
    }

    std::unique_ptr<CVELMDoc> SavedAndReopened() {
        const std::string file = (std::filesystem::current_path() / "saved.tkp").string();
        EXPECT_TRUE(doc->OnSaveDocument(file));
        // A second document reads the file, so a test compares what reached the disk, not what doc
        // holds in memory.
        auto reopened = std::make_unique<CVELMDoc>();
        EXPECT_TRUE(reopened->OnOpenDocument(file));
        return reopened;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& r : boxes->Shown()) texts.push_back(r.text);
        return texts;
    }

    platform::Application app{"TEKRIN"};
};
