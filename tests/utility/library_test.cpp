// libfw_utility.so as the design host sees it: every export group called
// through the test host, with the files, databases and settings a host
// would have.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/debug_output.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "tools/testhost/host_library.h"

namespace {

namespace fs = std::filesystem;
using testhost::CallResult;
using testhost::HostLibrary;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Binary mode keeps CRLF and every other byte as it is on disk, so results can be compared
// exactly. A file that cannot be opened reads as an empty string, the same as an empty file; a
// check for emptiness must therefore test existence separately.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces an existing file and creates missing parent folders first. The stream is a temporary,
// so the text is flushed and the file closed when the statement ends; a library call right after
// it sees the complete content.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// GoogleTest builds a new fixture object for each test, so the library handle and the scratch
// folder belong to one test. Environment variables and registry values belong to the process or
// outlive it, which is why the tests that set them also undo them.
class UtilityLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // No display: the forms and the clipboard say so (the windows are
        // tested under a display in utility_window_test).
        ::unsetenv("DISPLAY");
        // The folder is named after the running test and emptied before the test, not after it. A
        // test starts without leftovers, and what it wrote stays on disk until the same test runs
        // again.
        dir_ = fs::current_path() / "scratch" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    // The library is loaded at the first call, not in SetUp. A test that expects the load itself
    // in the trace must set the trace variable and the registry switch before its first Library,
    // Call, Ok or Error.
    const HostLibrary& Library() {
        if (!lib_)
            lib_ = std::make_unique<HostLibrary>(fs::path(CORVANE_BINARY_DIR) /
                                                 "lib/libfw_utility.so");
        return *lib_;
    }
    // Runs the export and fetches its text in one step. Tests of the raw protocol, where the
    // return code and the copying of data are separate calls, use Library() directly instead.
    CallResult Call(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        return Library().CallAndFetch(name, args);
    }
    // The answer of an export that must succeed.
    std::string Ok(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        // A failed expectation does not end the test: the text is returned anyway, so the caller's
        // comparison also fails and shows the error text the library gave.
        const CallResult r = Call(name, args);
        EXPECT_GE(r.code, 0) << name << ": " << r.text;
        return r.text;
    }
    // The error text of an export that must fail.
    std::string Error(std::string_view name, const std::vector<testhost::Arg>& args = {}) {
        const CallResult r = Call(name, args);
        EXPECT_LT(r.code, 0) << name << " answered " << r.text;
        // An error code is minus the byte length of its message. The size is cast to a signed type
        // before the minus, because negating the unsigned size would wrap round to a huge positive
        // number.
        EXPECT_EQ(r.code, -static_cast<int32_t>(r.text.size()));
        return r.text;
    }

    // Absolute path, since it starts from the current folder; nearly every file a test makes lies
    // below it.
    fs::path dir_;
    // Empty until Library() is first called; the destructor of the fixture releases it.
    std::unique_ptr<HostLibrary> lib_;
};

// ------------------------------------------------------------------- frame

