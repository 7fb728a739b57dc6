// Files the library makes or unpacks: zip archives from outside (what they
// may name, how big they may be, what stays after a failure) and PNG images
// drawn or turned, read back with libpng.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "utility/file_download.h"
#include "utility/png_paint.h"
#include "utility/zip_unpack.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Binary mode keeps the bytes as they are, which the comparisons and the damaged archive rely on.
// A file that cannot be opened reads as an empty string and raises no error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every path below folder, relative, sorted.
std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator also yields folders, named without a slash at the end, so a folder left behind
    // shows up as well as a file. It does not descend into links to folders.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    // The order of a directory iteration is unspecified; without sorting, the ElementsAre checks
    // could fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}

// One entry for MakeZip. A name ending in a slash makes a folder entry, and its data is then
// ignored.
struct ZipEntry {
    std::string name;
    std::string data;
    unsigned unixMode = 0;  // with file type bits; 0: none given
    // Keeps the data uncompressed, so that a test can find and change its bytes in the finished
    // archive.
    bool store = false;
};

// The ASSERT macros return only from this function. After a failure here the calling test is
// marked as failed but still goes on.
void MakeZip(const fs::path& file, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& e : entries) {
        zip_int64_t index = 0;
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(zip, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument 0 leaves the buffer with the caller. libzip reads it only when
            // zip_close writes the archive, so entries must stay alive and unchanged until then.
            zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
            index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        }
        ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(zip);
        if (e.unixMode) {
            // The zip format keeps the Unix mode in the upper 16 bits of the external attributes,
            // hence the shift.
            zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        }
        if (e.store) zip_set_file_compression(zip, index, ZIP_CM_STORE, 0);
    }
    // The archive is written here and not by the calls above, so errors in writing first appear in
    // this result.
    ASSERT_EQ(zip_close(zip), 0);
}

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder named after the test keeps tests from seeing each other's files, which matters
        // because Tree compares the full contents of the target.
        dir_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir_ / "target");
        // Stands for a file the user already had: a good archive may replace it, a refused one
        // must leave it there.
        std::ofstream(dir_ / "target/keep.txt") << "kept";
    }
    fs::path dir_;
};

TEST(ZipNames, EntryNamesMustStayInsideTheFolder) {
    using fwutil::SafeEntryPath;
    // The result uses forward slashes and drops "." parts and doubled slashes. A slash at the end
    // is kept, as it marks a folder.
    EXPECT_EQ(SafeEntryPath("a.txt"), "a.txt");
    EXPECT_EQ(SafeEntryPath("sub\\b.txt"), "sub/b.txt");
    EXPECT_EQ(SafeEntryPath("./sub//c.txt"), "sub/c.txt");
    EXPECT_EQ(SafeEntryPath("dir/"), "dir/");
    EXPECT_EQ(SafeEntryPath("./"), "");  // the folder itself
    // Dots are refused only when ".." is a whole part of the path; inside a longer name they are
    // ordinary characters.
    EXPECT_EQ(SafeEntryPath("a..b/..c"), "a..b/..c");
    // Backslashes count as separators here, so "..\evil.txt" is refused on Linux too. Any colon is
    // refused, whether it follows a drive letter or a file name. "." and the empty name throw,
    // while "./" above is accepted.
    for (const char* bad :
         {"../evil.txt", "sub/../../evil.txt", "..\\evil.txt", "/etc/passwd", "\\evil.txt",
          "C:/Windows/evil.txt", "C:evil.txt", "a.txt:stream", "", "tab\tname", "."}) {
        EXPECT_THROW(SafeEntryPath(bad), std::exception) << bad;
    }
}

TEST_F(ZipTest, AGoodArchiveUnpacksWithoutExecuteBits) {
    const fs::path archive = dir_ / "good.zip";
    MakeZip(archive, {{"a.txt", "alpha"},
                      {"empty/", ""},
                      {"sub/b.txt", "beta"},
                      {"run.sh", "#!/bin/sh\necho hi\n", 0100755},
                      {"keep.txt", "replaced"}});
    // Pairs of entries done and entries in total, in the order reported.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    fwutil::UnpackZip(archive, dir_ / "target", {},
                      [&](std::uint64_t k, std::uint64_t n) { progress.emplace_back(k, n); });
    EXPECT_THAT(Tree(dir_ / "target"),
                ElementsAre("a.txt", "empty", "keep.txt", "run.sh", "sub", "sub/b.txt"));
    EXPECT_EQ(ReadAll(dir_ / "target/sub/b.txt"), "beta");
    EXPECT_EQ(ReadAll(dir_ / "target/keep.txt"), "replaced");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "target/run.sh").c_str(), &st), 0);
    // The archive asks for 0755, yet the file gets 0644. The mask 0777 removes the file type bits
    // before comparing.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // One report for each entry, with the folder entry "empty/" counted like a file.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress.front(), (std::pair<std::uint64_t, std::uint64_t>{1, 5}));
    EXPECT_EQ(progress.back(), (std::pair<std::uint64_t, std::uint64_t>{5, 5}));
    // A folder that does not exist yet is made.
    fwutil::UnpackZip(archive, dir_ / "new/deeper", {});
    EXPECT_EQ(ReadAll(dir_ / "new/deeper/a.txt"), "alpha");
}

