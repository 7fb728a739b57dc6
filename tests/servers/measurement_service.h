// A stand-in for the measurement server of assembly times, in the DataSnap
// REST form: POST /datasnap/rest/TTekrin/"<method>"/ with a JSON body, the
// return value as the first element of the answer's array "result".
//
//   CTPutMaterialList       a material list with access_token,
//                           validation_url, access_number and access_type
//                           -> {"result":[{"received": <items>}]}
//   CTGetMessungResultList  {"access_token", "validation_url",
//                           "access_number"} -> {"result":[<the results set>]}
//
// A call whose access_token is not the expected one answers 401 with
// {"error":"access denied"}.
#pragma once

#include <memory>
#include <string>

#include "tests/servers/service_stub.h"

namespace testservers {

class MeasurementService : public ServiceStub {
public:
    static constexpr const char* kPutPath = "/datasnap/rest/TTekrin/\"CTPutMaterialList\"/";
    static constexpr const char* kGetPath = "/datasnap/rest/TTekrin/\"CTGetMessungResultList\"/";

    MeasurementService(LocalServer& server, std::string expectedToken);

    // The value CTGetMessungResultList returns (a JSON text).
    void SetResults(std::string json);

private:
    struct Data;
    std::shared_ptr<Data> data_;
};

}  // namespace testservers
