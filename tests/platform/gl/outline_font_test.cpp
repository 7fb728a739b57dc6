/*
 * Follows a font from the search for its file through metrics and filled outlines to the display
 * lists that draw it. The tests expect the DejaVu fonts on the machine, since Arial and unknown
 * names resolve to DejaVuSans.ttf. Where positions matter, the list tests record the drawing with
 * CaptureFeedback and turn it back into glyph units with ModelOf, so the matrices must be the same
 * at both moments. Environment changes go through ScopedEnv, which undoes them at the end of the
 * scope.
 */
#include "platform/gl/outline_font.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/platform/gl/gl_test_support.h"

namespace {

using gltest::GlTest;
using gltest::ModelOf;
using gltest::OrthoView;
using gltest::PixelAt;

// Sets an environment variable for the scope, or removes it (null).
class ScopedEnv {
public:
    // Copies the old value into a string first, as setenv may change or free what getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that was unset before is removed again, not set to an empty string. Two objects
    // for one name undo in reverse order, so the value saved by the first is the one that stays.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::unique_ptr<platform::OutlineFont> OpenSans() {
    std::string error;
    auto font = platform::OutlineFont::Open("Arial", &error);
    EXPECT_TRUE(font) << error;
    return font;
}

TEST(FontFile, FaceNamesMapToDejaVuFiles) {
    const struct {
        const char* face;
        const char* file;
    } cases[] = {
        {"Arial", "DejaVuSans.ttf"},
        {"", "DejaVuSans.ttf"},
        {"DejaVu Sans Mono", "DejaVuSansMono.ttf"},
        {"dejavu serif", "DejaVuSans.ttf"},  // no such file: the fallback
        {"DejaVu Serif", "DejaVuSerif.ttf"},
        {"DejaVu/../../etc/passwd", "DejaVuSans.ttf"},  // never a path
    };
    for (const auto& c : cases) {
        std::string error;
        const std::filesystem::path file = platform::FindFontFile(c.face, &error);
        EXPECT_EQ(file.filename().string(), c.file) << c.face << ": " << error;
    }
}

TEST(FontFile, MissingFontSaysWhatToInstall) {
    const std::filesystem::path real = platform::FindFontFile("Arial", nullptr);
    ASSERT_FALSE(real.empty());
    const std::filesystem::path empty = std::filesystem::current_path() / "no-fonts";
    // An earlier run leaves its font copy here, and copy_file fails when the target exists.
    std::filesystem::remove_all(empty);
    std::filesystem::create_directories(empty);
    ScopedEnv own("CORVANE_FONT_DIR", nullptr);
    ScopedEnv home("XDG_DATA_HOME", empty.c_str());
    // Set to an empty directory instead of removed, since an unset XDG_DATA_DIRS stands for the
    // system directories, where the font may well be.
    ScopedEnv dirs("XDG_DATA_DIRS", empty.c_str());
    std::string error;
    EXPECT_TRUE(platform::FindFontFile("Arial", &error).empty());
    EXPECT_NE(error.find("DejaVuSans.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
    EXPECT_FALSE(platform::OutlineFont::Open("Arial", &error));

    // CORVANE_FONT_DIR is searched first.
    std::filesystem::copy_file(real, empty / "DejaVuSans.ttf");
    ScopedEnv font("CORVANE_FONT_DIR", empty.c_str());
    auto found = platform::OutlineFont::Open("Arial", &error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(found->File(), empty / "DejaVuSans.ttf");
}

TEST(FontFile, NotAFont) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the file is opened.
    std::ofstream("not-a-font.ttf") << "plain text";
    std::string error;
    EXPECT_FALSE(platform::OutlineFont::OpenFile("not-a-font.ttf", &error));
    EXPECT_NE(error.find("not-a-font.ttf"), std::string::npos);
}

TEST(OutlineFont, MetricsInEmUnits) {
    auto font = OpenSans();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
    const platform::GlyphMetrics m = font->Metrics('M');
    const platform::GlyphMetrics i = font->Metrics('i');
    const platform::GlyphMetrics space = font->Metrics(' ');
    EXPECT_GT(m.cellIncX, i.cellIncX);
    EXPECT_GT(m.cellIncX, 0.5f);
    EXPECT_LT(m.cellIncX, 1.0f);
    // originY is the top of the ink box above the baseline and blackBoxY its height; when they are
    // equal, the bottom lies at 0.
    EXPECT_NEAR(m.blackBoxY, m.originY, 1e-6);  // stands on the baseline
    EXPECT_GT(m.blackBoxY, 0.6f);
    EXPECT_GT(space.cellIncX, 0.0f);
    EXPECT_EQ(space.blackBoxX, 0.0f);
    // Figures share one advance, so numbers line up.
    for (char d = '1'; d <= '9'; ++d)
        EXPECT_EQ(font->Metrics(d).cellIncX, font->Metrics('0').cellIncX);
    EXPECT_FLOAT_EQ(font->TextWidth("12"), 2 * font->Metrics('1').cellIncX);
    // Codes are Windows-1252: 0x80 is the euro sign, not a control code.
    EXPECT_GT(font->Metrics(0x80).blackBoxX, 0.3f);
    EXPECT_FLOAT_EQ(font->Metrics(0xE4).cellIncX, font->Metrics('a').cellIncX);  // a-umlaut
}

// Half the sum of the cross products of neighbouring points, positive when they run
// counter-clockwise. The modulo joins the last point to the first, so callers need not repeat it.
// For (0,0), (1,0), (1,1) the terms are 0, 1 and 0, which gives 0.5.
double SignedArea(const std::vector<std::array<double, 2>>& c) {
    double a = 0;
    for (std::size_t k = 0; k < c.size(); ++k) {
        const auto& p = c[k];
        const auto& q = c[(k + 1) % c.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

TEST(OutlineFont, ShapeFillsTheOutlineWithCounterClockwiseTriangles) {
    auto font = OpenSans();
    ASSERT_TRUE(font);
    // O and e have one hole, B and 8 have two, H has none.
    for (const char c : {'O', 'B', 'H', '8', 'e'}) {
        const platform::GlyphShape shape = font->Shape(uint8_t(c), 0.001f);
        ASSERT_FALSE(shape.contours.empty()) << c;
        double outline = 0;
        // Holes run against their outer contour, so the signed areas subtract by themselves.
        // TrueType outer contours run clockwise, which makes the sum negative, hence the fabs
        // below.
        for (const auto& contour : shape.contours) outline += SignedArea(contour);
        double filled = 0;
        for (std::size_t k = 0; k + 2 < shape.triangles.size(); k += 3) {
            const double a =
                SignedArea({shape.triangles[k], shape.triangles[k + 1], shape.triangles[k + 2]});
            // Zero is allowed for a degenerate triangle; a negative area would mean a flipped one,
            // which could hide an overlap in the total.
            EXPECT_GE(a, 0.0) << c;
            filled += a;
        }
        // Holes count against the outer contour, whatever the orientation.
        EXPECT_NEAR(filled, std::fabs(outline), 1e-6) << c;
        EXPECT_TRUE(shape.fillsClockwise) << c;  // TrueType outlines
    }
    EXPECT_TRUE(font->Shape(' ', 0.01f).triangles.empty());
    // A coarse deviation cuts curves into fewer pieces.
    EXPECT_LT(font->Shape('O', 0.05f).contours[0].size(), font->Shape('O', 0).contours[0].size());
}

class GlyphLists : public GlTest {
protected:
    // List number for the first code of a range: with a range from 0, 'H' (72) is list 10072; for
    // a single glyph it is kBase itself. Each test has a context of its own, so the numbers can be
    // reused.
    static constexpr uint32_t kBase = 10000;
    void SetUp() override {
        GlTest::SetUp();
        font_ = OpenSans();
        ASSERT_TRUE(font_);
    }
    std::unique_ptr<platform::OutlineFont> font_;
};

TEST_F(GlyphLists, ListsDrawTheGlyphAndAdvance) {
    std::vector<platform::GlyphMetrics> metrics;
    std::string error;
    ASSERT_TRUE(font_->BuildGlyphLists(0, 256, kBase, 0.01f, 0.0f, platform::GlyphFormat::kPolygons,
                                       &metrics, &error))
        << error;
    ASSERT_EQ(metrics.size(), 256u);
    const platform::GlyphMetrics& h = metrics['H'];
    EXPECT_EQ(h.cellIncX, font_->Metrics('H').cellIncX);
    EXPECT_TRUE(glIsList(kBase + 'H'));

    // "HH": the second H starts one advance after the first.
    OrthoView(kSize, kSize, -0.5, 2.5, -1, 2, -1, 1);
    // Each list moves the origin on: the drawing keeps the matrix it found,
    // so that window points map back to the model.
    const auto result = platform::CaptureFeedback([] {
        glPushMatrix();
        // The base is added to each byte of the string. It stays set in the context, hence the
        // reset to 0.
        glListBase(kBase);
        glCallLists(1, GL_UNSIGNED_BYTE, "H");
        // Marks the border between the two letters, so that the loop below switches from index 0
        // to 1.
        glPassThrough(1);
        glCallLists(1, GL_UNSIGNED_BYTE, "H");
        glListBase(0);
        glPopMatrix();
    });
    double minX[2] = {1e9, 1e9}, maxX[2] = {-1e9, -1e9}, maxY = -1e9;
    int glyph = 0;
    for (const auto& item : result.items) {
        if (item.kind == platform::GlFeedbackKind::kPassThrough) ++glyph;
        for (const auto& v : item.vertices) {
            const auto p = ModelOf(v);
            minX[glyph] = std::min(minX[glyph], p[0]);
            maxX[glyph] = std::max(maxX[glyph], p[0]);
            maxY = std::max(maxY, p[1]);
        }
    }
    ASSERT_EQ(glyph, 1);
    EXPECT_NEAR(minX[0], h.originX, 1e-4);
    EXPECT_NEAR(maxX[0] - minX[0], h.blackBoxX, 1e-4);
    EXPECT_NEAR(maxY, h.originY, 1e-4);
    EXPECT_NEAR(minX[1] - minX[0], h.cellIncX, 1e-4);

    // Pixels: the stem of the "I" is filled, the space beside it is not.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(255, 255, 255);
    glPushMatrix();
    glCallList(kBase + 'I');
    glPopMatrix();
    const platform::GlyphMetrics& i = metrics['I'];
    const double stem = i.originX + i.blackBoxX / 2;
    EXPECT_EQ(PixelAt(stem, i.blackBoxY / 2, 0)[0], 255);
    // This probe lies two box widths right of the centre, 1.5 widths past the edge of the letter.
    EXPECT_EQ(PixelAt(stem + i.blackBoxX * 2, i.blackBoxY / 2, 0)[0], 0);
}

TEST_F(GlyphLists, ExtrusionAddsBackFaceAndSides) {
    ASSERT_TRUE(font_->BuildGlyphLists('L', 1, kBase, 0.01f, 0.1f, platform::GlyphFormat::kPolygons,
                                       nullptr, nullptr));
    // Seen at a slant, so the sides have an area on the screen.
    OrthoView(kSize, kSize, -0.5, 1.5, -0.5, 1.5, -2, 2);
    // The rotation goes into the modelview matrix, which ModelOf undoes as well, so z below is the
    // depth within the glyph.
    glRotated(30, 1, 1, 0);
    const auto result = platform::CaptureFeedback([] {
        glPushMatrix();
        glCallList(kBase);
        glPopMatrix();
    });
    int front = 0, back = 0, sides = 0;
    for (const auto& item : result.items) {
        ASSERT_EQ(item.kind, platform::GlFeedbackKind::kPolygon);
        double lo = 1e9, hi = -1e9;
        for (const auto& v : item.vertices) {
            const double z = ModelOf(v)[2];
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        // Half the extrusion of 0.1 separates the kinds: a side spans z from -0.1 to 0, a face is
        // flat at 0 (front) or -0.1 (back).
        if (hi - lo > 0.05) {
            ++sides;
            EXPECT_NEAR(lo, -0.1, 1e-4);
        } else {
            (std::fabs(hi) < 1e-4 ? front : back)++;
        }
    }
    // An "L" is one contour of six edges; feedback gives each side quad as
    // two triangles.
    EXPECT_EQ(sides, 12);
    EXPECT_EQ(front, back);
    // A polygon of six corners is cut into 6 - 2 = 4 triangles, or more if points are added.
    EXPECT_GE(front, 4);
}

TEST_F(GlyphLists, LineFormatDrawsTheContours) {
    ASSERT_TRUE(font_->BuildGlyphLists('o', 1, kBase, 0.01f, 0.1f, platform::GlyphFormat::kLines,
                                       nullptr, nullptr));
    OrthoView(kSize, kSize, -0.5, 1.5, -0.5, 1.5, -1, 1);
    // No matrix push here, as only the kind of the items is checked, not their position. GL
    // reports a segment as a line reset when the stipple pattern restarts there, so both kinds are
    // plain lines.
    const auto result = platform::CaptureFeedback([] { glCallList(kBase); });
    ASSERT_FALSE(result.items.empty());
    for (const auto& item : result.items) {
        EXPECT_TRUE(item.kind == platform::GlFeedbackKind::kLine ||
                    item.kind == platform::GlFeedbackKind::kLineReset);
    }
}

TEST_F(GlyphLists, RefusedRequests) {
    std::string error;
    // The last code would be 200 + 57 - 1 = 256, one beyond a byte.
    EXPECT_FALSE(font_->BuildGlyphLists(200, 57, kBase, 0, 0, platform::GlyphFormat::kPolygons,
                                        nullptr, &error));
    EXPECT_NE(error.find("255"), std::string::npos);
    EXPECT_FALSE(
        font_->BuildGlyphLists(0, 1, 0, 0, 0, platform::GlyphFormat::kPolygons, nullptr, &error));
    platform::ReleaseCurrentGlContext();
    std::vector<platform::GlyphMetrics> metrics;
    // Range and base are the ones that succeed in ListsDrawTheGlyphAndAdvance, but now no context
    // is current. The refusal must leave metrics empty, not half filled.
    EXPECT_FALSE(font_->BuildGlyphLists(0, 256, kBase, 0, 0, platform::GlyphFormat::kPolygons,
                                        &metrics, &error));
    EXPECT_NE(error.find("context"), std::string::npos);
    EXPECT_TRUE(metrics.empty());
}

}  // namespace
