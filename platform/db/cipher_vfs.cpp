// The page cipher of enciphered databases: an SQLite VFS that sits on the
// default one and enciphers every byte that SQLite writes.
//
// File format of an enciphered database (all integers big-endian):
//
//   offset 0     8 bytes   magic "CVTWINDB"
//          8     4 bytes   format version, 1
//          12    4 bytes   PBKDF2 rounds
//          16    16 bytes  salt, random per file
//          32    32 bytes  key check: HMAC-SHA256(mac key, bytes 0..31)
//          64    up to 4096: zero
//   offset 4096  the SQLite file, enciphered in units of 512 bytes with
//                AES-128-XTS; the tweak of a unit is its number (counted
//                from the first byte after the header) as a 64-bit
//                little-endian integer in the first 8 bytes of the tweak.
//
// The header takes a whole 4096 bytes so that SQLite's pages stay aligned
// with the disk's sectors.  Every page size SQLite allows is a multiple of
// 512, and SQLite writes whole pages, so each unit is enciphered whole; a
// partial read deciphers the units it touches.  XTS keeps each unit's
// position in the key stream, so two copies of a file reveal at most which
// 16-byte blocks differ, never the bytes themselves.
//
// Keys: PBKDF2-HMAC-SHA256(password, salt, rounds) gives 80 bytes: 32 for
// XTS (two AES-128 keys), 16 for the journal's AES-128-CTR, 32 for HMAC.  A
// wrong password fails the key check before any page is read, so it never
// looks like an empty database.
//
// The rollback journal (file name + "-journal") has its own 4096-byte header:
//
//   offset 0     8 bytes   magic "CVTWINJR"
//          8     4 bytes   format version, 1
//          12    4 bytes   zero
//          16    8 bytes   nonce, random each time the journal starts empty
//          24    8 bytes   zero
//          32    32 bytes  HMAC-SHA256(mac key, bytes 0..31)
//
// and its content is enciphered with AES-128-CTR, counter block = nonce ||
// 64-bit big-endian (offset / 16), so any byte range can be read or written.
// Truncating the journal to nothing draws a new nonce, so journals of
// successive transactions never share key stream.  Journal modes that rewrite
// a journal in place (PERSIST) and WAL are refused; the VFS offers no shared
// memory and no memory mapping, so no page ever bypasses the cipher.
//
// Temporary files (temp databases, statement journals, sorter spill files)
// are enciphered with AES-128-CTR under a random key that exists only in
// memory while the file is open; they are deleted on close.  Connections
// also keep temp storage in memory.  A super-journal (only written when
// several attached databases commit together) holds file names only and is
// passed through.
#include "platform/db/cipher_vfs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::cipher {

// The keys of one enciphered database (named outside the anonymous
// namespace: Session::State holds them).
struct Keys {
    unsigned char xts[32];
    unsigned char ctr[16];
    unsigned char mac[32];
    ~Keys() { OPENSSL_cleanse(this, sizeof *this); }
};