TEST_F(ZipTest, RefusedArchivesLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        fwutil::UnpackLimits limits;
        const char* message;
    };
    fwutil::UnpackLimits small;
    // The limit applies to the sum: each of the two files of 6 bytes would fit into 10, together
    // they make 12.
    small.maxBytes = 10;
    fwutil::UnpackLimits few;
    few.maxEntries = 2;
    // Several cases put a good entry first or a bad one below "new/", so that a file or folder
    // created before the refusal would be noticed. Mode 0120777 marks a symbolic link, whose data
    // is its destination, and 010644 marks a FIFO.
    const std::vector<Case> cases = {
        {"dot dot", {{"good.txt", "g"}, {"new/../../evil.txt", "x"}}, {}, "leads out"},
        {"backslashes", {{"new\\..\\..\\evil.txt", "x"}}, {}, "leads out"},
        {"absolute", {{"good.txt", "g"}, {"/tmp/evil.txt", "x"}}, {}, "absolute"},
        {"drive letter", {{"C:\\evil.txt", "x"}}, {}, "drive"},
        {"link", {{"good.txt", "g"}, {"new/link", "/etc/passwd", 0120777}}, {}, "is a link"},
        {"device", {{"new/fifo", "", 010644}}, {}, "not a file"},
        {"too large", {{"a.txt", "123456"}, {"b.txt", "123456"}}, small, "more than 10 bytes"},
        {"too many", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, few, "more than 2 entries"},
    };
    // All cases share one target, so each also starts from what the case before it left there.
    for (const Case& c : cases) {
        const fs::path archive = dir_ / "bad.zip";
        MakeZip(archive, c.entries);
        try {
            fwutil::UnpackZip(archive, dir_ / "target", c.limits);
            ADD_FAILURE() << c.what << ": unpacked";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
        }
        EXPECT_THAT(Tree(dir_ / "target"), ElementsAre("keep.txt")) << c.what;
        // From "target/new" the path "../../evil.txt" ends up in dir_, outside the tree checked in
        // the line above.
        EXPECT_FALSE(fs::exists(dir_ / "evil.txt")) << c.what;
    }
}

TEST_F(ZipTest, ADamagedEntryUndoesTheWholeArchive) {
    const fs::path archive = dir_ / "damaged.zip";
    // The intact entry comes first and has a folder of its own, so both would remain if only the
    // damaged entry were undone.
    MakeZip(archive, {{"first/a.txt", std::string(1000, 'A'), 0, true},
                      {"second/b.txt", std::string(1000, 'B'), 0, true}});
    std::string bytes = ReadAll(archive);
    // The search works because the entry is stored: compressed data would not contain a run of
    // 1000 equal letters. Changing one byte in place keeps all sizes and offsets valid, so only
    // the checksum can tell.
    const auto at = bytes.find(std::string(1000, 'B'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 500] = 'X';  // the stored data no longer matches its checksum
    platform::WriteFileAtomic(archive, bytes);
    EXPECT_THROW(fwutil::UnpackZip(archive, dir_ / "target", {}), std::exception);
    EXPECT_THAT(Tree(dir_ / "target"), ElementsAre("keep.txt"));

    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before UnpackZip opens the file.
    std::ofstream(dir_ / "notzip.zip") << "this is no archive";
    EXPECT_THROW(fwutil::UnpackZip(dir_ / "notzip.zip", dir_ / "target", {}), std::exception);
    EXPECT_THAT(Tree(dir_ / "target"), ElementsAre("keep.txt"));
}

TEST_F(ZipTest, ALinkInsideTheTargetIsNotFollowed) {
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    // The link was in the target before unpacking, and the entry name "sub/x.txt" is harmless in
    // itself. Checking names is therefore not enough; the folders on disk have to be looked at as
    // well.
    fs::create_directory_symlink(outside, dir_ / "target/sub");
    MakeZip(dir_ / "a.zip", {{"sub/x.txt", "x"}});
    EXPECT_THROW(fwutil::UnpackZip(dir_ / "a.zip", dir_ / "target", {}), std::exception);
    EXPECT_TRUE(fs::is_empty(outside));
}

// ------------------------------------------------------------------- PNG

struct Image {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<std::uint8_t> rgba;
    // Does not check its arguments: x and y must lie inside the image. In an image 100 wide, pixel
    // (10, 10) starts at byte 4040.
    std::uint32_t At(png_uint_32 x, png_uint_32 y) const {  // 0xAARRGGBB
        const std::uint8_t* p = &rgba[(y * width + x) * 4];
        return (std::uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

Image ReadPng(const std::string& bytes) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) << png.message;
    // Has to come after the header is read, which fills in the format of the file, and before the
    // buffer is sized. libpng then converts to 8 bit RGBA, and PNG_IMAGE_SIZE counts 4 bytes per
    // pixel.
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    EXPECT_TRUE(png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) << png.message;
    return image;
}

// rgba must hold width * height * 4 bytes without padding between rows. libpng gets only the
// pointer and cannot notice a vector that is too short.
void WritePng(const fs::path& file, png_uint_32 width, png_uint_32 height,
              const std::vector<std::uint8_t>& rgba) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&png, file.c_str(), 0, rgba.data(), 0, nullptr));
}