TEST_F(UtilityLibrary, ExportFrameResultsErrorsAndTraces) {
    const fs::path trace = dir_ / "trace.log";
    // Both the trace file and the registry value have to be in place before Library() below,
    // because the log is expected to hold the initialization lines written while the library
    // loads.
    setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_fw_utility", 0);
    const HostLibrary& lib = Library();

    EXPECT_TRUE(lib.HasExport("GetEnvironment"));
    EXPECT_THAT(Ok("GetEnvironment"), HasSubstr("\"ComputerName\""));

    // An empty result is 0 and GetData copies nothing.
    const std::string items = R"({"items":[]})";
    // The database is a temporary that is closed at the end of this statement, so the export opens
    // a finished file. The tables stay empty, as the item list asks for nothing.
    platform::Database::Open(dir_ / "Articles.sqlite", platform::OpenMode::ReadWriteCreate)
        .ExecScript(
            "CREATE TABLE Systems (Manufact_No, System_No, FWLastKlasseNo);"
            "CREATE TABLE Articles (Manufact_No, System_No, Article_No, FWLastKlasse);");
    EXPECT_EQ(lib.Call("GetLastKlasse", {(dir_ / "Articles.sqlite").string(), items}), 0);
    // The x is a marker: if GetData wrote even a terminator for the empty result, the first byte
    // would change.
    char buffer[8] = {'x'};
    EXPECT_EQ(lib.GetData(buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 'x');

    // An error is minus its byte length; a short buffer takes the start.
    const int32_t code =
        lib.Call("GetWallDataVariable", {std::string("<tree/>"), std::string("A")});
    // The message "call WallDataConnect before" has 4 + 1 + 15 + 1 + 6 = 27 bytes, hence -27.
    EXPECT_EQ(code, -27);
    // GetError reports the full 27 bytes although only 4 fit, so a host can tell that its buffer
    // was short. The buffer gets no terminator, so the string below is built with an explicit
    // length. The later Fetch still gets the whole text: reading an error does not use it up.
    char small[4];
    EXPECT_EQ(lib.GetError(small, 4), 27);
    EXPECT_EQ(std::string(small, 4), "call");
    EXPECT_EQ(lib.Fetch(code), "call WallDataConnect before");

    unsetenv("CORVANE_TRACE_FILE");
    const std::string log = ReadBytes(trace);
    // The lines are looked for one by one and not in order. The trace calls the failed export
    // WallDataGetVariable, which differs from its exported name GetWallDataVariable.
    for (const char* line :
         {"FW [", "> DLL Initialization", "Instance: ", "libfw_utility.so",
          "PID=", "MainWindowHandle=0 0", "ViewWindowHandle=0 0", "< DLL Initialization",
          "> WallDataGetVariable", "Error:call WallDataConnect before", "< WallDataGetVariable"}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
    // The registry value is not tied to this process's environment, so it is removed to keep later
    // tests from tracing.
    platform::Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_fw_utility");
}

// ------------------------------------------------------ wall-data variables

constexpr const char* kWallData = R"(<?xml version="1.0" encoding="UTF-8"?>
<tree>
  <item id="3x" text="Grundlage">
    <item id="*3G">
      <item id="W1" text="5">
        <userdata name="a">1</userdata>
        <userdata name="b">x &amp; y</userdata>
        <userdata name="a">2</userdata>
      </item>
      <item id="*3GAB" checked="0"/>
      <item id="*3GCD" checked="1">
        <userdata name="height">1500</userdata>
      </item>
      <item id="*3GEF" checked="1">
        <userdata name="height">2500</userdata>
        <item id="3GEFH">
          <userdata name="width">90</userdata>
          <item id="*3GEFHP">
            <item id="p1" checked="0"><userdata name="width">100</userdata></item>
            <item id="p2" checked="1"><userdata name="x">110</userdata></item>
          </item>
        </item>
      </item>
      <item id="W2" checked="1" text=""/>
    </item>
  </item>
</tree>
)";

// In kWallData the width comes out as 110 and the height as 2500: *3GAB is unchecked, *3GCD is
// checked but has no H node, so its 1500 is passed over, and *3GEF has both. Its H node offers
// width 90, but the checked p2 below the HP node overrides it, whatever its userdata is named.
TEST_F(UtilityLibrary, WallDataVariablesAreReadAndChanged) {
    // Each entry maps a variable to a path of item ids separated by '|'. A leads to W1 with the
    // text 5, B to W2, which is checked and has an empty text. Nowhere has a path that matches no
    // item, Empty has no path, and Quoted shows that quotes around an id are dropped.
    Write(dir_ / "walldata.ini",
          "[Wall]\nA=3x|*3G|W1\nB=3x|*3G|W2\nNowhere=3x|none|W1\nEmpty=\nQuoted=3x|\"*3G\"|W1\n");
    std::string ini = (dir_ / "walldata.ini").string();
    // The connection is state held in the library, so this call has to come before the first
    // WallDataConnect; afterwards the same arguments would succeed.
    EXPECT_EQ(
        Error("SetWallDataVariable", {std::string(kWallData), std::string("A"), std::string("7")}),
        "call WallDataConnect before");
    EXPECT_EQ(Ok("WallDataConnect", {ini, std::string("Wall")}), "OK");

    EXPECT_EQ(Ok("GetWallDataVariable", {std::string(kWallData), std::string("A")}), "5");
    // The entry is written Quoted in the file, so variable names are matched without regard to
    // case.
    EXPECT_EQ(Ok("GetWallDataVariable", {std::string(kWallData), std::string("quoted")}), "5");
    // W1 has no checked attribute at all, which counts as unchecked.
    EXPECT_EQ(Ok("GetWallDataChecked", {std::string(kWallData), std::string("A")}), "0");
    EXPECT_EQ(Ok("GetWallDataChecked", {std::string(kWallData), std::string("B")}), "1");
    // A path that leads to no item answers 0 here, whereas reading its text or user data is an
    // error, as the table below shows.
    EXPECT_EQ(Ok("GetWallDataChecked", {std::string(kWallData), std::string("Nowhere")}), "0");
    // The name a occurs twice in W1: the later value 2 wins but keeps the place of the first.
    // Entities are decoded, so "x &amp; y" arrives as "x & y".
    EXPECT_EQ(Ok("GetWallDataUserData", {std::string(kWallData), std::string("A")}),
              "{\n  \"a\": \"2\",\n  \"b\": \"x & y\"\n}");
    EXPECT_EQ(Ok("GetWallDataUserData", {std::string(kWallData), std::string("B")}), "{}");

    const std::string changed = Ok("SetWallDataVariable", {std::string(kWallData), std::string("A"),
                                                           std::string("7 & \"8\"")});
    // Only the one attribute may differ; declaration, indentation and all other items must come
    // back byte for byte. The 8 replaced characters are text="5", and the new value has its
    // ampersand and quotes escaped so that it stays valid inside the attribute.
    std::string expected = kWallData;
    expected.replace(expected.find("text=\"5\""), 8, "text=\"7 &amp; &quot;8&quot;\"");
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(Ok("GetWallDataVariable", {changed, std::string("A")}), "7 & \"8\"");

    // The first checked item with its H node counts; the checked choice of
    // its HP node gives the width.
    EXPECT_EQ(Ok("GetWallGrundlageBreite", {std::string(kWallData)}),
              "{\n  \"width\": \"110\",\n  \"height\": \"2500\"\n}");
    // An H node without width and no HP node: width 65; no height given: 2000.
    const std::string plain = R"(<tree><item id="3x"><item id="*3G">)"
                              R"(<item id="*3GEF" checked="1"><item id="3GEFH"/></item>)"
                              R"(</item></item></tree>)";
    // The item is checked and has its H node, so it is chosen, but neither node carries any
    // userdata; both results are therefore defaults and not an error.
    EXPECT_EQ(Ok("GetWallGrundlageBreite", {plain}),
              "{\n  \"width\": \"65\",\n  \"height\": \"2000\"\n}");

    // One failing call: what labels the row in a failure message, and message is a part of the
    // expected error, not all of it.
    struct Case {
        const char* what;
        const char* exportName;
        std::string xml;
        std::string variable;
        std::string message;
    };
    // The wording is part of the contract: reading a variable says "not found Walldata", while
    // setting it and reading user data say "not found in Walldata". An entry with an empty path is
    // reported like an unknown name, with the ini path in the text.
    const std::vector<Case> errors = {
        {"unknown variable", "GetWallDataVariable", kWallData, "Z", "Z not found in " + ini},
        {"empty entry", "GetWallDataVariable", kWallData, "Empty", "Empty not found in " + ini},
        {"no item (get)", "GetWallDataVariable", kWallData, "Nowhere",
         "Nowhere=3x|none|W1 not found Walldata"},
        {"no item (set)", "SetWallDataVariable", kWallData, "Nowhere",
         "Nowhere=3x|none|W1 not found in Walldata"},
        {"no item (user data)", "GetWallDataUserData", kWallData, "Nowhere",
         "Nowhere=3x|none|W1 not found in Walldata"},
        {"no XML", "GetWallDataVariable", "", "A", "No XML"},
        {"other root", "GetWallDataVariable", "<wall/>", "A", "Node \"tree\" not found"},
        {"malformed", "GetWallDataVariable", "<tree><item></tree>", "A", "not well-formed"},
        {"document type", "GetWallDataVariable",
         "<!DOCTYPE tree [<!ENTITY e SYSTEM \"/etc/passwd\">]><tree>&e;</tree>", "A",
         "document type declaration"},
    };
    for (const Case& c : errors) {
        std::vector<testhost::Arg> args = {c.xml, c.variable};
        // The setter takes a third argument, the new text; the other exports in the table take
        // two.
        if (std::string_view(c.exportName) == "SetWallDataVariable") args.emplace_back("1");
        EXPECT_THAT(Error(c.exportName, args), HasSubstr(c.message)) << c.what;
    }
    // Same pattern as "Nowhere=3x|none|W1 not found in Walldata", with nothing on either side of
    // the equals sign because this export is given no variable.
    EXPECT_EQ(Error("GetWallGrundlageBreite", {std::string("<tree/>")}), "= not found in Walldata");

    // Paths from the host may use '\'; a file named later is not seen until
    // the next connect.
    std::string windowsStyle = ini;
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    EXPECT_EQ(Ok("WallDataConnect", {windowsStyle, std::string("Wall")}), "OK");
    // A now points to W2, whose text is empty. The answer is still 5, so the entries are kept from
    // the connect and the file is not read again for each call.
    Write(dir_ / "walldata.ini", "[Wall]\nA=3x|*3G|W2\n");
    EXPECT_EQ(Ok("GetWallDataVariable", {std::string(kWallData), std::string("A")}), "5");
}

// ------------------------------------------------------------------------ CSV

TEST_F(UtilityLibrary, GridsAreSavedAsCsvFiles) {
    const fs::path file = dir_ / "grid.csv";
    // Rows are separated by '^' and cells by '~'. The last argument gives one format per column:
    // under f the decimal point becomes a comma, so 1.5 is written 1,5, while under t the text a.b
    // keeps its point.
    EXPECT_EQ(Ok("SaveGridToCsv", {std::string("1.5~a.b^2.25~x"), file.string(), std::string(";"),
                                   std::string("Menge~Text"), std::string("f~t")}),
              "OK");
    // The first line announces the separator, the second holds the headings, and every line ends
    // in CRLF, the last one included.
    EXPECT_EQ(ReadBytes(file), "sep=;\r\nMenge;Text\r\n1,5;a.b\r\n2,25;x\r\n");
    EXPECT_THAT(Error("SaveGridToCsv", {std::string("1"), (dir_ / "no/such/grid.csv").string(),
                                        std::string(";"), std::string("A"), std::string("")}),
                HasSubstr("grid.csv"));
    // A missing target folder is an error and is not created on the way.
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

// ------------------------------------------------------------------------ PNG

struct Picture {
    // Pixels are stored top row first, four bytes each in the order R, G, B, A, without padding
    // between rows.
    png_uint_32 width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint32_t At(png_uint_32 x, png_uint_32 y) const {  // 0xAARRGGBB
        // No bounds check: x and y must lie inside the picture, so the tests assert the size
        // first. Alpha is widened to unsigned before the shift, because a value of 128 or more
        // shifted by 24 would reach the sign bit of an int.
        const std::uint8_t* p = &rgba[(y * width + x) * 4];
        return (std::uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

Picture LoadPng(const fs::path& file) {
    Picture picture;
    // libpng's simplified reader expects a zeroed structure with only the version set before the
    // read begins.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&png, file.c_str())) << png.message;
    // The format is set between begin and finish: begin fills in the file's own format, and this
    // replaces it so that libpng converts any PNG to RGBA. PNG_IMAGE_SIZE depends on it, so the
    // buffer may be sized only afterwards.
    png.format = PNG_FORMAT_RGBA;
    picture.width = png.width;
    picture.height = png.height;
    picture.rgba.resize(PNG_IMAGE_SIZE(png));
    EXPECT_TRUE(png_image_finish_read(&png, nullptr, picture.rgba.data(), 0, nullptr));
    return picture;
}

// A JPEG of RGB pixels (top row first) and back, through libjpeg.
std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be attached before the compressor is created, since creation can
    // already report errors through it. The standard manager ends the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // With a null buffer and size 0 libjpeg allocates the output itself and enlarges it as needed.
    // Pointer and size are final only after jpeg_finish_compress, and the memory belongs to the
    // caller.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from the input colour space, so that must be set first, and the
    // quality after them, or it would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the row
    // index. The const_cast only satisfies the C interface; the rows are read, not changed.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(&rgb[info.next_scanline * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied before the buffer is freed; destroying the compressor does not release
    // it.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// Rows run top to bottom with three bytes per pixel and no padding, the same layout that
// EncodeJpeg and EncodeBmp take.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Whether the pixel is near the colour (JPEG is lossy).
    bool Near(int x, int y, int r, int g, int b) const {
        // Each channel may be off by at most 39: for an expected 255 a value of 216 passes and 215
        // does not. The pixel must lie inside the picture.
        const std::uint8_t* p = &rgb[(y * width + x) * 3];
        return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
    }
};

// The standard error manager ends the whole process on data that is no JPEG, so a caller should
// check the signature first, as the photo test does.
RgbPicture DecodeJpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Reading the header sets a default output colour space, so the choice of RGB must follow it
    // and precede the start. The output width and height used below are valid only once
    // decompression has started.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    RgbPicture picture{int(info.output_width), int(info.output_height), {}};
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &picture.rgb[info.output_scanline * picture.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

// An uncompressed 24-bit BMP, bottom row first, of RGB pixels (top row first).
std::string EncodeBmp(int width, int height, const std::vector<std::uint8_t>& rgb) {
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16; widths 32 and 16 need 96 and 48 and get no padding.
    const int rowBytes = (width * 3 + 3) & ~3;
    // The two headers take 14 + 40 = 54 bytes. Everything starts as zero, so header fields not set
    // below and the padding bytes stay zero.
    std::string b(54 + std::size_t(rowBytes) * height, '\0');
    // Writes the low n bytes of v, lowest first, as BMP requires on any host. A 32 x 16 picture
    // has 54 + 96 * 16 = 1590 bytes, which is stored as 36 06 00 00.
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, std::uint32_t(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(width), 4);
    // A positive height means that the bottom row is stored first, which matches the row order of
    // the loop below.
    put(22, std::uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, std::uint32_t(rowBytes * height), 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgb[(y * width + x) * 3];
            // For height 16 the top row y = 0 goes to file row 15, at byte 54 + 15 * 96 = 1494.
            // Within a pixel the order is blue, green, red.
            const std::size_t at = 54 + std::size_t(height - 1 - y) * rowBytes + x * 3;
            b[at] = char(p[2]);
            b[at + 1] = char(p[1]);
            b[at + 2] = char(p[0]);
        }
    }
    return b;
}

TEST_F(UtilityLibrary, PhotosAndBitmapsAreTurnedInTheirOwnFormat) {
    // 32 x 16: white, the top-right 8 x 8 block red, the bottom-left one blue.
    std::vector<std::uint8_t> rgb(32 * 16 * 3, 255);
    for (int y = 0; y < 8; ++y) {
        for (int x = 24; x < 32; ++x) {
            // The picture is white, so clearing green and blue leaves red. The second block is the
            // same one moved 24 to the left and 8 down, where clearing red and green leaves blue.
            // Different corners and unequal sides make a turn in the wrong direction visible.
            std::uint8_t* p = &rgb[(y * 32 + x) * 3];
            p[1] = p[2] = 0;
            p = &rgb[((y + 8) * 32 + (x - 24)) * 3];
            p[0] = p[1] = 0;
        }
    }
    Write(dir_ / "photo.jpg", EncodeJpeg(32, 16, rgb));
    EXPECT_EQ(Ok("RotatePNG90", {(dir_ / "photo.jpg").string()}), "OK");
    const std::string jpeg = ReadBytes(dir_ / "photo.jpg");
    // An assertion, not an expectation: decoding anything else would end the process inside
    // libjpeg.
    ASSERT_TRUE(jpeg.starts_with("\xFF\xD8\xFF"));  // still a JPEG
    const RgbPicture turned = DecodeJpeg(jpeg);
    ASSERT_EQ(turned.width, 16);
    ASSERT_EQ(turned.height, 32);
    // The turn is counter-clockwise: the new pixel (x, y) comes from the old (31 - y, x). So (3,
    // 3) was (28, 3) in the red block, (12, 28) was (3, 12) in the blue one and (12, 3) was (28,
    // 12) in the white. The points keep clear of the block edges, where JPEG mixes colours.
    EXPECT_TRUE(turned.Near(3, 3, 255, 0, 0));    // the former top right
    EXPECT_TRUE(turned.Near(12, 28, 0, 0, 255));  // the former bottom left
    EXPECT_TRUE(turned.Near(12, 3, 255, 255, 255));

    // A BMP is turned exactly and stays a BMP; its name does not matter.
    Write(dir_ / "scan.png", EncodeBmp(32, 16, rgb));
    EXPECT_EQ(Ok("RotatePNG90", {(dir_ / "scan.png").string()}), "OK");
    std::vector<std::uint8_t> expected(rgb.size());
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The same mapping over the whole picture: new (0, 0) is taken from old (31, 0). Both
            // sides have 512 pixels, so the buffer size does not change, only the row length from
            // 32 to 16.
            std::copy_n(&rgb[(x * 32 + (31 - y)) * 3], 3, &expected[(y * 16 + x) * 3]);
        }
    }
    // The whole file is compared, so the rewritten header must also agree with EncodeBmp, with
    // width and height swapped.
    EXPECT_TRUE(ReadBytes(dir_ / "scan.png") == EncodeBmp(16, 32, expected));

    // A damaged JPEG is an error and stays as it was.
    const std::string cut = EncodeJpeg(32, 16, rgb).substr(0, 40);
    Write(dir_ / "cut.jpg", cut);
    EXPECT_THAT(Error("RotatePNG90", {(dir_ / "cut.jpg").string()}), HasSubstr("JPEG"));
    EXPECT_EQ(ReadBytes(dir_ / "cut.jpg"), cut);
}

TEST_F(UtilityLibrary, PicturesAreDrawnSavedAndTurned) {
    // The library holds one current picture between calls. Drawing needs a PNGcreate before it,
    // and the error names the missing call.
    EXPECT_THAT(Error("PNGrect", {0, 0, 10, 10, 0, 0}), HasSubstr("PNGcreate"));
    EXPECT_THAT(Error("PNGtext", {0, 0, std::string("x"), std::string("Arial"), 10, 0, 0}),
                HasSubstr("PNGcreate"));
    EXPECT_EQ(Ok("PNGcreate", {40, 40, 0xFFFFFF}), "OK");
    EXPECT_EQ(Ok("PNGcreate", {100, 50, 0xFFFFFF}), "OK");  // only the second stays
    // The refused size leaves the current picture alone: the drawing and saving below still work
    // on the 100 x 50 one.
    EXPECT_THAT(Error("PNGcreate", {100000, 100000, 0}), HasSubstr("out of range"));
    // Colours are passed with red in the lowest byte: 0x0000FF is drawn as red, which At reports
    // as 0xFFFF0000, and 0x00FFFF is yellow.
    EXPECT_EQ(Ok("PNGrect", {80, 0, 100, 10, 0x0000FF, 0x0000FF}), "OK");
    EXPECT_EQ(
        Ok("PNGtext", {5, 20, std::string("Feld 1"), std::string("Arial"), 9, 0x000000, 0x00FFFF}),
        "OK");
    std::string file = (dir_ / "sub" / "plan.png").string();
    // The folder is made first, and the path is then turned to backslashes, which both PNGsave and
    // RotatePNG90 have to accept.
    fs::create_directories(dir_ / "sub");
    std::replace(file.begin(), file.end(), '/', '\\');
    EXPECT_EQ(Ok("PNGsave", {file}), "OK");
    const Picture drawn = LoadPng(dir_ / "sub/plan.png");
    ASSERT_EQ(drawn.width, 100u);
    ASSERT_EQ(drawn.height, 50u);
    EXPECT_EQ(drawn.At(99, 0), 0xFFFF0000u);
    // The untouched background is fully transparent, with alpha 0, although its colour is still
    // the white given at creation.
    EXPECT_EQ(drawn.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(drawn.At(5, 20), 0xFFFFFF00u);  // the text's yellow background

    EXPECT_EQ(Ok("RotatePNG90", {file}), "OK");
    const Picture turned = LoadPng(dir_ / "sub/plan.png");
    ASSERT_EQ(turned.width, 50u);
    ASSERT_EQ(turned.height, 100u);
    EXPECT_EQ(turned.At(0, 0), 0xFFFF0000u);  // the former top-right corner

    // Content that is no known picture format gives an error naming the file, and the file is left
    // unchanged despite its .png name.
    Write(dir_ / "text.png", "no picture");
    EXPECT_THAT(Error("RotatePNG90", {(dir_ / "text.png").string()}), HasSubstr("text.png"));
    EXPECT_EQ(ReadBytes(dir_ / "text.png"), "no picture");
}

// -------------------------------------------------------------- scaffold paths

TEST_F(UtilityLibrary, ScaffoldPathsThroughTheExports) {
    // The paths live in the library between calls. Clearing them first makes the indexes returned
    // by GP_AddPath start at 0.
    EXPECT_EQ(Ok("GP_Clear"), "OK");
    EXPECT_EQ(Ok("GP_AddPath"), "0");
    EXPECT_EQ(Ok("GP_AddPath"), "1");
    // Moving the last point of a path that has none succeeds but adds nothing: the next
    // GP_AddPoint answers 1, the number of points after it.
    EXPECT_EQ(Ok("GP_SetLastPoint", {0, std::string("5"), std::string("5")}), "OK");
    EXPECT_EQ(Ok("GP_AddPoint", {0, std::string("0"), std::string("0"), 1}), "1");
    // A single point has no segment, so there is no area and the answer is empty.
    EXPECT_EQ(Ok("GP_GetAreas", {0}), "");
    // Coordinates travel as text with a decimal point; "1000", "1000.0" and "1e3" all mean the
    // same number.
    EXPECT_EQ(Ok("GP_AddPoint", {0, std::string("1000.0"), std::string("0"), 1}), "2");
    EXPECT_EQ(Ok("GP_AddPoint", {0, std::string("1000"), std::string("1e3"), 1}), "3");
    // Each line holds the four corners of one segment's area. The first runs along y from 26 to
    // 99, a depth of 73. It ends at x = 1000 - 26 = 974, and the second goes from there to 974 -
    // 73 = 901 and starts at y = 99, so the two meet at the corner without overlapping.
    EXPECT_EQ(Ok("GP_GetAreas", {0}),
              "-26.1000;26.0000;974.0000;26.0000;974.0000;99.0000;-26.1000;99.0000\n"
              "974.0000;99.0000;974.0000;1000.0000;901.0000;1000.0000;901.0000;99.0000\n");
    const std::string fields = Ok("GP_GetFields", {0});
    EXPECT_EQ(std::count(fields.begin(), fields.end(), '\n'), 7);
    EXPECT_THAT(fields, HasSubstr("574.0000;26.0000;674.0000;26.0000;674.0000;99.0000;"
                                  "574.0000;99.0000\n"));
    EXPECT_EQ(Ok("GP_AddPoint", {0, std::string("0"), std::string("1000"), 0}), "4");
    // Closing the path is told as an error, though the point moved and the
    // first area now meets the last one at its start.
    EXPECT_EQ(Error("GP_SetLastPoint", {0, std::string("0.5"), std::string("0.5")}), "ERROR");
    // Four points give three segments and so three areas. The moved point replaced (0, 1000), and
    // being within half a unit of the start counts as closing the path.
    const std::string closed = Ok("GP_GetAreas", {0});
    EXPECT_EQ(std::count(closed.begin(), closed.end(), '\n'), 3);
    EXPECT_FALSE(closed.starts_with("-26.1000;26.0000")) << closed;

    EXPECT_EQ(Error("GP_GetAreas", {5}), "List index out of bounds (5)");
    // Path 1 exists, so it is the number that fails: a decimal comma is not accepted.
    EXPECT_EQ(Error("GP_AddPoint", {1, std::string("1,5"), std::string("0"), 0}),
              "'1,5' is not a valid floating point value");
    // Clearing removes every path, so index 0 is invalid again until the next GP_AddPath, which
    // hands out 0 anew.
    EXPECT_EQ(Ok("GP_Clear"), "OK");
    EXPECT_EQ(Error("GP_GetFields", {0}), "List index out of bounds (0)");
    EXPECT_EQ(Ok("GP_AddPath"), "0");

    // Coordinates that are not finite or too far out are refused at once and
    // leave the path as it was; a segment at the limit is filled.
    EXPECT_EQ(Ok("GP_AddPoint", {0, std::string("0"), std::string("0"), 1}), "1");
    // The list covers values just above the limit (10000000.5), beyond a float (1e39) and beyond a
    // double (1e400), and those that are no finite number. Either of two messages is accepted, as
    // some fail in parsing and others in the range check.
    for (const char* far : {"1e10", "-1e10", "1e39", "10000000.5", "1e400", "inf", "nan"}) {
        // Each bad value is tried once as x and once as y next to a valid 0, so a check on only
        // one coordinate would be noticed.
        for (const bool asX : {true, false}) {
            const std::string x = asX ? far : "0";
            const std::string y = asX ? "0" : far;
            EXPECT_THAT(Error("GP_AddPoint", {0, x, y, 1}),
                        AnyOf(HasSubstr("out of range for a coordinate"),
                              HasSubstr("is not a valid floating point value")))
                << far;
            EXPECT_THAT(Error("GP_SetLastPoint", {0, x, y}),
                        AnyOf(HasSubstr("out of range for a coordinate"),
                              HasSubstr("is not a valid floating point value")))
                << far;
        }
    }
    EXPECT_EQ(Error("GP_AddPoint", {0, std::string("1e10"), std::string("0"), 1}),
              "'1e10' is out of range for a coordinate (-10000000 to 10000000)");
    // Still only the one point from before: no area exists, and the next accepted point is number
    // 2. The limit of 10000000 itself is allowed.
    EXPECT_EQ(Ok("GP_GetAreas", {0}), "");
    EXPECT_EQ(Ok("GP_AddPoint", {0, std::string("1e7"), std::string("0"), 1}), "2");
    EXPECT_THAT(Ok("GP_GetAreas", {0}), StartsWith("0.0000;26.0000;10000000.0000;26.0000;"));
}

// ------------------------------------------------------- article update check

void MakeArticleDatabase(const fs::path& file) {
    platform::Database db = platform::Database::Open(file, platform::OpenMode::ReadWriteCreate);
    // R200, B300 and K100 belong to manufacturer 2, system 2. K100 carries words in its numeric
    // columns, which SQLite stores as text. X9 is in system 3, which the update does not mention,
    // so it must not be reported as missing there.
    db.ExecScript(R"(
        CREATE TABLE Articles (Manufact_No INTEGER, System_No INTEGER, Part TEXT,
            Group_No1 INTEGER, Article_No TEXT, Article_NoUser TEXT, Weight REAL,
            WeightUser REAL, Price REAL, PriceUser REAL, Symbol TEXT);
        CREATE TABLE Language (Article_No TEXT, Manufact_No INTEGER, "de-DE" TEXT, "en-US" TEXT);
        INSERT INTO Articles VALUES
          (2, 2, 'L.1', 1, 'R200', 'U200', 18.6, 0, 96.5, 0, 'SYM1'),
          (2, 2, 'L.2', 2, 'B300', '', 20.25, 0, 50, 0, 'SYM2'),
          (2, 2, 'L.3', 5, 'K100', '', 'heavy', 0, 'n/a', 0, 'SYM3'),
          (2, 3, 'L.4', 1, 'X9', '', 1, 0, 1, 0, '');
        INSERT INTO Language VALUES
          ('R200', 2, 'Rahmen 2,00', 'Frame 2.00'),
          ('B300', 2, 'Belag "3,00"', 'Deck 3.00'),
          ('K100', 2, 'Kupplung #{x}', 'Coupler'),
          ('X9', 2, 'Anderes System', 'Other');
    )");
}

TEST_F(UtilityLibrary, UpdateCheckWritesItsReports) {
    const fs::path db = dir_ / "Articles.sqlite";
    MakeArticleDatabase(db);
    const fs::path update = dir_ / "update.json";
    // R200 differs from the database in user number, price and German text but not in weight. NEW1
    // is unknown to the database. U200 appears once as an article number and twice as a user
    // number, which makes the count of 3 expected below.
    Write(update, R"({"header":{"dateISO8601":"2024-03-01","user":"p"},"items":[
      {"manufact_no":2,"system_no":2,"article_no":"R200","group_no":1,"article_no_user":"U201",
       "weight":18.6,"weight_user":0,"price":99.95,"price_user":0,
       "description":{"de_de":"Rahmen 2,00 m","en_us":"","cs_cz":"Rám"}},
      {"manufact_no":2,"system_no":2,"article_no":"NEW1","group_no":3,"weight":1.25,"price":2,
       "description":{"de_de":"Neu\"); system(\"id"}},
      {"manufact_no":2,"system_no":2,"article_no":"U200","group_no":1},
      {"manufact_no":2,"system_no":2,"article_no":"Z","article_no_user":"U200"},
      {"manufact_no":2,"system_no":2,"article_no":"Y","article_no_user":"U200"}]})");
    const fs::path reports = dir_ / "reports";
    fs::create_directories(reports);
    // The reports are written to the folder of this path; no file of this name itself appears,
    // which the end of the test confirms.
    std::string responce = (reports / "Responce.json").string();
    std::replace(responce.begin(), responce.end(), '/', '\\');

    // Another function number checks and writes nothing.
    EXPECT_EQ(Ok("JsonUpdate", {update.string(), db.string(), responce, 1}), "OK");
    EXPECT_TRUE(fs::is_empty(reports));

    EXPECT_EQ(Ok("JsonUpdate", {update.string(), db.string(), responce, 0}), "OK");
    const auto read = [&](const char* name) { return ReadBytes(reports / name); };
    // The empty English text is not reported as a difference. The table has no Czech column, so
    // the old text for that language is given as empty.
    EXPECT_EQ(read("DifferentText.txt"),
              "2,2,\"R200\",\"de-DE\",\"Rahmen 2,00 m\",\"Rahmen 2,00\"\r\n"
              "2,2,\"R200\",\"cs-CZ\",\"R\xC3\xA1m\",\"\"\r\n");
    EXPECT_EQ(read("DifferentArticleNoUser.txt"),
              "2,2,\"R200\",\"Article_NoUser\",\"U201\",\"U200\"\r\n");
    // Only the price is listed, since the weight 18.6 is equal on both sides. Prices have two
    // decimals, so 96.5 appears as 96.50.
    EXPECT_EQ(read("DifferentPriceOrWeight.txt"), "2,2,\"R200\",\"price\",99.95,96.50\r\n");
    EXPECT_EQ(read("DoubleCount.txt"), "2,2,\"U200\",3\r\n");
    // The entries follow the order of the update. U200 is listed although R200 has it as user
    // number: only the article number is looked up. Quotes inside texts are not escaped in the
    // text reports.
    EXPECT_EQ(read("NotInDatabase.txt"),
              "2,2,\"NEW1\",\"Neu\"); system(\"id\"\r\n"
              "2,2,\"U200\",\"\"\r\n2,2,\"Z\",\"\"\r\n2,2,\"Y\",\"\"\r\n");
    EXPECT_EQ(read("NotInJson.txt"),
              "2,2,\"B300\",\"Belag \"3,00\"\"\r\n2,2,\"K100\",\"Kupplung #{x}\"\r\n");
    // The script names texts only as escaped string literals.
    const std::string script = read("Ruby.rb");
    // The line mixes both sources: symbol and description are those of the database, the price
    // 99.95 is the new one from the update.
    EXPECT_THAT(script,
                HasSubstr("CheckDB([2]\t,  1\t, \"R200\"\t, \"SYM1\"\t, \"Rahmen 2,00\"\t,  "
                          "18.6\t,  99.95)\r\n"));
    // The weight 1.25 is written as 1.3, so a half is rounded up; plain printf would give 1.2,
    // because 1.25 is exact in binary and ties go to the even digit.
    EXPECT_THAT(script, HasSubstr("\"NEW1\"\t, \"\"\t, \"Neu\\\"); system(\\\"id\"\t,   1.3\t,   "
                                  "2.00)"));
    EXPECT_THAT(script, HasSubstr("\"Belag \\\"3,00\\\"\""));
    // In a double-quoted Ruby string #{x} would be evaluated, so the # is escaped. The words
    // stored as weight and price come out as zero.
    EXPECT_THAT(script, HasSubstr("\"Kupplung \\#{x}\"\t,   0.0\t,   0.00)"));
    // One line per article: the five items of the update and the two known only to the database.
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 7);
    const std::string json = read("ResponceData.json");
    EXPECT_THAT(json, HasSubstr(R"("DoubleCountList":[{"article_no":"U200","count":3,)"));
    EXPECT_THAT(json, HasSubstr(R"("NotInJsonList":[{"article_no":"B300")"));
    EXPECT_FALSE(fs::exists(reports / "Responce.json"));

    // Failures: not an object, a missing database (none is made), a missing
    // update file.
    Write(dir_ / "list.json", "[1,2]");
    // A JSON array parses without error but is refused, because the update must be an object.
    EXPECT_EQ(Error("JsonUpdate", {(dir_ / "list.json").string(), db.string(), responce, 0}),
              "The input value is not a valid Object");
    EXPECT_THAT(
        Error("JsonUpdate", {update.string(), (dir_ / "none.sqlite").string(), responce, 0}),
        HasSubstr("none.sqlite"));
    // The database is opened without permission to create it; otherwise a mistyped path would
    // leave an empty file behind.
    EXPECT_FALSE(fs::exists(dir_ / "none.sqlite"));
    EXPECT_THAT(Error("JsonUpdate", {(dir_ / "gone.json").string(), db.string(), responce, 0}),
                HasSubstr("gone.json"));
}