namespace {

constexpr sqlite3_int64 kHeaderSize = 4096;
constexpr size_t kHeaderUsed = 64;
constexpr size_t kUnit = 512;
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxIterations = 50'000'000;
constexpr char kDbMagic[8] = {'C', 'V', 'T', 'W', 'I', 'N', 'D', 'B'};
constexpr char kJournalMagic[8] = {'C', 'V', 'T', 'W', 'I', 'N', 'J', 'R'};
// Each copy of this layer (the program and every shared library link their
// own) registers its VFS under a name of its own: SQLite's VFS list is one
// per process, and a copy must never serve files whose key sessions live in
// another copy, nor stay registered after its library is unloaded.
const std::string& VfsNameOfThisCopy();
constexpr const char* kUriParameter = "cvsession";
constexpr const char* kWrongPassword = "wrong password or not an enciphered database";

void PutBe32(unsigned char* p, std::uint32_t v) {
    for (int i = 3; i >= 0; --i, v >>= 8) p[i] = static_cast<unsigned char>(v);
}
std::uint32_t GetBe32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// HMAC-SHA256 over the first 32 header bytes, written to bytes 32..63.
void HeaderCheck(const Keys& keys, const unsigned char* header, unsigned char out[32]) {
    unsigned int len = 32;
    HMAC(EVP_sha256(), keys.mac, sizeof keys.mac, header, 32, out, &len);
}

// Derived keys are cached per (password, salt, rounds): every business step
// opens its database anew, and PBKDF2 is slow on purpose.
std::shared_ptr<const Keys> DeriveKeys(const std::string& password, const unsigned char salt[16],
                                       std::uint32_t rounds) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Keys>> cache;
    std::string id(reinterpret_cast<const char*>(salt), 16);
    id.append(reinterpret_cast<const char*>(&rounds), sizeof rounds);
    unsigned char digest[32];
    unsigned int dlen = 0;
    EVP_Digest(password.data(), password.size(), digest, &dlen, EVP_sha256(), nullptr);
    id.append(reinterpret_cast<const char*>(digest), 32);
    OPENSSL_cleanse(digest, sizeof digest);
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(id); it != cache.end()) return it->second;
    }
    auto keys = std::make_shared<Keys>();
    unsigned char out[80];
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt, 16, int(rounds),
                          EVP_sha256(), sizeof out, out) != 1) {
        return nullptr;
    }
    std::memcpy(keys->xts, out, 32);
    std::memcpy(keys->ctr, out + 32, 16);
    std::memcpy(keys->mac, out + 48, 32);
    OPENSSL_cleanse(out, sizeof out);
    std::lock_guard lock(mutex);
    if (cache.size() > 64) cache.clear();
    cache.emplace(id, keys);
    return keys;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sessions: the key material of one open database, found by its token.

struct Session::State {
    mutable std::mutex mutex;
    std::string password;
    std::shared_ptr<const Keys> keys;  // set when the database file opened
    std::string failure;

    void Fail(std::string why) {
        std::lock_guard lock(mutex);
        failure = std::move(why);
    }
    ~State() { OPENSSL_cleanse(password.data(), password.size()); }
};

namespace {

std::mutex g_sessionsMutex;
std::unordered_map<std::string, std::shared_ptr<Session::State>> g_sessions;

std::shared_ptr<Session::State> FindSession(const char* token) {
    if (!token) return nullptr;
    std::lock_guard lock(g_sessionsMutex);
    auto it = g_sessions.find(token);
    return it == g_sessions.end() ? nullptr : it->second;
}

}  // namespace

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), int(bytes)) != 1) throw std::runtime_error("no random bytes");
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

Session::Session(std::string_view password)
    : token_(RandomHex(16)), state_(std::make_shared<State>()) {
    state_->password.assign(password);
    std::lock_guard lock(g_sessionsMutex);
    g_sessions.emplace(token_, state_);
}

Session::~Session() {
    std::lock_guard lock(g_sessionsMutex);
    g_sessions.erase(token_);
}

const char* Session::UriParameter() {
    return kUriParameter;
}

std::string Session::TakeFailure() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->failure, std::string());
}

// ---------------------------------------------------------------------------
// The file layer.

namespace {

enum class FileKind { MainDb, Journal, Ephemeral, Plain };

struct CipherFile {
    sqlite3_file base;  // must stay first: SQLite sees a CipherFile as sqlite3_file
    sqlite3_file* real = nullptr;
    FileKind kind = FileKind::Plain;
    sqlite3_int64 header = 0;  // bytes in front of the logical content
    bool readOnly = false;
    std::shared_ptr<const Keys> keys;
    std::shared_ptr<Session::State> session;
    unsigned char nonce[8] = {};
    EVP_CIPHER_CTX* enc = nullptr;
    EVP_CIPHER_CTX* dec = nullptr;
    std::vector<unsigned char> scratch;

