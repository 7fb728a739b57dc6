/*
 * Loads an XML project from given bytes, an http address or a file, and fills a document from it.
 * The CImportXML constructor does the reading, decoding and parsing and keeps either the parsed
 * document or an error text; Import then hands the root to load_xml_Root, which sends each child
 * element to the reader for its tag. ImportXmlProject joins the two steps for callers that already
 * hold the bytes.
 */
#include "app/exchange/xml_import.h"

#include <cstdio>
#include <filesystem>

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/exchange/xml_import_readers.h"
#include "app/exchange/xml_values.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/net/http_client.h"

namespace exchange {

namespace {

using platform::XmlElement;

std::string FetchUrl(const std::string& url, const XmlSourceLimits& limits) {
    platform::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(limits.connectTimeoutMs);
    options.totalTimeout = std::chrono::milliseconds(limits.totalTimeoutMs);
    options.maxResponseBytes = limits.maxBytes;
    platform::HttpClient client(options);
    // The timeouts and the size limit must be in the options before the client is built from them.
    const platform::HttpResponse answer = client.SendOk(platform::HttpRequest::Get(url));
    return answer.body;
}

void load_xml_OPTIONS(const XmlElement& element, CVELMDoc& doc) {
    for (const XmlElement& child : element.Children("S_OPTIMIZE")) {
        // Only the exact text "true" switches the option on; other texts switch it off. Without
        // the element the document keeps its value, and with several the last one counts.
        doc.ModularFrameOptimization = child.Text() == "true";
    }
}

void load_xml_CALCULATION(const XmlElement& element, CVELMDoc& doc) {
    for (const XmlElement& child : element.Children("LIFT_NO")) {
        // A text that is not a number leaves the earlier value. The polling command reads this
        // lift number after opening the project, and a non-zero one can select costing alone.
        if (const auto v = ScanInt(child.Text())) doc.m_nImportedLiftNo = *v;
    }
}

}  // namespace

// Given bytes take precedence over the name, which then serves for messages only. Standard
// exceptions from reading or parsing do not leave the constructor; they end up in error_, and
// document_ stays empty.
CImportXML::CImportXML(std::string fileName, std::optional<std::string_view> bytes,
                       const XmlSourceLimits& limits)
    : m_FileName(std::move(fileName)) {
    const bool url = platform::StartsWithNoCase(m_FileName, "http://");
    std::string text;
    try {
        if (bytes) {
            text.assign(bytes->data(), bytes->size());
        } else if (url) {
            text = FetchUrl(m_FileName, limits);
        } else {
            std::error_code ec;
            const std::filesystem::path full = std::filesystem::absolute(m_FileName, ec);
            // If the absolute path cannot be formed, the name is tried as it was given.
            auto read = platform::ReadFile(ec ? std::filesystem::path(m_FileName) : full);
            if (!read) throw platform::IoError("Couldn't open stream on URL");
            text = std::move(*read);
        }
        platform::XmlLimits xmlLimits;
        // The parser gets the same size limit as the download, so it also holds for files and
        // passed bytes.
        xmlLimits.maxBytes = limits.maxBytes;
        // UTF-8 without a byte-order mark, the common case, is parsed as read
        // (a large building's file runs to megabytes).
        if (text.starts_with("\xEF\xBB\xBF") || !platform::IsValidUtf8(text))
            text = platform::DecodeText(text);
        document_.emplace(platform::XmlDocument::ParseForReading(text, m_FileName, xmlLimits));
        if (!document_->HasRoot()) throw platform::XmlError(m_FileName + ": no document element");
        std::printf("%s : XML File is well formed \r\n", m_FileName.c_str());
        LogPrintf("%s : XML File is well formed ", m_FileName);
    } catch (const std::exception& e) {
        // A document without a root has already been stored when the exception is thrown; the
        // reset keeps Import from asking for its root.
        document_.reset();
        error_ = e.what();
        std::printf("%s : %s\r\n", m_FileName.c_str(), error_.c_str());
        LogPrintf("%s : XML nicht gelesen: %s", m_FileName, error_);
    }
    std::fflush(stdout);
}

// True means that a document was parsed. A root with another name is only logged by load_xml_Root
// and does not change the result.
bool CImportXML::Import(CVELMDoc& doc) {
    if (!document_) return false;
    load_xml_Root(document_->Root(), doc);
    return true;
}

void load_xml_Root(const XmlElement& root, CVELMDoc& doc) {
    // One state is shared by all WALL and STRIPE readers of the import, which run in document
    // order. Children with other tags than the four below are skipped without a message.
    ImportState state(doc);
    if (root.Name() != "CORVANE") {
        LogPrintf("XML: Dokumentelement %s statt CORVANE, nichts eingelesen", root.Name());
        return;
    }
    for (const XmlElement& child : root.Children()) {
        const std::string tag = child.Name();
        if (tag == "WALL") {
            load_xml_WALL(state, child);
        } else if (tag == "STRIPE") {
            load_xml_STRIPE(state, child);
        } else if (tag == "OPTIONS") {
            load_xml_OPTIONS(child, doc);
        } else if (tag == "CALCULATION") {
            load_xml_CALCULATION(child, doc);
        }
    }
}

// Empty bytes are parsed as an empty text and do not lead to reading path from disk. The error is
// set only on failure.
bool ImportXmlProject(CVELMDoc& doc, const std::string& path, std::string_view bytes,
                      std::string& error) {
    CImportXML importer(path, bytes);
    if (!importer.Import(doc)) {
        error = importer.Error();
        return false;
    }
    return true;
}

}  // namespace exchange
