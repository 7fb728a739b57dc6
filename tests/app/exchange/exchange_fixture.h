// Shared set-up of the exchange tests: a new document with the project
// presettings and the default sections, the program log in a scratch file,
// and the XML fixtures of this folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/doc/log_file.h"
#include "app/exchange/xml_import.h"
#include "app/model/gl_settings.h"
#include "platform/base/files.h"
#include "platform/xml/xml_document.h"

inline std::filesystem::path FixturePath(const std::string& name) {
    return std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/app/exchange/fixtures" / name;
}

inline std::string ReadText(const std::filesystem::path& file) {
    return platform::ReadFile(file).value_or("");
}

// The lines of a text file (CR LF or LF).
inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GLSettings = GL_Settings{};
        g_DocumentServices = DocumentServices{};
        const std::string install = std::string(CORVANE_SOURCE_DIR) + "/data/install/";
        g_DocumentServices.languageIniPath = install + "LANGUAGE.INI";
        g_DocumentServices.liftsIniPath = install + "LIFTS.INI";
        g_DocumentServices.standardPresettingsPath = install + "standard.tks";
        logPath = std::filesystem::absolute("velm.log");
        g_Log.Open(logPath.string(), "a");
        doc = std::make_unique<CVELMDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
    }
    void TearDown() override {
        doc.reset();
        g_Log.Close();
        g_DocumentServices = DocumentServices{};
    }

    // Reads XML text into the document through the importer's walk.
    void Import(const std::string& xml) {
        const platform::XmlDocument parsed = platform::XmlDocument::Parse(xml, "test");
        exchange::load_xml_Root(parsed.Root(), *doc);
    }
    void ImportFixture(const std::string& name) { Import(ReadText(FixturePath(name))); }

    bool LogHas(const std::string& text) const {
        return ReadText(logPath).find(text) != std::string::npos;
    }

    std::filesystem::path logPath;
    std::unique_ptr<CVELMDoc> doc;
};
