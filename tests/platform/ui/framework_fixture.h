// Small program pieces the framework tests share: a document whose file is
// one line of text, a view that records its hints, and an application on
// the headless backend with an MDI main frame and one template.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/message_box.h"
#include "platform/ui/view.h"

namespace platform::testing {

// Tests map handlers from outside; the classes open up the table.
#define OPEN_HANDLER_TABLE                \
    using CommandTarget::MapCommand;      \
    using CommandTarget::MapCommandRange; \
    using CommandTarget::MapUpdateUI

class TextDoc : public Document {
public:
    OPEN_HANDLER_TABLE;
    std::string text;
    bool failReading = false;
    bool failWriting = false;
    int deleteContentsCalls = 0;

    void DeleteContents() override {
        ++deleteContentsCalls;
        text.clear();
    }
    void Serialize(Archive& ar) override {
        if (ar.IsStoring()) {
            if (failWriting) throw ArchiveError("disk full");
            ar.WriteString(text);
            return;
        }
        std::string line;
        while (ar.ReadString(line)) {
            text += line;
            // Half a document is read when the error strikes.
            if (failReading) throw ArchiveError("bad line");
        }
    }
};

struct HintRecord {
    View* sender;
    long hint;
    void* object;
};

class RecordingView : public View {
public:
    OPEN_HANDLER_TABLE;
    std::vector<HintRecord> hints;
    int initialUpdates = 0;
    std::function<void(long)> onHint;  // extra reaction, for re-entry tests

    void OnInitialUpdate() override {
        ++initialUpdates;
        View::OnInitialUpdate();
    }
    void OnUpdate(View* sender, long hint, void* object) override {
        hints.push_back({sender, hint, object});
        if (onHint) onHint(hint);
    }
};

class TestFrame : public Frame {
public:
    OPEN_HANDLER_TABLE;
};

class TestMainFrame : public MainFrame {
public:
    OPEN_HANDLER_TABLE;
};

inline constexpr int kTemplateId = 129;
inline const std::string kDocString =
    "\nProjekt\nProjekt\nTest Projekt Datei (*.tkp)\n.tkp\nTest.Dokument\nTest Dokument";

// Application with a main frame and one template of TextDoc in plain
// frames with a RecordingView.
class TestApp : public Application {
public:
    OPEN_HANDLER_TABLE;
    TestApp() : Application("TEST") {
        auto& t = AddDocTemplate(std::make_unique<DocTemplate>(
            kTemplateId, kDocString, [] { return std::make_unique<TextDoc>(); },
            [] { return std::make_unique<TestFrame>(); },
            [] { return std::make_unique<RecordingView>(); }));
        docTemplate = &t;
        auto main = std::make_unique<TestMainFrame>();
        TestMainFrame* raw = main.get();
        SetMainWnd(std::move(main));
        raw->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr);
        mainFrame = raw;
    }

    TextDoc* NewDoc() { return static_cast<TextDoc*>(docTemplate->NewDocument()); }

    DocTemplate* docTemplate = nullptr;
    TestMainFrame* mainFrame = nullptr;
};

inline RecordingView* FirstView(Document& doc) {
    return static_cast<RecordingView*>(doc.GetViews().front());
}
inline TestFrame* FrameOf(Document& doc) {
    return static_cast<TestFrame*>(doc.GetViews().front()->GetParentFrame());
}

}  // namespace platform::testing
