// The import of an XML project written by the outside design host: walls,
// stripes with their presettings and field layouts, the two document
// options and the lift number of the costing.
//
// Text from outside is parsed by the project's one safe XML reader
// (platform/xml: no network, no DTD, no entities, size limits).  A source
// that cannot be read or parsed is a failure the caller sees, never an
// empty project.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/xml_document.h"

class CVELMDoc;

namespace exchange {

// Limits of a project fetched by "http://" (the only way a URL is read;
// polled names are plain file names and never reach it).
struct XmlSourceLimits {
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 30000;
    std::size_t maxBytes = std::size_t(64) << 20;
};

class CImportXML {
public:
    // Loads the project: a "http://" URL (any letter case) through the HTTP
    // client, any other name as a file (made a full path first).  bytes,
    // when given, are the file's content already read by the caller.
    // Problems are kept (Error) and written to the log.
    explicit CImportXML(std::string fileName, std::optional<std::string_view> bytes = {},
                        const XmlSourceLimits& limits = {});
    CImportXML(const CImportXML&) = delete;
    CImportXML& operator=(const CImportXML&) = delete;

    bool Loaded() const { return document_.has_value(); }
    // Why the project could not be loaded; empty when it was.
    const std::string& Error() const { return error_; }
    const std::string& FileName() const { return m_FileName; }

    // Reads the document element into the document; false (nothing done)
    // when the project was not loaded.
    bool Import(CVELMDoc& doc);

private:
    std::string m_FileName;
    std::string error_;
    std::optional<platform::XmlDocument> document_;
};

// Reads a parsed document element into the document (the walk behind
// Import): CORVANE's children WALL, STRIPE, OPTIONS and CALCULATION.  A
// root of another name imports nothing (logged).
void load_xml_Root(const platform::XmlElement& root, CVELMDoc& doc);

// The document's XML hook: imports the file at path (its bytes read by the
// document) into doc.  False, with the reason in error, when the project
// could not be loaded; nothing is imported then.
bool ImportXmlProject(CVELMDoc& doc, const std::string& path, std::string_view bytes,
                      std::string& error);

}  // namespace exchange
