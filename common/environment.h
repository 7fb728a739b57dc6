// Who and where the library runs: the names the host asks for with the
// export GetEnvironment.
#pragma once

#include <string>

namespace common {

// The login name of the process's user.  Throws common::Exception when the
// system cannot tell it.
std::string GetWindowsUserName();
// The machine's host name.  Throws common::Exception when it cannot be read.
std::string GetWindowsComputerName();
// The variable USERDOMAIN when set; otherwise the computer name, which is
// what a machine outside a domain reports as its domain.
std::string GetUserDomain();
// The variable APPDATA; empty when unset.
std::string GetAppDataPath();

// {"DomainName":..,"ComputerName":..,"UserName":..,"Appdata":..} in that
// order, compact, non-ASCII characters as they are.
std::string EnvironmentJson();

}  // namespace common
