/*
 * Keeps two registry hives as text files and serves reads from parsed snapshots cached in the
 * process. A read goes through Load, which reparses only when the file's status differs from the
 * cached one, then finds the key and accepts just the value kind asked for. A write goes through
 * Mutate, which takes an exclusive file lock, edits a private copy of the tree and saves it whole.
 * Readers take no file lock and see the last saved file. The ordinary write calls reach only the
 * current-user hive; MachineStoreSetup writes the local-machine one.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/base/files.h"
#include "platform/registry/registry_store.h"

namespace platform {

using registry_detail::RegKey;
using registry_detail::RegValue;

namespace {

constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

std::string Errno() {
    return std::strerror(errno);
}

// Closes a descriptor when leaving scope (and with it any flock held on it).
class FileDescriptor {
public:
    // Takes the result of open even when it failed; the caller checks get() for a negative value,
    // and the destructor then closes nothing.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same number twice, perhaps hitting a descriptor opened in between.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Parsed hives, reused while the file on disk is the same one.  Every save
// renames a new file into place, so device, inode, size and times change.
struct Snapshot {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    std::shared_ptr<const RegKey> root;
};

// Seconds alone would not tell apart two saves within one second, so the nanoseconds are compared
// as well.
bool SameFile(const Snapshot& s, const struct stat& st) {
    return s.dev == st.st_dev && s.ino == st.st_ino && s.size == st.st_size &&
           s.mtime.tv_sec == st.st_mtim.tv_sec && s.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           s.ctime.tv_sec == st.st_ctim.tv_sec && s.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

// Guards the map only. The trees are const and held by shared_ptr, so a reader keeps using its
// tree without the mutex, even after a newer snapshot has replaced it in the map.
std::mutex g_cache_mutex;
std::map<std::string, Snapshot>& Cache() {
    static std::map<std::string, Snapshot> cache;
    return cache;
}

std::shared_ptr<const RegKey> EmptyRoot() {
    static const auto empty = std::make_shared<const RegKey>();
    return empty;
}

// Reads until read returns 0, since one call may deliver less than the buffer holds. A call
// interrupted by a signal is repeated; another error throws, so a partial text never reaches the
// parser.
std::string ReadAll(int fd, const fs::path& file) {
    std::string data;
    char buf[65536];
    while (true) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw RegistryError("cannot read registry store " + file.string() + ": " + Errno());
        }
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

// The hive as it is on disk now.  Opening the file and taking its status
// from the same descriptor ties the parsed text to the cache key even when
// a writer renames a new file into place meanwhile.
std::shared_ptr<const RegKey> Load(const fs::path& file) {
    const FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A hive without a file counts as empty, not as an error. This result is not cached, so a
        // file created later is found by the next call.
        if (errno == ENOENT) return EmptyRoot();
        throw RegistryError("cannot open registry store " + file.string() + ": " + Errno());
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0)
        throw RegistryError("cannot read registry store " + file.string() + ": " + Errno());
    const std::string key = file.string();
    {
        // The mutex is released before reading and parsing, so a slow parse does not hold up other
        // threads. Two threads may then parse the same file at once; each returns its own tree and
        // the later one stays in the cache.
        const std::lock_guard lock(g_cache_mutex);
        auto it = Cache().find(key);
        if (it != Cache().end() && SameFile(it->second, st)) return it->second.root;
    }
    auto root =
        std::make_shared<const RegKey>(registry_detail::Parse(ReadAll(fd.get(), file), key));
    const std::lock_guard lock(g_cache_mutex);
    Cache()[key] = Snapshot{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, root};
    return root;
}

void EnsureFolder() {
    const fs::path dir = Registry::StoreFolder();
    std::error_code ec;
    // An existing folder keeps its permissions; only one made here is narrowed to its owner.
    if (fs::is_directory(dir, ec)) return;
    try {
        MakeDirectories(dir);
    } catch (const IoError& e) {
        throw RegistryError(e.what());
    }
    fs::permissions(dir, fs::perms::owner_all, ec);
}

// Runs edit on the hive under an exclusive lock of the hive's lock file:
// read the current file, let edit change it, save it with an atomic rename.
// The lock makes concurrent writers (threads or processes) take turns, so
// no writer's change is lost.  A hive that edit did not change is not
// rewritten.
void Mutate(Hive hive, const std::function<void(RegistryEditor&)>& edit, bool save_always = false) {
    // The folder must exist before the lock file can be created in it.
    EnsureFolder();
    const fs::path file = Registry::StoreFile(hive);
    fs::path lock_file = file;
    // The lock lives in a file of its own because a save replaces the hive file: a lock on the
    // hive would stay with the old inode, while the next writer would open and lock the new one.
    lock_file += ".lock";
    const FileDescriptor lock(open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
        throw RegistryError("cannot open lock file " + lock_file.string() + ": " + Errno());
    // Blocks until the lock is free. Each call opens its own descriptor, so flock also separates
    // threads of one process. For the same reason edit must work through the editor it is given: a
    // Registry write to the same hive from inside edit would wait for the lock its own caller
    // holds.
    while (flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            throw RegistryError("cannot lock " + lock_file.string() + ": " + Errno());
    }
    // Loaded only once the lock is held, so the previous writer's save is included. The copy keeps
    // the edit out of the cached tree that readers share; if edit throws, the copy is dropped and
    // the file stays as it was.
    RegKey root = *Load(file);
    RegistryEditor editor(root);
    edit(editor);
    if (!editor.Changed() && !save_always) return;
    try {
        // The lock descriptor is still open here and closes on return, so the next writer loads
        // the saved result.
        WriteFileAtomic(file, registry_detail::Serialize(root), kPrivateFile);
    } catch (const IoError& e) {
        throw RegistryError(e.what());
    }
}

// Writes throw on an invalid path, whereas lookups and deletions treat it as something not found.
std::vector<std::string> PartsForWrite(std::string_view key) {
    auto parts = registry_detail::SplitKeyPath(key);
    if (!parts) throw RegistryError("invalid registry key path '" + std::string(key) + "'");
    return *parts;
}

void RefuseMachineWrite(Hive hive, std::string_view key) {
    if (hive == Hive::LocalMachine)
        throw RegistryError("access denied: the local-machine hive is read-only (key '" +
                            std::string(key) + "')");
}

// The value, or null when the key path is invalid or the key or value is
// missing.
const RegValue* Lookup(const RegKey& root, std::string_view key, std::string_view name) {
    const auto parts = registry_detail::SplitKeyPath(key);
    if (!parts) return nullptr;
    const RegKey* k = registry_detail::Walk(root, *parts);
    return k ? k->Find(name) : nullptr;
}

const RegKey* LookupKey(const RegKey& root, std::string_view key) {
    const auto parts = registry_detail::SplitKeyPath(key);
    return parts ? registry_detail::Walk(root, *parts) : nullptr;
}

std::optional<std::string> TextOf(const RegValue* v) {
    if (!v || v->kind != ValueKind::String) return std::nullopt;
    return v->text;
}

std::optional<uint32_t> NumberOf(const RegValue* v) {
    if (!v || v->kind != ValueKind::Dword) return std::nullopt;
    return v->number;
}

// Runs edit on a hive through a RegistryEditor; returns what edit returns.
template <typename Edit>
auto Edit_(Hive hive, Edit&& edit) {
    using Result = decltype(edit(std::declval<RegistryEditor&>()));
    if constexpr (std::is_void_v<Result>) {
        Mutate(hive, [&](RegistryEditor& editor) { edit(editor); });
    } else {
        // Mutate's callback returns nothing, so the result is carried out through this variable;
        // its type must be default-constructible.
        Result result{};
        Mutate(hive, [&](RegistryEditor& editor) { result = edit(editor); });
        return result;
    }
}

}  // namespace

// --- RegistryEditor ---------------------------------------------------------

std::optional<std::string> RegistryEditor::ReadString(std::string_view key,
                                                      std::string_view name) const {
    return TextOf(Lookup(root_, key, name));
}

std::optional<uint32_t> RegistryEditor::ReadDword(std::string_view key,
                                                  std::string_view name) const {
    return NumberOf(Lookup(root_, key, name));
}

std::optional<ValueKind> RegistryEditor::KindOf(std::string_view key, std::string_view name) const {
    const RegValue* v = Lookup(root_, key, name);
    if (!v) return std::nullopt;
    return v->kind;
}

bool RegistryEditor::KeyExists(std::string_view key) const {
    return LookupKey(root_, key) != nullptr;
}

void RegistryEditor::WriteString(std::string_view key, std::string_view name,
                                 std::string_view value) {
    // Missing keys on the path and a missing value are created. The path is checked first, so an
    // invalid one throws with the tree unchanged.
    RegValue& slot = registry_detail::WalkOrCreate(root_, PartsForWrite(key)).FindOrCreate(name);
    slot.kind = ValueKind::String;
    slot.text = std::string(value);
    // The field of the other kind is reset, so no old number stays behind when a value changes
    // from Dword to String.
    slot.number = 0;
    // Set even when the new text equals the old one, so such a write still saves the hive.
    changed_ = true;
}

void RegistryEditor::WriteDword(std::string_view key, std::string_view name, uint32_t value) {
    RegValue& slot = registry_detail::WalkOrCreate(root_, PartsForWrite(key)).FindOrCreate(name);
    slot.kind = ValueKind::Dword;
    slot.text.clear();
    slot.number = value;
    changed_ = true;
}

void RegistryEditor::CreateKey(std::string_view key) {
    const auto parts = PartsForWrite(key);
    // An existing key leaves changed_ alone, which spares a save.
    if (registry_detail::Walk(std::as_const(root_), parts)) return;
    registry_detail::WalkOrCreate(root_, parts);
    changed_ = true;
}

bool RegistryEditor::DeleteValue(std::string_view key, std::string_view name) {
    const auto parts = registry_detail::SplitKeyPath(key);
    if (!parts) return false;
    RegKey* k = registry_detail::Walk(root_, *parts);
    if (!k || !k->RemoveValue(name)) return false;
    changed_ = true;
    return true;
}

bool RegistryEditor::DeleteKey(std::string_view key) {
    const auto parts = registry_detail::SplitKeyPath(key);
    // An empty path names the root, which cannot be deleted.
    if (!parts || parts->empty()) return false;
    // A child is removed through its parent: for the parts Software, A, B the walk ends at A,
    // which then drops B with everything below it.
    const std::vector<std::string> parent_parts(parts->begin(), parts->end() - 1);
    RegKey* parent = registry_detail::Walk(root_, parent_parts);
    if (!parent || !parent->RemoveChild(parts->back())) return false;
    changed_ = true;
    return true;
}

// --- Registry ---------------------------------------------------------------

fs::path Registry::StoreFolder() {
    return CorvaneHome() / "registry";
}

fs::path Registry::StoreFile(Hive hive) {
    return StoreFolder() / (hive == Hive::CurrentUser ? "hkcu.reg" : "hklm.reg");
}

void Registry::EnsureStore() {
    std::error_code ec;
    // Checked without the lock. If another process creates the file in between, Mutate loads that
    // file and saves its content again, so nothing is lost.
    if (fs::exists(StoreFile(Hive::CurrentUser), ec)) return;
    // Saving an untouched editor would be skipped; the empty file is wanted.
    Mutate(
        Hive::CurrentUser, [](RegistryEditor&) {}, /*save_always=*/true);
}

