#pragma once

// One entry of the service table list from which the dialogs choose a
// service: its number (0 for "all services"), its short code as read from
// the service table (at most 8 characters, not necessarily terminated) and
// a flag the material-list dialog sets while it collects the services shown.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TServiceData {
public:
    TServiceData(int32_t serviceNo, std::string_view code, bool used);
    virtual ~TServiceData() = default;

    // The code as text: up to its first NUL, at most 8 characters.
    std::string CodeText() const;

    int32_t Service_No;
    std::array<char, 8> Code{};
    bool Used;
};
