// Grids of the host saved as CSV files for spreadsheet programs: a
// separator hint line, the header, one line per grid row, the decimal
// separator of number columns matched to the field separator.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fwutil {

// grid: rows separated by '^', cells by '~'; header and kinds: cells by '~'
// ("f" marks a number column).  Returns the file's text.
std::string GridToCsv(std::string_view grid, std::string_view separator, std::string_view header,
                      std::string_view kinds);

// GridToCsv written to file, replacing it atomically.
void SaveGridToCsv(std::string_view grid, const std::filesystem::path& file,
                   std::string_view separator, std::string_view header, std::string_view kinds);

}  // namespace fwutil
