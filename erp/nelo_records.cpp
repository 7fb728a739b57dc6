/*
 * Converts customer addresses between JSON and records, and writes working orders as JSON. Reading
 * is lenient about absent members and about the type of text members, but strict about integers
 * and about the outer shape. One table of names and fields drives both reading and writing of the
 * address texts, so the two directions cannot drift apart. Lists are put together from the
 * finished texts of their items.
 */
#include "erp/nelo_records.h"

#include <array>
#include <limits>

#include "common/exception.h"
#include "common/objects/object_text.h"
#include "utility/cloud/service_access.h"

namespace nelo {

namespace {

using common::Json;

// Ties a JSON member name to the field that holds it, so that a loop can reach the fields through
// a member pointer.
struct AddressText {
    const char* name;
    std::string TNeloAddress::*field;
};

// A new text field needs a row here and a higher array size. With a size larger than the number of
// rows, the remaining entries would hold null pointers that the loops then use. The three integers
// are not in the table; with them the 31 texts make up the 34 members.
constexpr std::array<AddressText, 31> kAddressTexts = {{
    {"title", &TNeloAddress::title},
    {"name", &TNeloAddress::name},
    {"searchName", &TNeloAddress::searchName},
    {"displayName", &TNeloAddress::displayName},
    {"address", &TNeloAddress::address},
    {"postcode", &TNeloAddress::postcode},
    {"city", &TNeloAddress::city},
    {"countryCode", &TNeloAddress::countryCode},
    {"phoneNumber", &TNeloAddress::phoneNumber},
    {"faxNumber", &TNeloAddress::faxNumber},
    {"info", &TNeloAddress::info},
    {"businessUnit", &TNeloAddress::businessUnit},
    {"createDate", &TNeloAddress::createDate},
    {"editDate", &TNeloAddress::editDate},
    {"editBy", &TNeloAddress::editBy},
    {"email", &TNeloAddress::email},
    {"type", &TNeloAddress::type},
    {"currency", &TNeloAddress::currency},
    {"homepage", &TNeloAddress::homepage},
    {"bankAccount", &TNeloAddress::bankAccount},
    {"bankCode", &TNeloAddress::bankCode},
    {"bankName", &TNeloAddress::bankName},
    {"bankDepositor", &TNeloAddress::bankDepositor},
    {"iban", &TNeloAddress::iban},
    {"bic", &TNeloAddress::bic},
    {"bankCountryCode", &TNeloAddress::bankCountryCode},
    {"boxName", &TNeloAddress::boxName},
    {"boxPostcode", &TNeloAddress::boxPostcode},
    {"boxCity", &TNeloAddress::boxCity},
    {"boxCountryCode", &TNeloAddress::boxCountryCode},
    {"externalId", &TNeloAddress::externalId},
}};

// A value that is not a string is taken as its JSON text: 4711 gives "4711" and true gives "true".
std::string LooseText(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    return found->dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Unlike LooseText this does not convert: "12" and 12.0 both throw, as does 2147483648, which no
// longer fits. Only an absent or null member gives 0.
int32_t LooseInt(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return 0;
    if (found->is_number_integer()) {
        const int64_t value = found->get<int64_t>();
        if (value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max()) {
            return static_cast<int32_t>(value);
        }
    }
    throw common::Exception(std::string("address: \"") + name + "\" is not a 32-bit integer");
}

TNeloAddress AddressFromJson(const Json& object) {
    if (!object.is_object()) throw common::Exception("an address is not a JSON object");
    TNeloAddress address;
    address.id = LooseInt(object, "id");
    address.debitorNumber = LooseInt(object, "debitorNumber");
    address.activeProjectsCount = LooseInt(object, "activeProjectsCount");
    for (const AddressText& text : kAddressTexts)
        address.*text.field = LooseText(object, text.name);
    return address;
}

Json ParseErpJson(std::string_view json, std::string_view what) {
    // Parsing without exceptions yields a discarded value on bad input, which lets the error say
    // what was being read.
    Json value = Json::parse(json, nullptr, false);
    if (value.is_discarded()) throw common::Exception(std::string(what) + " is not valid JSON");
    return value;
}

// The items are already JSON text and are joined unchanged. Items A and B give "[", A, ",", B and
// "]" on lines of their own; no items give the brackets with an empty line between, which is still
// a valid empty array.
std::string JoinList(const std::vector<std::string>& items) {
    std::string out = "[\r\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += "\r\n,\r\n";
        out += items[i];
    }
    return out + "\r\n]";
}

}  // namespace

TNeloAddress TNeloAddress::FromJson(std::string_view json) {
    return AddressFromJson(ParseErpJson(json, "the address"));
}

std::string TNeloAddress::AsJson() const {
    Json o = Json::object();
    o["id"] = id;
    for (const AddressText& text : kAddressTexts) {
        o[text.name] = this->*text.field;
        // debitorNumber is inserted right after info, the place it has among the fields of the
        // record.
        if (std::string_view(text.name) == "info") o["debitorNumber"] = debitorNumber;
    }
    o["activeProjectsCount"] = activeProjectsCount;
    return common::JsonIndented(o);
}

std::string TNeloAddress::AsJsonSmall() const {
    Json o = Json::object();
    o["id"] = id;
    o["title"] = title;
    o["name"] = name;
    return common::JsonIndented(o);
}

void TNeloAddressList::ReadJson(std::string_view json) {
    // The old items go first, so a failed read leaves an empty list and not the previous
    // customers. The new ones are gathered in a local vector and moved over at the end, so one bad
    // address never leaves half a list.
    items_.clear();
    const Json value = ParseErpJson(json, "the customer list");
    if (!value.is_array()) throw common::Exception("the customer list is not a JSON array");
    std::vector<TNeloAddress> items;
    for (const Json& item : value) items.push_back(AddressFromJson(item));
    items_ = std::move(items);
}

std::string TNeloAddressList::AsJson() const {
    std::vector<std::string> texts;
    for (const TNeloAddress& address : items_) texts.push_back(address.AsJson());
    return JoinList(texts);
}

std::string TNeloAddressList::AsJsonSmall() const {
    std::vector<std::string> texts;
    for (const TNeloAddress& address : items_) texts.push_back(address.AsJsonSmall());
    return JoinList(texts);
}

// The service has always received the local clock time followed by "Z";
// it reads the stamps that way, so they are not converted to UTC.
std::string TimestampText(platform::TDateTime local) {
    // Minutes are nn because mm means the month; the quoted characters are copied literally.
    return platform::FormatDateTime("yyyy'-'mm'-'dd'T'hh':'nn':'ss'Z'", local);
}

std::string TWorkingOrders::AsJson() const {
    Json o = Json::object();
    o["description"] = description;
    o["detailDescription"] = detailDescription;
    o["executionEndDate"] = TimestampText(executionEndDate);
    o["executionStartDate"] = TimestampText(executionStartDate);
    // A braced list made up only of pairs that start with a string becomes a JSON object, here a
    // nested one.
    o["planData"] = {{"createHours", planData.createHours},
                     {"endTime", TimestampText(planData.endTime)},
                     {"startTime", TimestampText(planData.startTime)}};
    o["projectManager"] = projectManager;
    o["projectNo"] = projectNo;
    o["status"] = status;
    o["taskSelection"] = taskSelection;
    return common::JsonIndented(o);
}

std::string WorkingOrdersListJson(const std::vector<TWorkingOrders>& orders) {
    std::vector<std::string> texts;
    for (const TWorkingOrders& order : orders) texts.push_back(order.AsJson());
    return JoinList(texts);
}

}  // namespace nelo
