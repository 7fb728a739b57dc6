// The pages of a PDF file as pictures, rasterised by poppler's pdftoppm as
// a reader of the file would see them (tests only).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/image.h"

namespace platform::testing {

// Reads a binary PPM (P6, 8 bits) into an opaque picture; empty when it is
// not one.
inline Image ReadPpm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    in.get();
    Image image;
    if (!in || magic != "P6" || width < 1 || height < 1 || max != 255) return image;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    if (!in) return image;
    image.width = width;
    image.height = height;
    image.argb.reserve(rgb.size() / 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        image.argb.push_back(0xFF000000u | (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) |
                             rgb[i + 2]);
    return image;
}

// Every page of `pdf` at `dpi`, in order; empty when pdftoppm fails (it is
// missing or the file is no PDF it can read).
inline std::vector<Image> RasterisePdf(const std::filesystem::path& pdf, int dpi) {
    namespace fs = std::filesystem;
    const fs::path dir = pdf.parent_path() / (pdf.stem().string() + "-pages");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " '" + pdf.string() + "' '" +
                                (dir / "page").string() + "' 2>/dev/null";
    std::vector<Image> pages;
    if (std::system(command.c_str()) != 0) return pages;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) pages.push_back(ReadPpm(file));
    return pages;
}

}  // namespace platform::testing
