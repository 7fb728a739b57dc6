// Connection definitions: an INI file with one section per named
// definition, whose entries are its parameters (DriverID, Database, Server,
// Port, User_Name, Password, ...).  Section and parameter names ignore case.
// The file is read anew for every call, so a changed file counts at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini/ini_file.h"

namespace quorsql {

class ConnectionDefinition {
public:
    // Reads file and finds the definition name.  Throws common::Exception
    // "File <file> not found" when there is no such file, naming the
    // definition and the file when it holds no such definition, and when the
    // file holds a password (any definition's Password) while group or
    // others may access it.
    static ConnectionDefinition Load(const std::filesystem::path& file, std::string_view name);

    const std::string& Name() const { return name_; }
    const std::filesystem::path& File() const { return ini_.Path(); }

    // A parameter's value, nullopt when the definition does not have it.
    std::optional<std::string> Param(std::string_view key) const;
    // The value, or empty text.
    std::string ParamOrEmpty(std::string_view key) const;

    // The Database parameter as a path: '\' read as '/', and a relative path
    // taken from the definition file's folder.  Empty when not given.
    std::filesystem::path DatabasePath() const;

    // True when the Database parameter's extension, in upper case, is
    // ".SQLITE": such a database opens as a plain or enciphered SQLite file.
    bool IsSqliteFile() const;

private:
    ConnectionDefinition(platform::IniFile ini, std::string name)
        : ini_(std::move(ini)), name_(std::move(name)) {}
    platform::IniFile ini_;
    std::string name_;
};

}  // namespace quorsql