    ~CipherFile() {
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
        if (!scratch.empty()) OPENSSL_cleanse(scratch.data(), scratch.size());
    }
};

constexpr size_t kFileOffset = (sizeof(CipherFile) + 15) / 16 * 16;

CipherFile* AsCipher(sqlite3_file* f) {
    return reinterpret_cast<CipherFile*>(f);
}
sqlite3_vfs* BaseVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int RealRead(CipherFile& f, void* buf, int amt, sqlite3_int64 off) {
    return f.real->pMethods->xRead(f.real, buf, amt, off);
}
int RealWrite(CipherFile& f, const void* buf, int amt, sqlite3_int64 off) {
    return f.real->pMethods->xWrite(f.real, buf, amt, off);
}
sqlite3_int64 RealSize(CipherFile& f) {
    sqlite3_int64 size = 0;
    if (f.real->pMethods->xFileSize(f.real, &size) != SQLITE_OK) return -1;
    return size;
}

// Bytes of [off, off+amt) of the logical content present on disk after a
// read came back short.
sqlite3_int64 ValidAfterShortRead(CipherFile& f, sqlite3_int64 off, sqlite3_int64 amt) {
    const sqlite3_int64 size = RealSize(f) - f.header;
    return std::clamp<sqlite3_int64>(size - off, 0, amt);
}

// AES-128-XTS over whole units, unit numbers from firstUnit on, in place.
bool XtsUnits(CipherFile& f, unsigned char* data, size_t units, sqlite3_int64 firstUnit,
              bool encrypt) {
    EVP_CIPHER_CTX* ctx = encrypt ? f.enc : f.dec;
    for (size_t i = 0; i < units; ++i) {
        unsigned char tweak[16] = {};
        std::uint64_t n = std::uint64_t(firstUnit) + i;
        for (int b = 0; b < 8; ++b, n >>= 8) tweak[b] = static_cast<unsigned char>(n);
        int len = 0;
        unsigned char* p = data + i * kUnit;
        if (EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, tweak, -1) != 1 ||
            EVP_CipherUpdate(ctx, p, &len, p, int(kUnit)) != 1 || len != int(kUnit)) {
            return false;
        }
    }
    return true;
}

// AES-128-CTR key stream for logical offset off, XORed onto data in place.
bool CtrXor(CipherFile& f, unsigned char* data, size_t n, sqlite3_int64 off) {
    if (n == 0) return true;
    unsigned char iv[16];
    std::memcpy(iv, f.nonce, 8);
    std::uint64_t block = std::uint64_t(off) / 16;
    for (int b = 15; b >= 8; --b, block >>= 8) iv[b] = static_cast<unsigned char>(block);
    int len = 0;
    if (EVP_EncryptInit_ex(f.enc, nullptr, nullptr, nullptr, iv) != 1) return false;
    if (const int skip = int(off % 16); skip > 0) {
        unsigned char dummy[16] = {};
        if (EVP_EncryptUpdate(f.enc, dummy, &len, dummy, skip) != 1) return false;
    }
    return EVP_EncryptUpdate(f.enc, data, &len, data, int(n)) == 1;
}

