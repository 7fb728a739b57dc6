/*
 * Builds the CSV text of a grid and writes it to a file. GridToCsv splits the grid into rows and
 * the rows into cells, adapts the decimal separator in number columns, and lets CsvLine quote and
 * join the cells; the header takes the same path without the number step. SaveGridToCsv adds only
 * the atomic write.
 */
#include "utility/csv_tool.h"

#include <vector>

#include "platform/base/files.h"
#include "utility/delimited_text.h"

namespace fwutil {

namespace {

// The first UTF-8 character of the text, or ";" when it is empty.
std::string SeparatorOf(std::string_view text) {
    if (text.empty()) return ";";
    std::size_t length = 1;
    // The lead byte tells the length of the character: 0xE2, for example, begins one of 3 bytes.
    // The min below keeps a cut-off character within the text.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return std::string(text.substr(0, std::min(length, text.size())));
}

std::string CsvLine(const std::vector<std::string>& cells, const std::string& separator) {
    // A lone empty cell is quoted so that its line is not blank.
    if (cells.size() == 1 && cells[0].empty()) return "\"\"";
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += separator;
        const std::string& cell = cells[i];
        if (cell.find(separator) == std::string::npos && cell.find('"') == std::string::npos) {
            line += cell;
            continue;
        }
        line += '"';
        for (const char c : cell) {
            // A quote inside the cell is doubled: a"b is written as "a""b".
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

}  // namespace

std::string GridToCsv(std::string_view grid, std::string_view separatorText,
                      std::string_view header, std::string_view kinds) {
    const std::string separator = SeparatorOf(separatorText);
    const bool semicolon = separator == ";";
    const std::string from = semicolon ? "." : ",";
    const std::string to = semicolon ? "," : ".";
    const std::vector<std::string> kindList = SplitDelimited(kinds, '~');
    static constexpr std::string_view kLineEnd = "\r\n";

    std::string text = "sep=" + separator;
    text += kLineEnd;
    text += CsvLine(SplitDelimited(header, '~'), separator);
    text += kLineEnd;
    for (const std::string& row : SplitDelimited(grid, '^')) {
        std::vector<std::string> cells = SplitDelimited(row, '~');
        // Columns beyond the end of the kinds list stay as they are.
        for (std::size_t i = 0; i < cells.size() && i < kindList.size(); ++i) {
            if (kindList[i] != "f") continue;
            // Only the first match changes: with ';' as separator 12.5 becomes 12,5. This comes
            // before CsvLine because with ',' the cell 12,5 becomes 12.5 and then needs no quotes.
            if (const auto at = cells[i].find(from); at != std::string::npos) {
                cells[i].replace(at, from.size(), to);
            }
        }
        text += CsvLine(cells, separator);
        text += kLineEnd;
    }
    return text;
}

void SaveGridToCsv(std::string_view grid, const std::filesystem::path& file,
                   std::string_view separator, std::string_view header, std::string_view kinds) {
    platform::WriteFileAtomic(file, GridToCsv(grid, separator, header, kinds));
}

}  // namespace fwutil
