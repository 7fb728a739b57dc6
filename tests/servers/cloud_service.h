// A stand-in for the cloud platform's REST service (A = /api/services/app):
//
//   POST A/Account/GetTenantFromCustomerId  {"CustomerId": ".."} -> tenant id
//   POST /api/TokenAuth/Authenticate         Basic + body, header abp.tenantid
//   GET  A/User/GetUsers                     (bearer)
//   POST A/Company/GetAll
//   POST A/Project/CreateOrEdit              a project record -> {"result":{"id":..}}
//   GET  A/Project/GetEntityForView?id=
//   POST A/Project/GetAll
//   GET  A/Project/<number>/GetId            -> {"result": <id>}
//   POST A/Project/<id>/BillsOfMaterial, A/Project/<id>/SyncCorvane
//   POST A/Workflow/AddOrUpdateProjectDocument  multipart projectId + file
//
// Every answer is the service's envelope; failures carry its error object
// with the message tokens the client maps to its error numbers.  Calls
// after the login need the bearer token it issued; ExpireTokens makes
// every token answer 401 as an expired login does.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tests/servers/service_stub.h"

namespace testservers {

class CloudService : public ServiceStub {
public:
    static constexpr const char* kApp = "/api/services/app";

    // Registers the routes; add it before the server starts.  The service
    // knows the customer "ACME" (tenant 7) and its user "planer@acme.test"
    // with the password "Gerüst \"7\"".
    explicit CloudService(LocalServer& server);

    void ExpireTokens();
    // The next synchronisation is refused (400).
    void RefuseSync();

    struct Project {
        int id = 0;
        std::string number;
        std::string body;             // the creation body as received
        std::string billsOfMaterial;  // the last one sent
        std::string sync;             // the last synchronisation
        std::string documentName;     // the last document's file name
        std::string documentData;
    };
    // By external number; a copy.
    std::map<std::string, Project> Projects() const;
    std::string Token() const;

private:
    struct Data;
    std::shared_ptr<Data> data_;
};

}  // namespace testservers
