// The records the ERP client reads and writes: customer addresses (read from
// the service, written back whole or short) and working orders (only
// written).  JSON the client writes itself is indented and keeps non-ASCII
// characters as they are; a list is "[" CR LF, the items joined by
// CR LF "," CR LF, then CR LF "]".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"

namespace nelo {

// One customer address; every JSON member is named as its field.
struct TNeloAddress {
    int32_t id = 0;
    std::string title, name, searchName, displayName, address, postcode, city, countryCode,
        phoneNumber, faxNumber, info;
    int32_t debitorNumber = 0;
    std::string businessUnit, createDate, editDate, editBy, email, type, currency, homepage,
        bankAccount, bankCode, bankName, bankDepositor, iban, bic, bankCountryCode, boxName,
        boxPostcode, boxCity, boxCountryCode, externalId;
    int32_t activeProjectsCount = 0;

    // Reads the members of a JSON object text (absent or null members give
    // an empty text or 0; a number where a text belongs is taken as its
    // text).  Throws common::Exception when the text is no JSON object.
    static TNeloAddress FromJson(std::string_view json);
    // All 34 members.
    std::string AsJson() const;
    // id, title and name.
    std::string AsJsonSmall() const;
};

class TNeloAddressList {
public:
    // Empties the list and reads a JSON array of address objects.  Throws
    // common::Exception when the text is no such array.
    void ReadJson(std::string_view json);
    std::string AsJson() const;
    std::string AsJsonSmall() const;
    const std::vector<TNeloAddress>& Items() const { return items_; }

private:
    std::vector<TNeloAddress> items_;
};

struct TPlanData {
    bool createHours = false;
    platform::TDateTime endTime = 0;
    platform::TDateTime startTime = 0;
};

// One working order.  Date-times are local clock times; they are written as
// UTC time stamps ("yyyy-mm-ddThh:nn:ssZ").
struct TWorkingOrders {
    std::string description;
    std::string detailDescription;
    platform::TDateTime executionEndDate = 0;
    platform::TDateTime executionStartDate = 0;
    TPlanData planData;
    int32_t projectManager = 0;
    int32_t projectNo = 0;
    int32_t status = 0;
    std::string taskSelection;

    std::string AsJson() const;
};

std::string WorkingOrdersListJson(const std::vector<TWorkingOrders>& orders);

// The local date-time as the ERP service's time stamp: converted to UTC,
// "yyyy-mm-ddThh:nn:ssZ".
std::string TimestampText(platform::TDateTime local);

}  // namespace nelo
