// Wall photos loaded through the document's hook into textures: found where
// the project says or beside the program, only regular files of a sane
// size, and nothing without a view's context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/views/drawing_services.h"
#include "tests/app/doc/document/document_fixture.h"
#include "tests/platform/gl/gl_test_support.h"

namespace {

namespace fs = std::filesystem;

// A 4 x 4 24-bit BMP.
void WriteBmp(const fs::path& file) {
    std::vector<uint8_t> b(54 + 48, 0x80);
    const auto put32 = [&](std::size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 4);
    put32(22, 4);
    b[26] = 1;
    b[27] = 0;
    b[28] = 24;
    b[29] = 0;
    put32(30, 0);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class WallPhotos : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        context_ = gltest::MakeContext(backend_, 64, 64);
        ASSERT_TRUE(context_ && context_->MakeCurrent());
        InstallDrawingServices(g_DocumentServices);
        g_DocumentServices.makeContextCurrent = [this](CVELMDoc&) {
            return contextAvailable_ && context_->MakeCurrent();
        };
        g_DocumentServices.releaseContext = [](CVELMDoc&) {};
        program_ = fs::current_path() / "program";
        fs::create_directories(program_);
        g_DocumentServices.programFolder = program_;
        BuildHouse();
    }
    void TearDown() override {
        platform::ReleaseCurrentGlContext();
        DocumentTest::TearDown();
    }
    c_Wall& Wall(int n) { return *doc->GetWall(n); }
    void Photo(int n, const std::string& path) {
        Wall(n).m_hasTexture = 1;
        Wall(n).m_texture = 0;
        Wall(n).m_textureFileName = path;
    }

    platform::OsMesaBackend backend_;
    std::unique_ptr<platform::GlContext> context_;
    fs::path program_;
    bool contextAvailable_ = true;
};

TEST_F(WallPhotos, PhotosAreFoundWhereTheProjectSaysOrBesideTheProgram) {
    const fs::path here = fs::current_path() / "south.bmp";
    WriteBmp(here);
    WriteBmp(program_ / "east.bmp");
    fs::create_directories(fs::current_path() / "folder.bmp");
    Photo(1, here.string());
    Photo(2, "C:\\Fotos\\Haus\\east.bmp");  // written on Windows, now beside the program
    Photo(3, (fs::current_path() / "folder.bmp").string());
    Photo(4, (fs::current_path() / "gone.bmp").string());

    // Without a view's context nothing happens.
    contextAvailable_ = false;
    doc->LoadWallPhotos();
    EXPECT_EQ(Wall(1).m_texture, 0u);
    contextAvailable_ = true;

    doc->LoadWallPhotos();
    EXPECT_NE(Wall(1).m_texture, 0u);
    EXPECT_TRUE(glIsTexture(Wall(1).m_texture));
    EXPECT_NE(Wall(2).m_texture, 0u);
    EXPECT_EQ(Wall(2).m_textureFileName, (program_ / "east.bmp").string());
    EXPECT_EQ(Wall(3).m_texture, 0u);  // a folder is no photo
    EXPECT_EQ(Wall(4).m_texture, 0u);
    EXPECT_TRUE(boxes->Shown().empty());
    // A wall with its texture is not loaded again.
    const uint32_t first = Wall(1).m_texture;
    doc->LoadWallPhotos();
    EXPECT_EQ(Wall(1).m_texture, first);
}

TEST_F(WallPhotos, OversizedAndBrokenPhotosLeaveTheWallWithoutTexture) {
    const fs::path big = fs::current_path() / "big.bmp";
    WriteBmp(big);
    fs::resize_file(big, (64u << 20) + 1);  // beyond the limit (sparse)
    const fs::path broken = fs::current_path() / "broken.bmp";
    std::ofstream(broken) << "BM but nothing else";
    Photo(1, big.string());
    Photo(2, broken.string());
    doc->LoadWallPhotos();
    EXPECT_EQ(Wall(1).m_texture, 0u);
    EXPECT_EQ(Wall(2).m_texture, 0u);
    // The broken one was tried (its message); the oversized one was not.
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("broken.bmp"), std::string::npos);
}

}  // namespace