void Registry::Update(const std::function<void(RegistryEditor&)>& edit) {
    Mutate(Hive::CurrentUser, edit);
}

std::optional<std::string> Registry::ReadString(Hive hive, std::string_view key,
                                                std::string_view name) {
    // The temporary shared_ptr from Load lives to the end of the full expression, long enough for
    // TextOf to copy the text.
    return TextOf(Lookup(*Load(StoreFile(hive)), key, name));
}

std::optional<uint32_t> Registry::ReadDword(Hive hive, std::string_view key,
                                            std::string_view name) {
    return NumberOf(Lookup(*Load(StoreFile(hive)), key, name));
}

std::optional<ValueKind> Registry::KindOf(Hive hive, std::string_view key, std::string_view name) {
    // Held in a named variable because v points into the tree and is used in later statements.
    const auto root = Load(StoreFile(hive));
    const RegValue* v = Lookup(*root, key, name);
    if (!v) return std::nullopt;
    return v->kind;
}

bool Registry::KeyExists(Hive hive, std::string_view key) {
    return LookupKey(*Load(StoreFile(hive)), key) != nullptr;
}

std::optional<std::string> Registry::ReadStringAnyHive(std::string_view key,
                                                       std::string_view name) {
    // A current-user value of another kind counts as missing here: with a Dword there and a String
    // of the same name in the local-machine hive, the latter's text is returned.
    if (auto v = ReadString(Hive::CurrentUser, key, name)) return v;
    return ReadString(Hive::LocalMachine, key, name);
}

