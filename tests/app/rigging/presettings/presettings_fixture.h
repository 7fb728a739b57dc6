// The sample house opened through the document, with the presettings link
// installed and a kernel whose presettings dialogs open and answer as a
// script says (the library's own dialog exports are stubs that never open).
// The script plays the kernel's side: it keeps what the link hands over,
// changes it as a planner would, and reports through the kind-5 callback.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/doc/document/document_services.h"
#include "app/rigging/presettings/presettings_link.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "tests/app/doc/document/document_fixture.h"

class ScriptedKernelDialogs {
public:
    std::vector<std::string> calls;
    int scaffoldAnswer = 1;
    int extensionAnswer = 1;
    int measuresAnswer = 1;
    ScaffoldDialogRecord* record = nullptr;
    KindCodeTable* table = nullptr;
    std::vector<MeasurementTransferRec> sent;    // "P" records, in order
    std::deque<MeasurementTransferRec> answers;  // what "G" answers
    bool endless = false;                        // "G" never stops answering

    PresettingsKernel Port() {
        PresettingsKernel k;
        k.scaffoldShow = [this](int32_t, ScaffoldDialogRecord* r) {
            calls.push_back("scaffoldShow");
            record = r;
            return scaffoldAnswer;
        };
        k.scaffoldRefresh = [this] {
            calls.push_back("scaffoldRefresh " + std::to_string(record ? record->Manufact_No : 0));
        };
        k.extensionShow = [this](int32_t, int32_t m, int32_t s, KindCodeTable* t,
                                 ScaffoldDialogRecord* r) {
            calls.push_back("extensionShow " + std::to_string(m) + "," + std::to_string(s));
            table = t;
            record = r;
            return extensionAnswer;
        };
        k.extensionRefresh = [this](int32_t m, int32_t s) {
            calls.push_back("extensionRefresh " + std::to_string(m) + "," + std::to_string(s));
        };
        k.transferMeasurements = [this](MeasurementTransferRec* r) {
            if (r->Cmd == 'P') {
                sent.push_back(*r);
                return 1;
            }
            if (endless) {
                *r = MeasurementTransferRec{'G', 'S', {0, 0}, 2572, 1, 0, 1};
                return 1;
            }
            if (answers.empty()) return 0;
            *r = answers.front();
            answers.pop_front();
            return 1;
        };
        k.measuresShow = [this](int32_t, int32_t m, int32_t s) {
            calls.push_back("measuresShow " + std::to_string(m) + "," + std::to_string(s));
            return m < 0 ? 0 : measuresAnswer;
        };
        k.measuresRefresh = [this](int32_t m, int32_t s) {
            calls.push_back("measuresRefresh " + std::to_string(m) + "," + std::to_string(s));
        };
        k.setDbLanguage = [this](const char* language) {
            calls.push_back(std::string("setDbLanguage ") + language);
        };
        return k;
    }

    void Answer(char kind, int32_t measurement, int32_t anchorGrid, int32_t serviceNo,
                int32_t priority) {
        answers.push_back(MeasurementTransferRec{
            'G', kind, {0, 0}, measurement, anchorGrid, serviceNo, priority});
    }
};

// A dialog reports through the callback as the kernel calls it: mode is the
// stripe whose list field names the undo step, stripe -1, *a the dialog,
// *b the action (0 apply, 1 apply and close, 2 close).
inline void Report(int dialog, int action, int mode = 1,
                   void (*callback)(int32_t, int32_t, int32_t*, int32_t*) = &PresettingsCallback) {
    int32_t a = dialog;
    int32_t b = action;
    callback(mode, -1, &a, &b);
}

class PresettingsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        InstallPresettingsLink();
        previous_ = SetPresettingsKernel(kernel.Port());
        ResetPresettingsTexts();
        OpenSample(*doc);
        view.hints.clear();
        boxes->Clear();
        kernel.calls.clear();
    }

    void TearDown() override {
        // Whatever a test left open is closed the way the dialogs close.
        for (int dialog = 1; dialog <= 3; ++dialog) Report(dialog, 2);
        ResetPresettingsTexts();
        ResetPresettingsStripe();
        SetPresettingsKernel(previous_);
        DocumentTest::TearDown();
    }

    static std::string SamplePath() {
        return std::string(CORVANE_SOURCE_DIR) + "/data/samples/house.tkp";
    }
    static void OpenSample(CVELMDoc& d) { ASSERT_TRUE(d.OnOpenDocument(SamplePath())); }

    std::filesystem::path Scratch(const std::string& name) const {
        return std::filesystem::current_path() / name;
    }

    // Saves the document and opens the file in a new document.
    std::unique_ptr<CVELMDoc> SavedAndReopened() {
        const std::string file = Scratch("saved.tkp").string();
        EXPECT_TRUE(doc->OnSaveDocument(file));
        auto reopened = std::make_unique<CVELMDoc>();
        EXPECT_TRUE(reopened->OnOpenDocument(file));
        return reopened;
    }

    // The text of the last undo step.
    std::string LastUndoText() const { return doc->GetUndoDescription(); }

    // The application whose (headless) backend runs file dialogs.
    platform::Application app{"TEKRIN"};
    ScriptedKernelDialogs kernel;

private:
    PresettingsKernel previous_;
};
