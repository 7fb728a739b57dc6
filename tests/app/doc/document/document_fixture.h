// A document built in code, with a view that records the update hints it
// receives, and helpers for the two buildings the tests use: a four-wall
// house and an L-shaped building with a circular wall.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/model/circular_wall.h"
#include "app/model/gl_settings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/view.h"
#include "tests/app/doc/document/wall_building.h"

// The project text of a document without its modification stamp, which
// every change of the modified flag renews.
inline std::string ProjectText(CVELMDoc& d) {
    auto ar = platform::Archive::ForStoring();
    d.Serialize(ar);
    std::string text = ar.TakeBytes();
    constexpr std::string_view kStamp = " Modified = ";
    for (size_t at = text.find(kStamp); at != std::string::npos; at = text.find(kStamp, at)) {
        const size_t end = text.find(';', at + kStamp.size());
        if (end == std::string::npos) break;
        text.erase(at, end + 1 - at);
    }
    return text;
}

class RecordingView : public platform::View {
public:
    void OnUpdate(platform::View* /*sender*/, long hint, void* /*object*/) override {
        hints.push_back(hint);
    }
    std::vector<long> hints;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GLSettings = GL_Settings{};
        g_DocumentServices = DocumentServices{};
        const std::string install = std::string(CORVANE_SOURCE_DIR) + "/data/install/";
        g_DocumentServices.languageIniPath = install + "LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = install + "LIFTS.INI";
        doc = std::make_unique<CVELMDoc>();
        doc->AddView(view);
        ASSERT_TRUE(doc->OnNewDocument());
        view.hints.clear();
    }

    void TearDown() override {
        doc.reset();
        g_DocumentServices = DocumentServices{};
    }

    // Walls through the new-wall operation (see wall_building.h).
    c_Wall* AddWall(double ax, double ay, double bx, double by, double height = 6.0) {
        return wallbuild::AddWall(*doc, ax, ay, bx, by, height);
    }
    // 10 m by 8 m from the origin: 1 south, 2 east, 3 north, 4 west.
    void BuildHouse(double height = 6.0) { wallbuild::BuildHouse(*doc, 0, 0, height); }
    // An L-shaped building whose south side (wall 1) is circular.
    void BuildLShape(double height = 6.0) { wallbuild::BuildLShape(*doc, height); }

    platform::ScopedHeadlessMessageBoxes boxes;
    RecordingView view;
    std::unique_ptr<CVELMDoc> doc;
};