// Reads whole units covering [off, off+amt) into f.scratch (or straight
// into buf when aligned), deciphered; bytes past the end read as zeros.
// Returns SQLITE_OK, SQLITE_IOERR_SHORT_READ or an error.
int ReadUnits(CipherFile& f, unsigned char* out, sqlite3_int64 start, size_t span) {
    int rc = RealRead(f, out, int(span), f.header + start);
    sqlite3_int64 valid = sqlite3_int64(span);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        valid = ValidAfterShortRead(f, start, sqlite3_int64(span));
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    const size_t whole = size_t(valid) / kUnit;
    if (!XtsUnits(f, out, whole, start / sqlite3_int64(kUnit), false)) return SQLITE_IOERR_READ;
    std::memset(out + whole * kUnit, 0, span - whole * kUnit);
    return whole * kUnit == span ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int ReadMain(CipherFile& f, void* buf, int amt, sqlite3_int64 off) {
    if (off % sqlite3_int64(kUnit) == 0 && amt % int(kUnit) == 0) {
        return ReadUnits(f, static_cast<unsigned char*>(buf), off, size_t(amt));
    }
    const sqlite3_int64 start = off / sqlite3_int64(kUnit) * sqlite3_int64(kUnit);
    const sqlite3_int64 end =
        (off + amt + sqlite3_int64(kUnit) - 1) / sqlite3_int64(kUnit) * sqlite3_int64(kUnit);
    f.scratch.resize(size_t(end - start));
    int rc = ReadUnits(f, f.scratch.data(), start, f.scratch.size());
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    std::memcpy(buf, f.scratch.data() + (off - start), size_t(amt));
    if (rc == SQLITE_OK) return SQLITE_OK;
    // Short: tell whether the requested bytes themselves were all present.
    const sqlite3_int64 size = RealSize(f) - f.header;
    const sqlite3_int64 wholeEnd = size / sqlite3_int64(kUnit) * sqlite3_int64(kUnit);
    return off + amt <= wholeEnd ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int WriteMain(CipherFile& f, const void* buf, int amt, sqlite3_int64 off) {
    const sqlite3_int64 start = off / sqlite3_int64(kUnit) * sqlite3_int64(kUnit);
    const sqlite3_int64 end =
        (off + amt + sqlite3_int64(kUnit) - 1) / sqlite3_int64(kUnit) * sqlite3_int64(kUnit);
    f.scratch.resize(size_t(end - start));
    if (start != off || end != off + amt) {
        // Not unit aligned (SQLite does not do this to a database file, but
        // the VFS stays correct if it ever does): read, patch, rewrite.
        int rc = ReadUnits(f, f.scratch.data(), start, f.scratch.size());
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    }
    std::memcpy(f.scratch.data() + (off - start), buf, size_t(amt));
    if (!XtsUnits(f, f.scratch.data(), f.scratch.size() / kUnit, start / sqlite3_int64(kUnit),
                  true)) {
        return SQLITE_IOERR_WRITE;
    }
    return RealWrite(f, f.scratch.data(), int(f.scratch.size()), f.header + start);
}

int ReadStream(CipherFile& f, void* buf, int amt, sqlite3_int64 off) {
    int rc = RealRead(f, buf, amt, f.header + off);
    sqlite3_int64 valid = amt;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        valid = ValidAfterShortRead(f, off, amt);
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    auto* p = static_cast<unsigned char*>(buf);
    if (!CtrXor(f, p, size_t(valid), off)) return SQLITE_IOERR_READ;
    std::memset(p + valid, 0, size_t(amt - valid));
    return valid == amt ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int WriteStream(CipherFile& f, const void* buf, int amt, sqlite3_int64 off) {
    f.scratch.assign(static_cast<const unsigned char*>(buf),
                     static_cast<const unsigned char*>(buf) + amt);
    if (!CtrXor(f, f.scratch.data(), f.scratch.size(), off)) return SQLITE_IOERR_WRITE;
    return RealWrite(f, f.scratch.data(), amt, f.header + off);
}

// A fresh journal header with a new nonce.
int WriteJournalHeader(CipherFile& f) {
    if (RAND_bytes(f.nonce, sizeof f.nonce) != 1) return SQLITE_IOERR_WRITE;
    std::vector<unsigned char> header(size_t(kHeaderSize), 0);
    std::memcpy(header.data(), kJournalMagic, 8);
    PutBe32(header.data() + 8, kVersion);
    std::memcpy(header.data() + 16, f.nonce, 8);
    HeaderCheck(*f.keys, header.data(), header.data() + 32);
    return RealWrite(f, header.data(), int(header.size()), 0);
}

// ---- sqlite3_io_methods

int xClose(sqlite3_file* file) {
    CipherFile* f = AsCipher(file);
    int rc = SQLITE_OK;
    if (f->real->pMethods) rc = f->real->pMethods->xClose(f->real);
    f->~CipherFile();
    return rc;
}

int xRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
    CipherFile& f = *AsCipher(file);
    switch (f.kind) {
        case FileKind::MainDb:
            return ReadMain(f, buf, amt, off);
        case FileKind::Journal:
        case FileKind::Ephemeral:
            return ReadStream(f, buf, amt, off);
        case FileKind::Plain:
            break;
    }
    return RealRead(f, buf, amt, off);
}

int xWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
    CipherFile& f = *AsCipher(file);
    switch (f.kind) {
        case FileKind::MainDb:
            return WriteMain(f, buf, amt, off);
        case FileKind::Journal:
        case FileKind::Ephemeral:
            return WriteStream(f, buf, amt, off);
        case FileKind::Plain:
            break;
    }
    return RealWrite(f, buf, amt, off);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    CipherFile& f = *AsCipher(file);
    int rc = f.real->pMethods->xTruncate(f.real, f.header + size);
    if (rc == SQLITE_OK && f.kind == FileKind::Journal && size == 0) rc = WriteJournalHeader(f);
    return rc;
}

int xSync(sqlite3_file* file, int flags) {
    CipherFile& f = *AsCipher(file);
    return f.real->pMethods->xSync(f.real, flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    CipherFile& f = *AsCipher(file);
    int rc = f.real->pMethods->xFileSize(f.real, size);
    if (rc == SQLITE_OK) *size = std::max<sqlite3_int64>(0, *size - f.header);
    return rc;
}

int xLock(sqlite3_file* file, int level) {
    CipherFile& f = *AsCipher(file);
    return f.real->pMethods->xLock(f.real, level);
}
int xUnlock(sqlite3_file* file, int level) {
    CipherFile& f = *AsCipher(file);
    return f.real->pMethods->xUnlock(f.real, level);
}
int xCheckReservedLock(sqlite3_file* file, int* out) {
    CipherFile& f = *AsCipher(file);
    return f.real->pMethods->xCheckReservedLock(f.real, out);
}

// Journal modes that keep the journal's key stream fresh.
bool JournalModeAllowed(const char* mode) {
    for (const char* ok : {"delete", "truncate", "memory", "off"}) {
        if (sqlite3_stricmp(mode, ok) == 0) return true;
    }
    return false;
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
    CipherFile& f = *AsCipher(file);
    if (op == SQLITE_FCNTL_SIZE_HINT) {
        sqlite3_int64 hint = *static_cast<sqlite3_int64*>(arg) + f.header;
        return f.real->pMethods->xFileControl(f.real, op, &hint);
    }
    if (op == SQLITE_FCNTL_PRAGMA && f.kind == FileKind::MainDb) {
        char** a = static_cast<char**>(arg);
        if (a[1] && a[2] && sqlite3_stricmp(a[1], "journal_mode") == 0 &&
            !JournalModeAllowed(a[2])) {
            a[0] = sqlite3_mprintf("journal mode %s is not available for an enciphered database",
                                   a[2]);
            return SQLITE_ERROR;
        }
    }
    return f.real->pMethods->xFileControl(f.real, op, arg);
}

int xSectorSize(sqlite3_file* file) {
    CipherFile& f = *AsCipher(file);
    return f.real->pMethods->xSectorSize(f.real);
}

int xDeviceCharacteristics(sqlite3_file* file) {
    CipherFile& f = *AsCipher(file);
    // Atomic-write claims of the disk do not hold for enciphered units.
    constexpr int kAtomic = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K |
                            SQLITE_IOCAP_ATOMIC2K | SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K |
                            SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K |
                            SQLITE_IOCAP_ATOMIC64K | SQLITE_IOCAP_BATCH_ATOMIC;
    return f.real->pMethods->xDeviceCharacteristics(f.real) & ~kAtomic;
}

// Version 1: no shared memory (so no WAL) and no memory mapping (so no page
// is ever read around the cipher).
const sqlite3_io_methods kMethods = {
    1,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

bool InitCipher(CipherFile& f) {
    f.enc = EVP_CIPHER_CTX_new();
    if (!f.enc) return false;
    if (f.kind == FileKind::MainDb) {
        f.dec = EVP_CIPHER_CTX_new();
        return f.dec &&
               EVP_CipherInit_ex(f.enc, EVP_aes_128_xts(), nullptr, f.keys->xts, nullptr, 1) == 1 &&
               EVP_CipherInit_ex(f.dec, EVP_aes_128_xts(), nullptr, f.keys->xts, nullptr, 0) == 1;
    }
    return EVP_EncryptInit_ex(f.enc, EVP_aes_128_ctr(), nullptr, f.keys->ctr, nullptr) == 1;
}

// Reads or creates the header of the database file and derives its keys.
int OpenMainDb(CipherFile& f) {
    const sqlite3_int64 size = RealSize(f);
    if (size < 0) return SQLITE_IOERR_FSTAT;
    std::string password;
    {
        std::lock_guard lock(f.session->mutex);
        password = f.session->password;
    }
    unsigned char header[kHeaderUsed] = {};
    if (size == 0) {
        if (f.readOnly) {
            f.session->Fail(kWrongPassword);
            return SQLITE_NOTADB;
        }
        std::memcpy(header, kDbMagic, 8);
        PutBe32(header + 8, kVersion);
        PutBe32(header + 12, kDefaultIterations);
        if (RAND_bytes(header + 16, 16) != 1) return SQLITE_IOERR;
        f.keys = DeriveKeys(password, header + 16, kDefaultIterations);
        OPENSSL_cleanse(password.data(), password.size());
        if (!f.keys) return SQLITE_IOERR;
        HeaderCheck(*f.keys, header, header + 32);
        std::vector<unsigned char> block(size_t(kHeaderSize), 0);
        std::memcpy(block.data(), header, kHeaderUsed);
        int rc = RealWrite(f, block.data(), int(block.size()), 0);
        if (rc != SQLITE_OK) return rc;
    } else {
        int rc =
            size < kHeaderSize ? SQLITE_IOERR_SHORT_READ : RealRead(f, header, int(kHeaderUsed), 0);
        const std::uint32_t rounds = GetBe32(header + 12);
        if (rc != SQLITE_OK || std::memcmp(header, kDbMagic, 8) != 0 || rounds == 0 ||
            rounds > kMaxIterations) {
            OPENSSL_cleanse(password.data(), password.size());
            f.session->Fail(kWrongPassword);
            return SQLITE_NOTADB;
        }
        if (GetBe32(header + 8) != kVersion) {
            f.session->Fail("enciphered database of an unknown format version");
            return SQLITE_NOTADB;
        }
        f.keys = DeriveKeys(password, header + 16, rounds);
        OPENSSL_cleanse(password.data(), password.size());
        if (!f.keys) return SQLITE_IOERR;
        unsigned char check[32];
        HeaderCheck(*f.keys, header, check);
        if (CRYPTO_memcmp(check, header + 32, 32) != 0) {
            f.session->Fail(kWrongPassword);
            return SQLITE_NOTADB;
        }
    }
    std::lock_guard lock(f.session->mutex);
    f.session->keys = f.keys;
    return SQLITE_OK;
}

// Reads the journal's header, or writes one when the journal is new.
int OpenJournal(CipherFile& f) {
    {
        std::lock_guard lock(f.session->mutex);
        f.keys = f.session->keys;
    }
    if (!f.keys) return SQLITE_CANTOPEN;
    const sqlite3_int64 size = RealSize(f);
    if (size < 0) return SQLITE_IOERR_FSTAT;
    if (size < kHeaderSize) {
        // New, or left empty by a crash before its header was written:
        // either way it holds nothing to roll back.
        if (f.readOnly) return SQLITE_OK;
        int rc = f.real->pMethods->xTruncate(f.real, 0);
        return rc == SQLITE_OK ? WriteJournalHeader(f) : rc;
    }
    unsigned char header[kHeaderUsed];
    int rc = RealRead(f, header, int(kHeaderUsed), 0);
    if (rc != SQLITE_OK) return rc;
    unsigned char check[32];
    HeaderCheck(*f.keys, header, check);
    if (std::memcmp(header, kJournalMagic, 8) != 0 || GetBe32(header + 8) != kVersion ||
        CRYPTO_memcmp(check, header + 32, 32) != 0) {
        f.session->Fail("the journal beside the enciphered database does not belong to it");
        return SQLITE_CORRUPT;
    }
    std::memcpy(f.nonce, header + 16, 8);
    return SQLITE_OK;
}

int OpenEphemeral(CipherFile& f) {
    auto keys = std::make_shared<Keys>();
    if (RAND_bytes(keys->ctr, sizeof keys->ctr) != 1 || RAND_bytes(f.nonce, sizeof f.nonce) != 1) {
        return SQLITE_IOERR;
    }
    f.keys = std::move(keys);
    return SQLITE_OK;
}

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = new (file) CipherFile();
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kFileOffset);
    f->real->pMethods = nullptr;
    f->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;

    int rc = SQLITE_OK;
    if (flags & SQLITE_OPEN_MAIN_DB) {
        f->kind = FileKind::MainDb;
        f->header = kHeaderSize;
        f->session = FindSession(sqlite3_uri_parameter(name, kUriParameter));
    } else if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
        f->kind = FileKind::Journal;
        f->header = kHeaderSize;
        f->session = FindSession(sqlite3_uri_parameter(name, kUriParameter));
    } else if (flags & SQLITE_OPEN_WAL) {
        rc = SQLITE_CANTOPEN;
    } else if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
        f->kind = FileKind::Plain;
    } else {
        f->kind = FileKind::Ephemeral;
    }
    if (rc == SQLITE_OK && (f->kind == FileKind::MainDb || f->kind == FileKind::Journal) &&
        !f->session) {
        rc = SQLITE_CANTOPEN;  // only Database::OpenEnciphered opens through this VFS
    }
    if (rc == SQLITE_OK) rc = BaseVfs(vfs)->xOpen(BaseVfs(vfs), name, f->real, flags, outFlags);
    if (rc == SQLITE_OK) {
        switch (f->kind) {
            case FileKind::MainDb:
                rc = OpenMainDb(*f);
                break;
            case FileKind::Journal:
                rc = OpenJournal(*f);
                break;
            case FileKind::Ephemeral:
                rc = OpenEphemeral(*f);
                break;
            case FileKind::Plain:
                break;
        }
    }
    if (rc == SQLITE_OK && f->kind != FileKind::Plain && !InitCipher(*f)) rc = SQLITE_IOERR;
    if (rc != SQLITE_OK) {
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        f->~CipherFile();
        file->pMethods = nullptr;
        return rc;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// ---- the VFS itself: everything but xOpen goes to the default VFS.

sqlite3_vfs g_vfs;
bool g_registered = false;

void Register() {
    sqlite3_vfs* base = sqlite3_vfs_find("unix");
    if (!base) base = sqlite3_vfs_find(nullptr);
    if (!base) throw std::runtime_error("SQLite has no default VFS");
    g_vfs.iVersion = std::min(base->iVersion, 3);
    g_vfs.szOsFile = int(kFileOffset) + base->szOsFile;
    g_vfs.mxPathname = base->mxPathname;
    g_vfs.zName = VfsNameOfThisCopy().c_str();
    g_vfs.pAppData = base;
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = [](sqlite3_vfs* v, const char* n, int s) {
        return BaseVfs(v)->xDelete(BaseVfs(v), n, s);
    };
    g_vfs.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* r) {
        return BaseVfs(v)->xAccess(BaseVfs(v), n, f, r);
    };
    g_vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
        return BaseVfs(v)->xFullPathname(BaseVfs(v), n, size, out);
    };
    g_vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) {
        return BaseVfs(v)->xDlOpen(BaseVfs(v), n);
    };
    g_vfs.xDlError = [](sqlite3_vfs* v, int n, char* m) { BaseVfs(v)->xDlError(BaseVfs(v), n, m); };
    g_vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* s) {
        return BaseVfs(v)->xDlSym(BaseVfs(v), h, s);
    };
    g_vfs.xDlClose = [](sqlite3_vfs* v, void* h) { BaseVfs(v)->xDlClose(BaseVfs(v), h); };
    g_vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
        return BaseVfs(v)->xRandomness(BaseVfs(v), n, out);
    };
    g_vfs.xSleep = [](sqlite3_vfs* v, int us) { return BaseVfs(v)->xSleep(BaseVfs(v), us); };
    g_vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) {
        return BaseVfs(v)->xCurrentTime(BaseVfs(v), t);
    };
    g_vfs.xGetLastError = [](sqlite3_vfs* v, int n, char* m) {
        return BaseVfs(v)->xGetLastError ? BaseVfs(v)->xGetLastError(BaseVfs(v), n, m) : 0;
    };
    if (g_vfs.iVersion >= 2) {
        g_vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
            return BaseVfs(v)->xCurrentTimeInt64(BaseVfs(v), t);
        };
    }
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
            return BaseVfs(v)->xSetSystemCall(BaseVfs(v), n, p);
        };
        g_vfs.xGetSystemCall = [](sqlite3_vfs* v, const char* n) {
            return BaseVfs(v)->xGetSystemCall(BaseVfs(v), n);
        };
        g_vfs.xNextSystemCall = [](sqlite3_vfs* v, const char* n) {
            return BaseVfs(v)->xNextSystemCall(BaseVfs(v), n);
        };
    }
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) {
        throw std::runtime_error("cannot register the cipher VFS");
    }
    g_registered = true;
}

const std::string& VfsNameOfThisCopy() {
    static const std::string name = [] {
        char buf[48];
        std::snprintf(buf, sizeof buf, "corvane-cipher-%p", static_cast<const void*>(&g_vfs));
        return std::string(buf);
    }();
    return name;
}

// Takes the VFS off SQLite's list when the program ends or the library that
// holds this copy is unloaded.
struct Unregister {
    ~Unregister() {
        if (g_registered) sqlite3_vfs_unregister(&g_vfs);
    }
} g_unregister;

}  // namespace

const char* VfsName() {
    return VfsNameOfThisCopy().c_str();
}

void EnsureRegistered() {
    static std::once_flag once;
    std::call_once(once, Register);
}

}  // namespace platform::cipher
