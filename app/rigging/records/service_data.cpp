/*
 * Keeps a service code in a fixed character array and reads it back as text.
 */
#include "app/rigging/records/service_data.h"

#include <algorithm>

TServiceData::TServiceData(int32_t serviceNo, std::string_view code, bool used)
    : Service_No(serviceNo), Used(used) {
    // Shorter codes leave zeros behind them, where CodeText stops.
    std::copy_n(code.begin(), std::min(code.size(), Code.size()), Code.begin());
}

std::string TServiceData::CodeText() const {
    const auto end = std::find(Code.begin(), Code.end(), '\0');
    return std::string(Code.begin(), end);
}
