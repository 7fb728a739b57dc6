// The installation's database password: the one text with which every
// program and library of the installation enciphers and opens the
// enciphered databases.  It is a setting, never part of the code, and is
// never traced or logged.
//
// Where it is looked for, first match wins:
//   1. the file named by the environment variable CORVANE_DB_PASSWORD_FILE
//      (when set, it must be usable: nothing further is tried);
//   2. <install tree>/control/db_password: the install tree is the one
//      SetDatabaseInstallDir named, else the installation's setting
//      InstallPath2020 of Software\Fernwald\corvane\Settings (current
//      user, else local machine), so every library and program of an
//      installation reads the same file without naming anything;
//   3. <CORVANE_HOME>/db_password (see platform::CorvaneHome).
// The file must be a regular file that only its owner may read or write
// (mode 600 or 400); its first line, without surrounding blanks, is the
// password.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The password, read on first use and kept for the rest of the process
// (thread-safe).  Throws DbError when it is set nowhere, when a password
// file is readable by group or others, or when it is empty.
std::string DatabasePassword();

// Names the install tree (the folder holding `control`) for the lookup
// above, in place of the one the settings name (tools and tests).  Call it
// before the first enciphered database opens.
void SetDatabaseInstallDir(const std::filesystem::path& installDir);

// Forgets the cached password and the install tree; for tests only.
void ResetDatabasePasswordForTest();

}  // namespace platform
