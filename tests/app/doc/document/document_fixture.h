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

    // A straight wall from a to b (plan), from z 0 up to `height`, through
    // the new-wall operation.  Null when it was refused.
    c_Wall* AddWall(double ax, double ay, double bx, double by, double height = 6.0) {
        doc->m_bNewWallCircular = false;
        doc->m_NewWallPoints = {t_Point{ax, ay, 0.0}, t_Point{ax, ay, height}, t_Point{bx, by, 0.0},
                                t_Point{bx, by, height}};
        if (!doc->NewWall(nullptr)) return nullptr;
        return doc->GetWall(doc->m_nEditorWall);
    }

    // 10 m by 8 m, walls counter-clockwise seen from above, so that every
    // front faces outward: 1 south, 2 east, 3 north, 4 west.
    void BuildHouse(double height = 6.0) {
        ASSERT_NE(AddWall(0, 0, 10, 0, height), nullptr);
        ASSERT_NE(AddWall(10, 0, 10, 8, height), nullptr);
        ASSERT_NE(AddWall(10, 8, 0, 8, height), nullptr);
        ASSERT_NE(AddWall(0, 8, 0, 0, height), nullptr);
    }

    // An L-shaped building whose south side (wall 1) is a circular wall
    // bulging 2 m outward from its chord (0, 0)-(10, 0); then (10, 0),
    // (10, 5), (5, 5), (5, 10), (0, 10) and back to (0, 0).
    void BuildLShape(double height = 6.0) {
        doc->m_bNewWallCircular = true;
        doc->m_NewWallPoints = {t_Point{0, 0, 0}, t_Point{0, 0, height}, t_Point{10, -2, 0},
                                t_Point{10, -2, height}};
        ASSERT_TRUE(doc->NewWall(nullptr));
        const double corners[][4] = {
            {10, 0, 10, 5}, {10, 5, 5, 5}, {5, 5, 5, 10}, {5, 10, 0, 10}, {0, 10, 0, 0}};
        for (const auto& c : corners) ASSERT_NE(AddWall(c[0], c[1], c[2], c[3], height), nullptr);
    }

    platform::ScopedHeadlessMessageBoxes boxes;
    RecordingView view;
    std::unique_ptr<CVELMDoc> doc;
};