// ---------------------------------------------------------------- load classes

TEST_F(UtilityLibrary, LoadClassLookups) {
    // The answer is empty; the classes found reach the trace.
    const fs::path trace = dir_ / "trace.log";
    setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_fw_utility", 0);
    const fs::path db = dir_ / "Articles.sqlite";
    platform::Database::Open(db, platform::OpenMode::ReadWriteCreate)
        .ExecScript(
            "CREATE TABLE Systems (Manufact_No, System_No, FWLastKlasseNo);"
            "INSERT INTO Systems VALUES (1, 2, 4);"
            "CREATE TABLE Articles (Manufact_No, System_No, Article_No, FWLastKlasse);"
            "INSERT INTO Articles VALUES (1, 2, 'B300', 6);");
    // The first two items are identical and the third is in neither table. Together they cover a
    // hit, a repetition and a miss.
    const std::string list = R"({"items":[{"manufact_no":1,"system_no":2,"article_no":"B300"},)"
                             R"({"manufact_no":1,"system_no":2,"article_no":"B300"},)"
                             R"({"manufact_no":9,"system_no":9,"article_no":"none"}]})";
    // A success with no text gives 0. This is also the first use of Library() in the test, so the
    // trace settings above are already in place when it loads.
    EXPECT_EQ(Library().Call("GetLastKlasse", {db.string(), list}), 0);
    unsetenv("CORVANE_TRACE_FILE");
    platform::Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_fw_utility");
    const std::string log = ReadBytes(trace);
    // An item leads to a lookup of its system and of its article. A miss is recorded as -1 and
    // does not make the call fail.
    for (const char* found :
         {"LastKlasse System 1|2 = 4", "LastKlasse System 9|9 = -1",
          "LastKlasse Article 1|2|B300 = 6", "LastKlasse Article 9|9|none = -1"}) {
        EXPECT_THAT(log, HasSubstr(found));
    }
    // The repeated item is looked up once.
    size_t articles = 0;
    // The search resumes one character after each hit, so the same line is not counted again.
    // Three items with one repetition must give two article lines.
    for (size_t at = log.find("LastKlasse Article"); at != std::string::npos;
         at = log.find("LastKlasse Article", at + 1))
        ++articles;
    EXPECT_EQ(articles, 2u);
    EXPECT_EQ(Error("GetLastKlasse", {db.string(), std::string("[]")}),
              "The input value is not a valid Object");
    EXPECT_THAT(Error("GetLastKlasse", {(dir_ / "none.sqlite").string(), list}),
                HasSubstr("none.sqlite"));
    EXPECT_FALSE(fs::exists(dir_ / "none.sqlite"));
    // A database without the class column gives an error that names the column, not a lookup
    // without a result.
    platform::Database::Open(dir_ / "old.sqlite", platform::OpenMode::ReadWriteCreate)
        .ExecScript("CREATE TABLE Systems (Manufact_No, System_No);");
    EXPECT_THAT(Error("GetLastKlasse", {(dir_ / "old.sqlite").string(), list}),
                HasSubstr("FWLastKlasseNo"));
    // The shipped system database has its load classes.
    EXPECT_EQ(Library().Call("GetLastKlasse",
                             {(fs::path(CORVANE_BINARY_DIR) / "data/system.db").string(), list}),
              0);
}

