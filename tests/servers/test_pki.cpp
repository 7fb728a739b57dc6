/*
 * Creates throwaway certificate authorities and server certificates with OpenSSL and writes them
 * as PEM files. Each certificate goes through the same order: generate a key, fill in the fields,
 * add the extensions, sign, write. A CA keeps its key and certificate in memory to sign the
 * servers it issues, while callers get file paths. OpenSSL failures that are checked become
 * exceptions, and owning pointers free the keys and certificates on the way out.
 */
#include "tests/servers/test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace testservers {

// Owners of OpenSSL objects (named, as the CA keeps them in its members).
namespace pki_detail {
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
}  // namespace pki_detail

using pki_detail::Cert;
using pki_detail::Key;

namespace {

namespace fs = std::filesystem;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "EC key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Values such as "hash" and "keyid:always" are computed from the certificates in this context,
    // so the subject needs its public key, and the issuer its key identifier, beforehand.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "extension");
    const int added = X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so this one is freed here, before the check that may throw.
    X509_EXTENSION_free(ext);
    Check(added == 1, "add extension");
}

long NextSerial() {
    // One counter serves all CAs in the process, so serials do not repeat within a run; the first
    // one handed out is 1001.
    static std::atomic<long> serial{1000};
    return ++serial;
}

// A certificate for key, not yet signed; issuer null makes it self-issued.
Cert MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
    Cert cert(X509_new());
    Check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), NextSerial());
    // Validity starts an hour in the past, which tolerates small clock differences, and ends 24
    // hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    Check(X509_set_pubkey(cert.get(), key) == 1, "public key");
    // The name belongs to the certificate, so it is edited in place and not freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("corvane tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

void Sign(X509* cert, EVP_PKEY* key) {
    // X509_sign returns the signature length, not 1, on success and 0 on failure.
    Check(X509_sign(cert, key, EVP_sha256()) > 0, "signature");
}

void WritePem(const fs::path& file, X509* cert) {
    FILE* out = std::fopen(file.c_str(), "wb");
    Check(out != nullptr, "open certificate file");
    const int ok = PEM_write_X509(out, cert);
    // The file is closed before the result is checked, so a failed write does not leak the handle.
    std::fclose(out);
    Check(ok == 1, "write certificate");
}

void WritePem(const fs::path& file, EVP_PKEY* key) {
    FILE* out = std::fopen(file.c_str(), "wb");
    Check(out != nullptr, "open key file");
    // Without a cipher or passphrase the key is written unencrypted, so a server can load it
    // without a password.
    const int ok = PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    Check(ok == 1, "write key");
}

bool IsIpAddress(const std::string& name) {
    return name.find_first_not_of("0123456789.") == std::string::npos ||
           name.find(':') != std::string::npos;
}

}  // namespace

struct TestCa::Impl {
    Key key;
    Cert cert;
};

TestCa::TestCa(const fs::path& folder, const std::string& fileStem, const std::string& commonName)
    : impl_(std::make_unique<Impl>()) {
    fs::create_directories(folder);
    impl_->key = NewKey();
    impl_->cert = MakeCertificate(impl_->key.get(), commonName, nullptr);
    // The certificate is passed as its own issuer because the CA is self-signed.
    AddExtension(impl_->cert.get(), impl_->cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(impl_->cert.get(), impl_->cert.get(), NID_key_usage,
                 "critical,keyCertSign,cRLSign");
    // Server certificates copy this identifier into their authority key identifier; without it,
    // issuing them would fail.
    AddExtension(impl_->cert.get(), impl_->cert.get(), NID_subject_key_identifier, "hash");
    // The signature covers the extensions, so signing comes after the last of them.
    Sign(impl_->cert.get(), impl_->key.get());
    files_.certificate = folder / (fileStem + ".pem");
    files_.key = folder / (fileStem + ".key");
    WritePem(files_.certificate, impl_->cert.get());
    WritePem(files_.key, impl_->key.get());
}

TestCa::~TestCa() = default;

PemPair TestCa::IssueServer(const fs::path& folder, const std::string& fileStem,
                            const std::vector<std::string>& names) const {
    Check(!names.empty(), "a server certificate needs a name");
    fs::create_directories(folder);
    Key key = NewKey();
    Cert cert = MakeCertificate(key.get(), names.front(), impl_->cert.get());
    std::string alternatives;
    for (const std::string& name : names) {
        if (!alternatives.empty()) alternatives += ',';
        alternatives += (IsIpAddress(name) ? "IP:" : "DNS:") + name;
    }
    AddExtension(cert.get(), impl_->cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), impl_->cert.get(), NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), impl_->cert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), impl_->cert.get(), NID_subject_alt_name, alternatives);
    AddExtension(cert.get(), impl_->cert.get(), NID_authority_key_identifier, "keyid:always");
    Sign(cert.get(), impl_->key.get());
    PemPair pair{folder / (fileStem + ".pem"), folder / (fileStem + ".key")};
    WritePem(pair.certificate, cert.get());
    WritePem(pair.key, key.get());
    return pair;
}

// Builds one good case and two that a verifying client must refuse. The rogue certificate has the
// right names but comes from a CA outside caFile; the wrong-host one comes from the right CA but
// does not name 127.0.0.1. Both CA objects end with this function, and the files remain.
TestPki MakeTestPki(const fs::path& folder) {
    const TestCa ca(folder, "ca", "corvane test CA");
    const TestCa other(folder, "other-ca", "unrelated test CA");
    TestPki pki;
    pki.caFile = ca.CertificateFile();
    pki.server = ca.IssueServer(folder, "server", {"127.0.0.1", "localhost"});
    pki.rogue = other.IssueServer(folder, "rogue", {"127.0.0.1", "localhost"});
    pki.wrongHost = ca.IssueServer(folder, "wrong-host", {"files.example.invalid"});
    return pki;
}

}  // namespace testservers
