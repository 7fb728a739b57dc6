/*
 * Turns section and entry names into registry key paths below one application key and passes each
 * read or write on to the current-user hive. Profile's own calls go through the static Registry
 * functions, so two calls in a row may see different states of the store. Update instead hands its
 * callback a ProfileEditor tied to one RegistryEditor, where reads see the writes made before
 * them.
 */
#include "platform/registry/profile.h"

#include <cstdint>

#include "platform/registry/registry.h"

namespace platform {

// The names are joined unchecked; a path the registry refuses shows up later, as the default on a
// read and as RegistryError on a write.
Profile::Profile(std::string company_key, std::string app_name)
    : app_key_("Software\\" + company_key + "\\" + app_name) {}

std::string Profile::SectionKey(std::string_view section) const {
    if (section.empty()) return app_key_;
    return app_key_ + "\\" + std::string(section);
}

// A value stored with the other kind gives the default: the profile never
// reinterprets the bytes of a number as text or the reverse.
std::string Profile::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view default_value) const {
    // Text stored as empty is still a value and comes back empty; the default does not replace it.
    auto v = Registry::ReadString(Hive::CurrentUser, SectionKey(section), entry);
    return v ? *v : std::string(default_value);
}

int Profile::GetProfileInt(std::string_view section, std::string_view entry,
                           int default_value) const {
    auto v = Registry::ReadDword(Hive::CurrentUser, SectionKey(section), entry);
    return v ? static_cast<int>(*v) : default_value;
}

void Profile::WriteProfileString(std::string_view section, std::string_view entry,
                                 std::string_view value) const {
    Registry::WriteString(SectionKey(section), entry, value);
}

void Profile::WriteProfileInt(std::string_view section, std::string_view entry, int value) const {
    // The cast keeps the bits: -1 is stored as 4294967295, and the cast in GetProfileInt brings
    // back -1.
    Registry::WriteDword(SectionKey(section), entry, static_cast<uint32_t>(value));
}

void Profile::Update(const std::function<void(ProfileEditor&)>& edit) const {
    Registry::Update([&](RegistryEditor& registry) {
        // The editor only holds references to this profile and to the registry editor, so edit
        // must not keep it after returning.
        ProfileEditor editor(*this, registry);
        edit(editor);
    });
}

std::string ProfileEditor::GetProfileString(std::string_view section, std::string_view entry,
                                            std::string_view default_value) const {
    auto v = registry_.ReadString(profile_.SectionKey(section), entry);
    return v ? *v : std::string(default_value);
}

int ProfileEditor::GetProfileInt(std::string_view section, std::string_view entry,
                                 int default_value) const {
    auto v = registry_.ReadDword(profile_.SectionKey(section), entry);
    return v ? static_cast<int>(*v) : default_value;
}

void ProfileEditor::WriteProfileString(std::string_view section, std::string_view entry,
                                       std::string_view value) {
    registry_.WriteString(profile_.SectionKey(section), entry, value);
}

void ProfileEditor::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    registry_.WriteDword(profile_.SectionKey(section), entry, static_cast<uint32_t>(value));
}

}  // namespace platform
