// An enciphered database is a file on disk that anyone who can write the
// folder may replace, and anyone who knows the installation's password can
// forge.  The page cipher must refuse a bad header, and with a header that
// passes its check must hand SQLite whatever the pages decipher to without
// reading or writing past its buffers; every failure is a DbError.
//
// The first input byte picks the case:
//   0  the bytes are the whole file (a hostile header);
//   1  a valid header (1 PBKDF2 round, the salt from the input) followed by
//      the rest of the input enciphered unit by unit, so SQLite reads the
//      input as its pages (a partial last unit stays as it is);
//   2  a small valid database with the input as its rollback journal.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "fuzz-password";
constexpr size_t kHeaderSize = 4096;
constexpr size_t kUnit = 512;

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// What a reader of a replaced file does: the schema, a check of every page,
// the rows of every table.
void ReadAll(const fs::path& file, platform::OpenMode mode) {
    try {
        platform::Database db = platform::Database::OpenEnciphered(file, mode, kPassword);
        std::vector<std::string> tables;
        auto schema = db.Prepare("select name from sqlite_master where type = 'table'");
        while (schema.Step() && tables.size() < 8) tables.push_back(schema.Text(0));
        auto check = db.Prepare("pragma quick_check");
        for (int i = 0; i < 16 && check.Step(); ++i) (void)check.Text(0);
        for (const std::string& t : tables) {
            auto rows = db.Prepare("select * from " + platform::QuoteIdentifier(t) + " limit 64");
            while (rows.Step()) {
            }
        }
    } catch (const platform::DbError&) {
        // The documented answer to a damaged or foreign file.
    }
}

// A header that passes the key check for kPassword, and the body enciphered
// the way the page cipher stores it.
std::string Forge(const unsigned char salt[16], std::string_view plain) {
    unsigned char keys[80];
    PKCS5_PBKDF2_HMAC(kPassword, int(sizeof kPassword - 1), salt, 16, 1, EVP_sha256(), sizeof keys,
                      keys);
    std::string file(kHeaderSize, '\0');
    auto* h = reinterpret_cast<unsigned char*>(file.data());
    std::memcpy(h, "CVTWINDB", 8);
    h[11] = 1;  // version 1, big-endian
    h[15] = 1;  // one round
    std::memcpy(h + 16, salt, 16);
    unsigned int len = 32;
    HMAC(EVP_sha256(), keys + 48, 32, h, 32, h + 32, &len);

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    size_t unit = 0;
    for (size_t off = 0; off < plain.size(); off += kUnit, ++unit) {
        const size_t n = std::min(kUnit, plain.size() - off);
        if (n < kUnit) {  // the page cipher never writes a partial unit
            file.append(plain.substr(off));
            break;
        }
        unsigned char tweak[16] = {};
        for (int b = 0; b < 8; ++b)
            tweak[b] = static_cast<unsigned char>(std::uint64_t(unit) >> (8 * b));
        unsigned char out[kUnit];
        int outLen = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_128_xts(), nullptr, keys, tweak);
        EVP_EncryptUpdate(ctx, out, &outLen,
                          reinterpret_cast<const unsigned char*>(plain.data() + off), int(kUnit));
        file.append(reinterpret_cast<const char*>(out), kUnit);
    }
    EVP_CIPHER_CTX_free(ctx);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder() = fs::temp_directory_path() / ("fuzz_cipher_page." + std::to_string(::getpid()));
    fs::create_directories(Folder());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    });
    // The database of case 2, made once by the page cipher itself.
    platform::Database db = platform::Database::OpenEnciphered(
        Folder() / "base.sqlitex", platform::OpenMode::ReadWriteCreate, kPassword);
    db.ExecScript(
        "create table t (a integer, b text); insert into t values (1, 'one'), (2, 'two');");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Folder().empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fs::path file = Folder() / "case.sqlitex";
    const fs::path journal = Folder() / "case.sqlitex-journal";
    std::error_code ec;
    fs::remove(journal, ec);
    switch (data[0] % 3) {
        case 0:
            // A header may ask for up to 50 million PBKDF2 rounds: slow on
            // purpose, and not what this target is after.
            if (rest.size() >= 16 && (rest[12] != 0 || rest[13] != 0)) return 0;
            WriteBytes(file, rest);
            ReadAll(file, platform::OpenMode::ReadOnly);
            break;
        case 1: {
            unsigned char salt[16] = {};
            std::memcpy(salt, rest.data(), std::min<size_t>(16, rest.size()));
            WriteBytes(file, Forge(salt, rest.size() > 16 ? rest.substr(16) : std::string_view()));
            ReadAll(file, platform::OpenMode::ReadOnly);
            break;
        }
        default:
            fs::copy_file(Folder() / "base.sqlitex", file, fs::copy_options::overwrite_existing,
                          ec);
            WriteBytes(journal, rest);
            ReadAll(file, platform::OpenMode::ReadWrite);
            break;
    }
    return 0;
}
