// The application profile of an MFC-style program: sections of text and
// integer entries kept in the registry under
//   HKCU\Software\<company key>\<application name>\<section>
// An empty section names the application key itself.  Mapping and type
// rules: docs/stores.md.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace platform {

class ProfileEditor;

class Profile {
public:
    // Profile("Brannholt Software", "TEKRIN") keeps its entries below
    // Software\Brannholt Software\TEKRIN.
    Profile(std::string company_key, std::string app_name);

    // The entry's text; the default when the section or entry is missing or
    // the entry is stored as a number.
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view default_value = {}) const;
    // The entry's number (stored as an unsigned 32-bit value, returned with
    // the same bits as int, so a stored 0xFFFFFFFF gives -1); the default
    // when missing or stored as text.
    int GetProfileInt(std::string_view section, std::string_view entry, int default_value) const;

    // Throw RegistryError when the store cannot be written.
    void WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value) const;
    void WriteProfileInt(std::string_view section, std::string_view entry, int value) const;

    // Several reads and writes as one step under one lock and one save (a
    // record of many entries loaded with its defaults written back, or
    // saved at shutdown).  Nothing is saved when edit throws.
    void Update(const std::function<void(ProfileEditor&)>& edit) const;

    // Software\<company key>\<application name>
    const std::string& AppKey() const { return app_key_; }
    // The key of a section (the application key for an empty section).
    std::string SectionKey(std::string_view section) const;

private:
    std::string app_key_;
};

// The profile operations inside Profile::Update; same rules as Profile.
class ProfileEditor {
public:
    ProfileEditor(const Profile& profile, RegistryEditor& registry)
        : profile_(profile), registry_(registry) {}

    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view default_value = {}) const;
    int GetProfileInt(std::string_view section, std::string_view entry, int default_value) const;
    void WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value);
    void WriteProfileInt(std::string_view section, std::string_view entry, int value);

private:
    const Profile& profile_;
    RegistryEditor& registry_;
};

}  // namespace platform
