// Answers of the cloud platform, the measurement server and the ERP service,
// and the job files of the host, arrive from outside: every reader must take
// any bytes without a crash, a hang or a leak, answer garbage with a clear
// error, and what it read must write back as JSON that reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "erp/job_files.h"
#include "erp/nelo_records.h"
#include "utility/cloud/talvik_records.h"
#include "utility/cloud/talvik_rest.h"
#include "utility/json_helper.h"
#include "utility/measurement_server.h"

namespace {

template <class Read>
void Try(Read&& read) {
    try {
        read();
    } catch (const std::exception&) {
        // A clear error is an acceptable answer to garbage.
    }
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Try([&] {
        const auto users = fwutil::ReadGetUsersResult(text);
        const std::string written = fwutil::ToJson(users.result);
        // The layout keeps the value: read back, it writes the same.
        const std::string laidOut = fwutil::TJsonHelper::Format("{\"result\":" + written + "}");
        Check(fwutil::ToJson(fwutil::ReadGetUsersResult(laidOut).result) == written);
    });
    Try([&] {
        const auto projects = fwutil::ReadProjectGetAllResponse(text);
        const std::string written = fwutil::ToJson(projects.Result);
        Check(fwutil::ToJson(
                  fwutil::ReadProjectGetAllResponse("{\"result\":" + written + "}").Result) ==
              written);
    });
    Try([&] { (void)fwutil::ReadAuthenticateResponse(text); });
    Try([&] { (void)fwutil::ReadTenantAvailable(text); });
    Try([&] { (void)fwutil::ReadErrorResult(text); });
    Try([&] { (void)fwutil::CreatedProjectId(text); });
    Try([&] {
        fwutil::TRestProject project;
        project.SetToJson(text);
        fwutil::TRestProject again;
        again.SetToJson(project.ToJson());
        Check(again.ToJson() == project.ToJson());
    });
    Try([&] {
        fwutil::TTalvikRestConnect client;
        const int32_t number = client.ErrorNoFromMessage(text, 500);
        Check(number >= 1 && number < fwutil::kTalvikErrorCount);
        (void)client.ErrorInformation();
    });
    Try([&] { (void)fwutil::TCTMeasurmentResultList::FromJson(text); });

    Try([&] {
        nelo::TNeloAddressList list;
        list.ReadJson(text);
        (void)list.AsJsonSmall();
        (void)list.AsJson();
    });
    Try([&] { (void)nelo::TNeloAddress::FromJson(text).AsJson(); });
    Try([&] {
        nelo::TFWWorkingOrderList jobs;
        jobs.ReadFromText(text, "jobs.json");
        for (int i = 0; i < jobs.Count(); ++i) (void)jobs.FieldFilter(i, 1, 0, 0);
    });
    Try([&] {
        nelo::TFWFWFreeDefPartList parts;
        parts.ReadFromText(text, "parts.json");
    });
    Try([&] { (void)nelo::ParseGridText(text); });
    return 0;
}
