// The costing file the polling command leaves for the design host
// (<project>Calc.xml in Import): one tgItem per costed service of the
// current section with its hours, rent, total, quantity and unit price, and
// four Zeitaufwand elements with the transport, horizontal and vertical
// transport and assembly times.
//
// The values come from the costing (app/costing): the details of every
// section, the service table, the sections costed without a window (the
// current section is then the summary of all sections) and its service rows
// priced with transport, horizontal and vertical transport.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/numbers.h"

class CVELMDoc;

namespace exchange {

struct PollingCalcRow {
    int32_t serviceNo = 0;
    double hours = 0.0;
    bool erection = false;                          // the section is an erection
    std::optional<platform::Currency> rentPerWeek;  // per week and unit; none without an amount
    platform::Currency itemTotal;
    double quantity = 0.0;                        // the service sum's Amount / 1000
    std::string code;                             // unit text of the service
    std::optional<platform::Currency> unitPrice;  // none without an amount
    std::string name;
};

struct PollingCalc {
    std::vector<PollingCalcRow> rows;
    double loadingTime = 0.0;
    double transportDriveTime = 0.0;
    double vehicleLoadings = 0.0;
    double transportUse = 0.0;
    double horizontalTime = 0.0;
    double liftTime = 0.0;
    double liftMountTime = 0.0;
    double assemblyTime = 0.0;
    double assemblyDriveTime = 0.0;
    double assemblyWorkingDays = 0.0;
    double assemblyUse = 0.0;
};

// The file name of the costing: the path's folder and base name (its
// extension dropped) followed by "Calc.xml".
std::filesystem::path PollingCalcPath(const std::filesystem::path& path);

// The text of the costing file (UTF-8, CR LF, texts escaped).
std::string PollingCalcText(const PollingCalc& calc);

// The costing of the document's sections for the file (the details of
// every erection section with '+', of every dismantlement section with '-',
// the current section the summary).  None, with the reason in error, when
// the service table cannot be read or there is nothing to cost.
std::optional<PollingCalc> MakePollingCalc(CVELMDoc& doc, std::string& error);

// MakePollingCalc and the file written atomically; false with the reason
// in error when there is no costing or the file cannot be written.
bool WritePollingCalc(CVELMDoc& doc, const std::filesystem::path& path, std::string& error);

}  // namespace exchange
