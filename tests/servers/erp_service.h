// A stand-in for the ERP service:
//
//   POST /oauth/login                      Basic (api user) + {"username","password"},
//                                          header principal -> {"oauth":{...},"userInfo":{...}}
//   GET  /api/v1/addresses/customers       the customers (address objects)
//   GET  /api/v1/addresses/<id>            one address
//   GET  /api/v1/projects[?ktr=]           the projects (of one ktr)
//   POST /api/v1/projects/create           -> {"ktr": ..}
//   DELETE /api/v1/projects/<ktr>/<year>
//   GET  /api/v1/workingorders/external?ktr=&team=true&includeFinished=true
//   POST /api/v3/workingorders             an array of orders -> [{"workingOrderNo": ..}, ..]
//   POST /api/v1/files                     an upload object with the file in Base64
//
// Calls after the login need the header principal of the login and its
// bearer token; ExpireTokens makes every token answer 401.  SetAnswerEncoding
// makes every later answer with a body compressed (gzip, zlib "deflate", raw
// "deflate") or marked with an encoding the body does not have.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/servers/service_stub.h"

namespace testservers {

class ErpService : public ServiceStub {
public:
    // The login the service accepts.
    static constexpr const char* kPrincipal = "M1";
    static constexpr const char* kApiUser = "api-user";
    static constexpr const char* kApiPassword = "api \"pass\"";
    static constexpr const char* kUser = "Jürgen";
    static constexpr const char* kPassword = "ge\"heim\\1";
    static constexpr int kPersonalNo = 17;

    explicit ErpService(LocalServer& server);

    // How the next logins answer.
    enum class LoginAnswer { Full, WithoutOauth, WithoutUserInfo };
    void SetLoginAnswer(LoginAnswer answer);
    void ExpireTokens();

    enum class AnswerEncoding {
        None,
        Gzip,        // Content-Encoding: gzip
        Deflate,     // Content-Encoding: deflate, a zlib stream
        RawDeflate,  // Content-Encoding: deflate, without the zlib header
        BrokenGzip,  // Content-Encoding: gzip over a body that is not
        Unknown,     // Content-Encoding: compress, the body as it is
    };
    void SetAnswerEncoding(AnswerEncoding encoding);
    // The answers sent with a Content-Encoding so far.
    int EncodedAnswers() const;

    struct Upload {
        std::string relKey;
        std::string relType;
        std::string fileName;
        int uploader = 0;
        std::string creationTime;
        std::string data;  // decoded
    };
    struct Project {
        std::string ktr;
        std::string body;                        // the creation body
        std::vector<std::string> workingOrders;  // the bodies received
        std::vector<int> workingOrderNumbers;
    };
    std::vector<Project> Projects() const;
    std::vector<Upload> Uploads() const;
    std::vector<std::string> Deleted() const;  // "ktr/year"

private:
    struct Data;
    std::shared_ptr<Data> data_;
};

}  // namespace testservers
