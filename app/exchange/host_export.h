// The export of a rigged project for the outside design host, written in
// one pass over the document: an XML file with the walls, the stripe
// presettings and the scaffold grid down to every component and article
// with its placement; beside it the article CSV (one line per article with
// its absolute plan placement) and ColLev.yaml (field columns, first
// working levels, straight walls, stripes with their neighbours).
//
// Placements follow the transform chain the 3-D view draws with, computed
// here without a rendering context (translations and turns about the up
// axis, as the fixed-function model-view stack does, in single precision).
// Texts are escaped for their file (XML references, CSV and YAML quoting);
// everything is UTF-8 with CR LF line ends; each file is written whole and
// atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class CVELMDoc;

namespace exchange {

struct HostExportPaths {
    std::filesystem::path xml;   // the path itself
    std::filesystem::path csv;   // folder + title + ".csv"
    std::filesystem::path yaml;  // folder + title + "ColLev.yaml"
};
HostExportPaths HostExportPathsFor(const std::filesystem::path& path);

struct HostExportResult {
    bool xml = false;
    bool csv = false;
    bool yaml = false;
    std::string error;  // the failures, for the log
    bool Complete() const { return xml && csv && yaml; }
};

// Writes the three files.  A file that cannot be written is reported (the
// XML also with message 208) and the others are still written.
HostExportResult ExportForHost(CVELMDoc& doc, const std::filesystem::path& path);
// The same with the XML and the CSV handed to their files after a wall or a
// stripe once pieceBytes of them are gathered (ExportForHost: 1 MiB).
HostExportResult ExportForHost(CVELMDoc& doc, const std::filesystem::path& path,
                               std::size_t pieceBytes);

// The article's name in the export: its key "manufacturer.id" with the
// manufacturer number replaced by a letter chosen by the stripe's
// manufacturer (first part, P1) followed by the key from its first dot on
// (P2); a key without a dot gives "_" and the key.
struct ArticleName {
    std::string p1;
    std::string p2;
};
ArticleName ExportArticleName(std::string_view key, int32_t manufacturer);

// A value of the CSV written as it is, or in double quotes (inner quotes
// doubled) when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);
// A YAML scalar written plain when that reads back as the same text, else
// in double quotes with escapes.
std::string YamlScalar(std::string_view text);

}  // namespace exchange