std::optional<uint32_t> Registry::ReadDwordAnyHive(std::string_view key, std::string_view name) {
    if (auto v = ReadDword(Hive::CurrentUser, key, name)) return v;
    return ReadDword(Hive::LocalMachine, key, name);
}

void Registry::WriteString(std::string_view key, std::string_view name, std::string_view value) {
    PartsForWrite(key);  // a bad path is refused before the store is touched
    Edit_(Hive::CurrentUser, [&](RegistryEditor& e) { e.WriteString(key, name, value); });
}

void Registry::WriteDword(std::string_view key, std::string_view name, uint32_t value) {
    PartsForWrite(key);
    Edit_(Hive::CurrentUser, [&](RegistryEditor& e) { e.WriteDword(key, name, value); });
}

void Registry::WriteString(Hive hive, std::string_view key, std::string_view name,
                           std::string_view value) {
    RefuseMachineWrite(hive, key);
    WriteString(key, name, value);
}

void Registry::WriteDword(Hive hive, std::string_view key, std::string_view name, uint32_t value) {
    RefuseMachineWrite(hive, key);
    WriteDword(key, name, value);
}

void Registry::CreateKey(std::string_view key) {
    PartsForWrite(key);
    // A key already present is answered without taking the lock or creating files. The editor
    // checks again under the lock, in case another writer adds the key meanwhile.
    if (KeyExists(Hive::CurrentUser, key)) return;
    Edit_(Hive::CurrentUser, [&](RegistryEditor& e) { e.CreateKey(key); });
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
    // A missing value or an invalid path gives false, and the hive is then not saved.
    return Edit_(Hive::CurrentUser, [&](RegistryEditor& e) { return e.DeleteValue(key, name); });
}

