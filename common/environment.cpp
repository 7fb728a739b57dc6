#include "common/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/exception.h"
#include "platform/base/text.h"

namespace common {

namespace {

// Names the system hands over are taken as UTF-8 when they are, else as the
// single-byte text of older systems, so the JSON is always well formed.
std::string AsText(std::string_view bytes) {
    return platform::DecodeText(bytes);
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : AsText(value);
}

}  // namespace

std::string GetWindowsUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == 0 && found != nullptr && found->pw_name != nullptr) return AsText(found->pw_name);
    // Users known only to the environment (containers without a passwd entry).
    if (std::string user = Variable("USER"); !user.empty()) return user;
    throw Exception(std::string("user name not available: ") +
                    (rc != 0 ? std::strerror(rc) : "no entry for the user"));
}

std::string GetWindowsComputerName() {
    char name[257] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        throw Exception(std::string("computer name not available: ") + std::strerror(errno));
    }
    return AsText(name);
}

std::string GetUserDomain() {
    if (std::string domain = Variable("USERDOMAIN"); !domain.empty()) return domain;
    return GetWindowsComputerName();
}

std::string GetAppDataPath() {
    return Variable("APPDATA");
}

std::string EnvironmentJson() {
    nlohmann::ordered_json json;
    json["DomainName"] = GetUserDomain();
    json["ComputerName"] = GetWindowsComputerName();
    json["UserName"] = GetWindowsUserName();
    json["Appdata"] = GetAppDataPath();
    return json.dump();
}

}  // namespace common