TEST(PngCanvas, SizesAreBoundedBeforeAnythingIsAllocated) {
    // One side may be 16384 but not 16385. The last pair keeps both sides within that and is still
    // refused, so the area is limited too.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{
             {0, 10}, {10, 0}, {-5, 10}, {16385, 1}, {1, 16385}, {16384, 16384}}) {
        EXPECT_THROW(fwutil::TPngCanvas(w, h, 0), std::exception) << w << "x" << h;
    }
    EXPECT_NO_THROW(fwutil::TPngCanvas(16384, 1, 0));
}

TEST(PngCanvas, RectanglesAndTextReadBackFromThePng) {
    const fwutil::TColorRef white = 0xFFFFFF;
    const fwutil::TColorRef red = 0x0000FF;  // 0x00BBGGRR
    const fwutil::TColorRef green = 0x00FF00;
    // White is both the initial colour and the one made transparent: pixels never painted read
    // back with alpha 0, as 0x00FFFFFF.
    fwutil::TPngCanvas canvas(100, 60, white);
    // Covers x from 10 to 29 and y from 10 to 19. Colours go in with blue on top and are read back
    // with red on top, so red 0x0000FF returns as 0xFFFF0000.
    canvas.Rectangle(10, 10, 30, 20, red, green);
    canvas.Rectangle(90, 50, 200, 200, red, green);  // cut off at the edges
    canvas.Rectangle(50, 20, 40, 10, red, green);    // corners in any order
    canvas.TextOut(40, 30, "Hi", "Arial", 10, 0x000000, 0xFF0000);
    const Image image = ReadPng(canvas.EncodePng());
    ASSERT_EQ(image.width, 100u);
    ASSERT_EQ(image.height, 60u);
    EXPECT_EQ(image.At(0, 0), 0x00FFFFFFu);    // the transparent colour
    EXPECT_EQ(image.At(10, 10), 0xFFFF0000u);  // outline (red)
    EXPECT_EQ(image.At(29, 19), 0xFFFF0000u);  // right and bottom edges excluded
    EXPECT_EQ(image.At(30, 20), 0x00FFFFFFu);
    EXPECT_EQ(image.At(15, 15), 0xFF00FF00u);  // inside (green)
    // The right and bottom outlines of this rectangle lie beyond the bitmap. The corner pixel is
    // therefore fill and not outline: clipping must not pull the outline in to the edge.
    EXPECT_EQ(image.At(99, 59), 0xFF00FF00u);  // inside the cut-off rectangle
    EXPECT_EQ(image.At(45, 15), 0xFF00FF00u);
    // The text stands on its blue background, some pixels inked dark.
    EXPECT_EQ(image.At(40, 30), 0xFF0000FFu);
    // The exact shape of the letters depends on the font, so dark pixels are counted instead of
    // compared one by one. Low blue and low red together rule out the blue background, whose
    // lowest byte is 0xFF.
    int inked = 0;
    for (png_uint_32 y = 30; y < 50; ++y) {
        for (png_uint_32 x = 40; x < 60; ++x) {
            const std::uint32_t c = image.At(x, y);
            if ((c & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40) ++inked;
        }
    }
    EXPECT_GT(inked, 10);
    EXPECT_THROW(canvas.TextOut(0, 0, "x", "Arial", 0, 0, 0), std::exception);
    // Text beyond the bitmap is cut off.
    EXPECT_NO_THROW(canvas.TextOut(95, -5, "Wide text", "DejaVu Sans Mono", 30, 0, 0));
}

TEST(PngRotation, AQuarterTurnCounterClockwise) {
    const fs::path file = fs::current_path() / "turn.png";
    std::vector<std::uint8_t> rgba(100 * 50 * 4, 0);
    // Alpha is every fourth byte, starting at index 3. Setting it to 255 makes the picture opaque
    // black, and the three colours below change nothing but red, green and blue.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = &rgba[(y * 100 + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    set(99, 0, 255, 0, 0);  // top right: red
    set(0, 0, 0, 255, 0);   // top left: green
    set(0, 49, 0, 0, 255);  // bottom left: blue
    WritePng(file, 100, 50, rgba);
    ::chmod(file.c_str(), 0640);
    // Works in place. In this picture of 100 by 50, the pixel (x, y) moves to (y, 99 - x), so (99,
    // 0) goes to (0, 0) and (0, 49) to (49, 99).
    fwutil::RotatePngFile90(file);
    const Image turned = ReadPng(ReadAll(file));
    ASSERT_EQ(turned.width, 50u);
    ASSERT_EQ(turned.height, 100u);
    EXPECT_EQ(turned.At(0, 0), 0xFFFF0000u);    // the former top right
    EXPECT_EQ(turned.At(0, 99), 0xFF00FF00u);   // the former top left
    EXPECT_EQ(turned.At(49, 99), 0xFF0000FFu);  // the former bottom left
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Replacing the picture must not change the permissions set before the turn.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(PngRotation, AFileThatCannotBeTurnedStaysAsItWas) {
    const fs::path folder = fs::current_path() / "turn-fail";
    fs::create_directories(folder);
    std::ofstream(folder / "text.png") << "not a picture";
    std::ofstream(folder / "short.bmp") << "BM and no more";
    {
        // A run-length coded bitmap: a header of 54 bytes, compression 1.
        std::string rle(60, '\0');
        // The header fields are little-endian and every value set here is below 256, so writing
        // the low byte of each is enough; the other bytes stay 0.
        rle[0] = 'B', rle[1] = 'M', rle[10] = 54, rle[14] = 40, rle[18] = 2, rle[22] = 2;
        rle[26] = 1, rle[28] = 8, rle[30] = 1;
        std::ofstream(folder / "rle.bmp", std::ios::binary) << rle;
    }
    // A picture wider than any the library turns: refused from its header.
    std::vector<std::uint8_t> wide(20000 * 4, 255);
    // One row of 20000 pixels is only 80000 bytes, so the refusal is due to the width and not to
    // the amount of data.
    WritePng(folder / "wide.png", 20000, 1, wide);
    for (const char* name : {"text.png", "wide.png", "short.bmp", "rle.bmp"}) {
        // Read anew for each file just before the attempt, so that even a change of one byte
        // shows.
        const std::string before = ReadAll(folder / name);
        EXPECT_THROW(fwutil::RotatePngFile90(folder / name), std::exception) << name;
        EXPECT_EQ(ReadAll(folder / name), before) << name;
    }
    EXPECT_THROW(fwutil::RotatePngFile90(folder / "missing.png"), std::exception);
    EXPECT_EQ(fs::directory_iterator(folder) == fs::directory_iterator(), false);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // The complete list shows two more things: no temporary file stays behind, and the failed call
    // for "missing.png" did not create it.
    EXPECT_THAT(names, ElementsAre("rle.bmp", "short.bmp", "text.png", "wide.png"));
}

// The URLs a download requests: a name after the base URL and the whole URL
// of "download only" are encoded alike.
TEST(DownloadUrls, TheNameAfterTheLastSlashIsPercentEncoded) {
    struct Case {
        const char* url;
        const char* requested;
    };
    // Encoding works on the UTF-8 bytes, so "Ä" becomes %C3%84. A percent sign is encoded like any
    // other character, so a name that is already encoded would be encoded a second time.
    const Case cases[] = {
        {"http://127.0.0.1:8080/dl/A B.zip", "http://127.0.0.1:8080/dl/A%20B.zip"},
        {"https://h/dl/Ä+&(1)~-_.zip", "https://h/dl/%C3%84%2B%26%281%29~-_.zip"},
        {"https://h/dl/50%.zip", "https://h/dl/50%25.zip"},
        {"https://h/a b/c.zip", "https://h/a b/c.zip"},  // only the last part
        {"https://h/dl/", "https://h/dl/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},  // no path to encode
        {"https://h/get?file=A B.zip", "https://h/get?file=A B.zip"},  // a query: unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(fwutil::EncodeLastUrlSegment(c.url), c.requested) << c.url;
    EXPECT_EQ(fwutil::FileUrl("https://h/dl/", "A B.zip"), "https://h/dl/A%20B.zip");
    // FileUrl encodes the name even when the base ends in a query, whereas EncodeLastUrlSegment
    // leaves a whole URL with a query alone.
    EXPECT_EQ(fwutil::FileUrl("https://h/get?file=", "A B.zip"), "https://h/get?file=A%20B.zip");
}

}  // namespace