bool Registry::DeleteKey(std::string_view key) {
    return Edit_(Hive::CurrentUser, [&](RegistryEditor& e) { return e.DeleteKey(key); });
}

// A missing key, an invalid path and a key without subkeys all give an empty list. The names are
// copies and outlive the tree.
std::vector<std::string> Registry::SubKeys(Hive hive, std::string_view key) {
    const auto root = Load(StoreFile(hive));
    std::vector<std::string> names;
    if (const RegKey* k = LookupKey(*root, key))
        for (const RegKey& sub : k->subkeys) names.push_back(sub.name);
    return names;
}

std::vector<std::string> Registry::ValueNames(Hive hive, std::string_view key) {
    const auto root = Load(StoreFile(hive));
    std::vector<std::string> names;
    if (const RegKey* k = LookupKey(*root, key))
        for (const RegValue& v : k->values) names.push_back(v.name);
    return names;
}

// --- MachineStoreSetup --------------------------------------------------------

void MachineStoreSetup::WriteString(std::string_view key, std::string_view name,
                                    std::string_view value) {
    PartsForWrite(key);
    Edit_(Hive::LocalMachine, [&](RegistryEditor& e) { e.WriteString(key, name, value); });
}

void MachineStoreSetup::WriteDword(std::string_view key, std::string_view name, uint32_t value) {
    PartsForWrite(key);
    Edit_(Hive::LocalMachine, [&](RegistryEditor& e) { e.WriteDword(key, name, value); });
}

bool MachineStoreSetup::DeleteKey(std::string_view key) {
    return Edit_(Hive::LocalMachine, [&](RegistryEditor& e) { return e.DeleteKey(key); });
}

// Shares one lock and one save among all the edits, where separate WriteString and WriteDword
// calls would load, lock and save each time.
void MachineStoreSetup::Update(const std::function<void(RegistryEditor&)>& edit) {
    Mutate(Hive::LocalMachine, edit);
}

}  // namespace platform
