// The measurement server that collects timed assembly work: material lists
// go to it, and the averages of the measured times come back into the
// article database.  The server speaks the DataSnap REST form: a POST to
// <server>/datasnap/rest/<class>/"<method>"/ whose return value is the first
// element of the answer's array "result".  Both calls authenticate with the
// cloud login the cloud client holds (its token, base URL and tenancy name),
// so the server URL must be https (plain http only to this computer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fwutil {

// One article's measurements: sums and counts of two groups.
struct TCTMeasurmentResult {
    int32_t manno = 0;
    int32_t sysno = 0;
    std::string artno;
    double u_t_hor = 0;
    double u_t_ver = 0;
    double u_t_han = 0;
    int32_t u_t_count = 0;
    double c_t_hor = 0;
    double c_t_ver = 0;
    double c_t_han = 0;
    int32_t c_t_count = 0;
};

struct TCTMeasurmentResultList {
    std::vector<TCTMeasurmentResult> measurmentresults;

    // Reads {"measurmentresults": [...]}; throws common::Exception for a
    // value that is no such object.
    static TCTMeasurmentResultList FromJson(std::string_view json);

    // Writes the averages into the article database's Articles rows and
    // returns the number of statements that ran (see the .cpp).  The
    // database must exist (plain file or enciphered twin).
    int32_t FillInDatabase(const std::filesystem::path& sqliteFileName) const;
};

// The material file's JSON object with the access members added, sent to
// the server; the answer's JSON text.  Throws common::Exception with the
// answer body for a refusal, or the reason for a local failure.
std::string CTPutMaterialList(int32_t accessType, std::string_view description,
                              const std::filesystem::path& materialFileName,
                              std::string_view serverUrl);
// The measured times fetched and their averages written; answers
// {"count": n,"saved": m}.
std::string CTUpdateMaterialTime(const std::filesystem::path& sqliteFileName,
                                 std::string_view serverUrl);

}  // namespace fwutil
