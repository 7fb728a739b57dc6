// A per-user key/value store with the shape of the Windows registry: a tree
// of keys named by backslash paths, each key holding named values that are
// either text or a 32-bit number.  The program and every library share it,
// also across processes, so each write is a locked read-modify-write that
// lands with an atomic rename.  File format and locking: docs/stores.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The two roots.  CurrentUser is read-write; LocalMachine is read-only for
// the program (an installer or a test prepares it, see MachineStoreSetup).
enum class Hive { CurrentUser, LocalMachine };

// The two kinds of value: text (REG_SZ) and 32-bit number (REG_DWORD).
enum class ValueKind { String, Dword };

namespace registry_detail {
struct RegKey;
}
class RegistryEditor;

// A store that cannot be read or written (unreadable or malformed file, a
// write to the read-only hive, a key path with an empty part).  what() names
// the file or key and the reason.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key paths: parts separated by '\'; one leading and one trailing '\' are
// ignored, so "\SOFTWARE\Fernwald" and "Software\Fernwald\" name the same key
// as "Software\Fernwald".  An empty path is the root of the hive.  Key parts
// and value names compare without regard to case (ASCII and Latin-1 letters)
// and keep the case they were first written with.  The empty value name is
// the key's default value.
//
// Reads never create anything and never throw for missing keys or values;
// they throw RegistryError only for a store file that exists but cannot be
// read or parsed.  Writes create missing keys (and their parents).
class Registry {
public:
    // A text value; nullopt when the key or value is missing or the value is
    // a number (no silent conversion between the kinds).
    static std::optional<std::string> ReadString(Hive hive, std::string_view key,
                                                 std::string_view name);
    // A number value; nullopt when missing or when the value is text.
    static std::optional<uint32_t> ReadDword(Hive hive, std::string_view key,
                                             std::string_view name);
    // The kind of a value; nullopt when the key or the value is missing.
    static std::optional<ValueKind> KindOf(Hive hive, std::string_view key, std::string_view name);
    static bool KeyExists(Hive hive, std::string_view key);

    // The text value under the current user; when it is not there, the same
    // key and name under the local machine.
    static std::optional<std::string> ReadStringAnyHive(std::string_view key,
                                                        std::string_view name);
    static std::optional<uint32_t> ReadDwordAnyHive(std::string_view key, std::string_view name);

    // Writes go to the current user.  A value written with another kind
    // replaces the old one.  Throws RegistryError when the store cannot be
    // written; nothing already stored is lost then.
    static void WriteString(std::string_view key, std::string_view name, std::string_view value);
    static void WriteDword(std::string_view key, std::string_view name, uint32_t value);
    // The same, naming the hive: LocalMachine throws RegistryError (access
    // denied), as it does for a program without administrator rights.
    static void WriteString(Hive hive, std::string_view key, std::string_view name,
                            std::string_view value);
    static void WriteDword(Hive hive, std::string_view key, std::string_view name, uint32_t value);

    // Creates the key and its parents under the current user (no-op when it
    // exists).
    static void CreateKey(std::string_view key);
    // false when the value (or its key) does not exist.
    static bool DeleteValue(std::string_view key, std::string_view name);
    // Deletes the key with all its subkeys and values; false when missing.
    // The root cannot be deleted (false).
    static bool DeleteKey(std::string_view key);

    // Names of the direct subkeys, sorted without regard to case (as the
    // registry enumerates them); empty when the key is missing.
    static std::vector<std::string> SubKeys(Hive hive, std::string_view key);
    // Value names in the order they were first written; empty when missing.
    static std::vector<std::string> ValueNames(Hive hive, std::string_view key);

    // Runs edit on the current-user hive as one step (see RegistryEditor).
    // Throws RegistryError when the store cannot be read or written, and
    // passes on what edit throws; in both cases nothing is saved.
    static void Update(const std::function<void(RegistryEditor&)>& edit);

    // The store file of a hive below CorvaneHome()/registry, and the folder.
    static std::filesystem::path StoreFile(Hive hive);
    static std::filesystem::path StoreFolder();
    // Creates the store folder (0700) and an empty current-user file (0600)
    // when they are missing.
    static void EnsureStore();
};

// Several reads and changes of one hive made as one step: Registry::Update
// runs the edit under the hive's lock on the current contents and saves
// once at the end.  When the edit throws, nothing is saved.  Reads see the
// changes made earlier in the same edit.  Path rules as for Registry.
class RegistryEditor {
public:
    std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;
    std::optional<uint32_t> ReadDword(std::string_view key, std::string_view name) const;
    std::optional<ValueKind> KindOf(std::string_view key, std::string_view name) const;
    bool KeyExists(std::string_view key) const;

    void WriteString(std::string_view key, std::string_view name, std::string_view value);
    void WriteDword(std::string_view key, std::string_view name, uint32_t value);
    void CreateKey(std::string_view key);
    bool DeleteValue(std::string_view key, std::string_view name);
    bool DeleteKey(std::string_view key);

    bool Changed() const { return changed_; }

    // Made by Registry::Update over the hive's contents.
    explicit RegistryEditor(registry_detail::RegKey& root) : root_(root) {}
    RegistryEditor(const RegistryEditor&) = delete;
    RegistryEditor& operator=(const RegistryEditor&) = delete;

private:
    registry_detail::RegKey& root_;
    bool changed_ = false;
};

// Writes into the local-machine hive, which the program itself only reads:
// for installers and tests that prepare a machine-wide setting.  Same
// locking and atomic saves as the current-user hive.
class MachineStoreSetup {
public:
    static void WriteString(std::string_view key, std::string_view name, std::string_view value);
    static void WriteDword(std::string_view key, std::string_view name, uint32_t value);
    static bool DeleteKey(std::string_view key);
    static void Update(const std::function<void(RegistryEditor&)>& edit);
};

}  // namespace platform