// ------------------------------------------------------ administration dialog

std::int32_t IgnorePut(const std::uint8_t*, std::int64_t*) {
    // The tests here need only the address of a callback; no byte is consumed and the count
    // pointer is left untouched.
    return 0;
}

TEST_F(UtilityLibrary, AdministrationDialogWithoutADisplay) {
    // No display: the dialog cannot be shown and says so (never "Abort", an
    // answer nobody gave); the input is still checked first.
    const testhost::Pointer put{reinterpret_cast<const void*>(&IgnorePut)};
    EXPECT_EQ(Error("OpenSystemAdmin",
                    {put, testhost::Pointer{}, std::string(R"({"corvane_systems":["S1"]})")}),
              "OpenSystemAdmin: no display is reachable");
    EXPECT_EQ(Error("OpenSystemAdmin", {put, testhost::Pointer{}, std::string("[]")}),
              "The input value is not a valid Object");
    // A number where a text is expected is refused with the name of the field, and before the
    // display is missed.
    EXPECT_THAT(Error("OpenSystemAdmin",
                      {put, testhost::Pointer{}, std::string(R"({"current_system":1})")}),
                HasSubstr("current_system"));
}

// ---------------------------------------------------------------- host utilities

TEST_F(UtilityLibrary, FileTimesLocksAndOpeners) {
    const fs::path file = dir_ / "polling.txt";
    Write(file, "x");
    EXPECT_EQ(Ok("SetFileDateTime", {file.string()}), "OK");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The time is set to a whole, even second. It may therefore lie off the current time by the
    // rounding and by the moment the test takes, which the tolerance of 3 seconds in either
    // direction covers.
    EXPECT_EQ(st.st_mtim.tv_sec % 2, 0);
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    EXPECT_LE(std::abs(std::time(nullptr) - st.st_mtim.tv_sec), 3);
    EXPECT_THAT(Error("SetFileDateTime", {(dir_ / "missing.txt").string()}),
                HasSubstr("missing.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));

    // Despite its name the export answers 1 for a file that does not exist: the answer means that
    // nothing holds it.
    EXPECT_EQ(Ok("FileExistsAndNotInUse", {(dir_ / "missing.txt").string()}), "1");
    EXPECT_EQ(Ok("FileExistsAndNotInUse", {file.string()}), "1");
    {
        const int fd = ::open(file.c_str(), O_RDONLY);
        // A flock belongs to the open file and not to the process, so the library's own attempt
        // conflicts even though both run in the same process. Closing the descriptor releases the
        // lock, and the next call answers 1 again.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // another program holds it
        EXPECT_EQ(Ok("FileExistsAndNotInUse", {file.string()}), "0");
        ::close(fd);
    }
    EXPECT_EQ(Ok("FileExistsAndNotInUse", {file.string()}), "1");
    EXPECT_EQ(Ok("FileExistsAndNotInUse", {dir_.string()}), "0");  // a folder is no free file

    // The desktop's opener is started with the file and not waited for.
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    const fs::path opened = dir_ / "opened";
    // Opening a pipe for writing blocks until somebody opens it for reading. The script below
    // therefore hangs until the test reads, and an export that waited for the opener would never
    // return.
    ASSERT_EQ(::mkfifo(opened.c_str(), 0600), 0);
    Write(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENED_FILE\"\n");
    ::chmod((bin / "xdg-open").c_str(), 0755);
    // The text is copied at once, because setenv may invalidate the pointer that getenv returned.
    // A missing PATH becomes an empty one.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The scratch folder goes in front, so its xdg-open is found before an installed one, while sh
    // and the other tools stay reachable.
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    setenv("OPENED_FILE", opened.c_str(), 1);
    EXPECT_EQ(Ok("ShellExecuteSimple", {file.string()}), "OK");
    // The opener runs on its own; its answer arrives through the pipe.
    const int fifo = ::open(opened.c_str(), O_RDONLY | O_NONBLOCK);
    // The pipe is opened without blocking, so an opener that never starts costs ten seconds and a
    // failed assertion, not a hang.
    pollfd wait{fifo, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 10000), 1);
    ::fcntl(fifo, F_SETFL, 0);
    std::string arrived;
    char seen[512];
    // Blocking mode is back on, so the loop reads until the script closes its end and read returns
    // 0. The path may arrive in several pieces.
    for (ssize_t n; (n = ::read(fifo, seen, sizeof seen)) > 0;) {
        arrived.append(seen, static_cast<size_t>(n));
    }
    ::close(fifo);
    EXPECT_EQ(arrived, file.string());
    EXPECT_THAT(Error("ShellExecuteSimple", {(dir_ / "missing.pdf").string()}),
                HasSubstr("does not exist"));
    // This folder does not exist, so no opener can be found. PATH is restored afterwards, as later
    // tests share the process environment.
    setenv("PATH", (dir_ / "empty").c_str(), 1);
    EXPECT_THAT(Error("ShellExecuteSimple", {file.string()}), HasSubstr("xdg-open"));
    setenv("PATH", path.c_str(), 1);

    EXPECT_EQ(Error("SetFocusMainWindow"),
              "SetFocusMainWindow: no display is reachable");
}

TEST_F(UtilityLibrary, ClipboardAndProgressWindowWithoutADisplay) {
    // No desktop clipboard to use: a clear error, never a buffer of the
    // library's own.
    EXPECT_EQ(Error("GetTextFromClipBord"), "Clipboard: no display is reachable");
    EXPECT_EQ(Error("SetTextToClipBord", {std::string("Text")}),
              "Clipboard: no display is reachable");
    // The progress window has no screen; the host's loop goes on.

    EXPECT_EQ(Ok("ProgressSimpleStart", {std::string("Rechne"), 200, 10}), "OK");
    EXPECT_EQ(Ok("ProgressSimpleStep", {3}), "OK");
    EXPECT_EQ(Ok("ProgressSimpleStop"), "OK");
    // A step after the stop is still accepted, so a host need not track whether the window is
    // open.
    EXPECT_EQ(Ok("ProgressSimpleStep", {3}), "OK");
    EXPECT_THAT(Error("ProgressSimpleStart", {std::string("Null"), 0, -1}), HasSubstr("zero"));
    // The refused start opened nothing, yet stopping succeeds all the same.
    EXPECT_EQ(Ok("ProgressSimpleStop"), "OK");
}

TEST_F(UtilityLibrary, DownloadsRefuseWhatCannotBeSafe) {
    const std::string temp = (dir_ / "temp").string();
    const std::string target = (dir_ / "target").string();
    const std::string url = "https://127.0.0.1:9/dl/";
    // Names are separated by '~', and each must be a plain file name: no parent folder, no
    // subfolder and neither kind of slash. In "a.zip~.." the good first name does not save the
    // list.
    for (const char* names : {"../evil.zip", "sub/a.zip", "a.zip~..", "sub\\a.zip"}) {
        EXPECT_THAT(Error("DownloadFiles",
                          {url, std::string(names), std::string("a~b~c"), temp, target, 0, 0}),
                    HasSubstr("file name"))
            << names;
    }
    // With a valid name and address the empty temporary folder is what remains to be refused.
    EXPECT_THAT(Error("DownloadFiles",
                      {url, std::string("a.zip"), std::string(""), std::string(""), target, 0, 0}),
                HasSubstr("temporary folder"));
    // Only http addresses are accepted; a local file is not copied by way of a file address, and
    // the last check finds none in the target.
    EXPECT_THAT(Error("DownloadFiles", {std::string("file:///etc/"), std::string("passwd"),
                                        std::string(""), temp, target, 0, 0}),
                HasSubstr("not an http"));
    // Nothing to fetch: nothing happens.
    EXPECT_EQ(Ok("DownloadFiles", {url, std::string(""), std::string(""), temp, target, 0, 0}),
              "OK");
    EXPECT_FALSE(fs::exists(dir_ / "target" / "passwd"));
}

// ------------------------------------------------- enciphered registry values

TEST_F(UtilityLibrary, RegistryCryptThroughTheExports) {
    const fs::path trace = dir_ / "trace.log";
    setenv("CORVANE_TRACE_FILE", trace.c_str(), 1);
    platform::Registry::WriteDword(common::kDebugOutputKey, "IsSilent_fw_utility", 0);
    const std::string key = "Software\\Fernwald\\Host";
    EXPECT_EQ(Ok("WriteRegistryCrypt", {key, std::string("Kennwort"), std::string("Gerüst")}),
              "OK");
    // Reading the registry directly shows what is stored: the enciphered form, not the text. The
    // fixed string also pins the format, so that values written earlier stay readable.
    EXPECT_EQ(platform::Registry::ReadString(platform::Hive::CurrentUser, key, "Kennwort"),
              "Q6QWO4O9S8A8F27PTULY9NRE");
    EXPECT_EQ(Ok("ReadRegistryCrypt", {key, std::string("Kennwort")}), "Gerüst");
    // A missing value is an empty text, and a success.
    EXPECT_EQ(Call("ReadRegistryCrypt", {key, std::string("Missing")}).code, 0);
    // A stored value that cannot be deciphered is an error, in contrast to a missing one, so the
    // host can tell the two apart.
    platform::Registry::WriteString(key, "Edited", "Q6W#");
    EXPECT_THAT(Error("ReadRegistryCrypt", {key, std::string("Edited")}),
                HasSubstr("not a valid hexadecimal value"));
    unsetenv("CORVANE_TRACE_FILE");
    const std::string log = ReadBytes(trace);
    // The trace records the names of the calls and their results, the (0) being the read of the
    // missing value, but the plain text must not appear in it.
    EXPECT_THAT(log, HasSubstr("> WriteRegistryCrypt"));
    EXPECT_THAT(log, HasSubstr("< ReadRegistryCrypt (0)"));
    EXPECT_THAT(log, Not(HasSubstr("Gerüst")));
    platform::Registry::DeleteValue(common::kDebugOutputKey, "IsSilent_fw_utility");
}

}  // namespace
