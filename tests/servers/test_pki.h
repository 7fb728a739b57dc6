// Certificates for the local test servers, made with OpenSSL when a test
// runs (nothing secret is kept in the tree): a test CA and server
// certificates it signs, as PEM files in a folder of the test's choice.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testservers {

// A certificate and its private key as PEM files.
struct PemPair {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

class TestCa {
public:
    // A new self-signed CA (EC P-256, valid from an hour ago for a day) named
    // commonName; its certificate is written to folder/<fileStem>.pem and its
    // key to folder/<fileStem>.key.
    TestCa(const std::filesystem::path& folder, const std::string& fileStem,
           const std::string& commonName);
    ~TestCa();
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    // The CA certificate clients trust.
    const std::filesystem::path& CertificateFile() const { return files_.certificate; }

    // A server certificate signed by this CA for the names given ("127.0.0.1"
    // and "::1" become IP entries, anything else DNS entries), written to
    // folder/<fileStem>.pem and .key.
    PemPair IssueServer(const std::filesystem::path& folder, const std::string& fileStem,
                        const std::vector<std::string>& names) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    PemPair files_;
};

// The usual set: a CA, a server certificate for 127.0.0.1 and localhost that
// it signs, and, signed by an unrelated CA, a certificate for the same names
// that clients trusting the first CA must refuse.
struct TestPki {
    std::filesystem::path caFile;  // trust this
    PemPair server;                // signed by caFile's CA
    PemPair rogue;                 // same names, another CA
    PemPair wrongHost;             // signed by caFile's CA for another host name
};
TestPki MakeTestPki(const std::filesystem::path& folder);

}  // namespace testservers
