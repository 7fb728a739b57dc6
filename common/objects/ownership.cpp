/*
 * Converts ownership entries, single or as a list, to and from JSON. Reading text parses it first
 * and then fills the objects from the parsed value, so both ways in share the same checks.
 * GetAsJson gives one entry as indented text with a fixed set of members, while GetJson gives a
 * value whose members depend on IsOwnerByLinking.
 */
#include "common/objects/ownership.h"

#include "common/objects/object_text.h"

namespace common {

std::string TAAOwnerShip::GetAsJson() const {
    Json object = Json::object();
    object["_owner"] = Owner;
    object["_ownerModuleID"] = OwnerModuleID;
    object["_isOwnerByLinking"] = IsOwnerByLinking;
    object["_linkRole"] = LinkRole;
    object["_allowsReading"] = AllowsReading;
    object["_allowsWriting"] = AllowsWriting;
    object["_allowsAdministration"] = AllowsAdministration;
    object["_includeChildren"] = IncludeChildren;
    return JsonIndented(object);
}

void TAAOwnerShip::SetAsJson(std::string_view value) {
    FillFrom(ParseJson(value, "ownership"));
}

void TAAOwnerShip::FillFrom(const Json& object) {
    RequireObject(object, "ownership");
    // A missing or null member resets its field to empty or false instead of keeping the earlier
    // value.
    Owner = OptionalText(object, "_owner");
    OwnerModuleID = OptionalText(object, "_ownerModuleID");
    IsOwnerByLinking = OptionalBool(object, "_isOwnerByLinking");
}

Json TAAOwnerShip::GetJson() const {
    Json object = Json::object();
    object["_owner"] = Owner;
    object["_ownerModuleID"] = OwnerModuleID;
    // A linked entry carries its role, if it has one, in place of the permission members.
    if (IsOwnerByLinking) {
        object["_isOwnerByLinking"] = true;
        if (!LinkRole.empty()) object["_linkRole"] = LinkRole;
    } else {
        object["_allowsReading"] = AllowsReading;
        object["_allowsWriting"] = AllowsWriting;
        object["_allowsAdministration"] = AllowsAdministration;
        object["_includeChildren"] = IncludeChildren;
    }
    return object;
}

Json TAAOwnerShipList::GetJson() const {
    Json array = Json::array();
    ForEach([&](const TAAOwnerShip& ownership) { array.push_back(ownership.GetJson()); });
    return array;
}

void TAAOwnerShipList::SetAsJson(std::string_view value) {
    SetFromJson(ParseJson(value, "ownership list"));
}

void TAAOwnerShipList::SetFromJson(const Json& array) {
    // The array replaces the list's contents; its elements are added in their order.
    Clear();
    for (const Json& element : RequireArray(array, "ownership list")) AddNew().FillFrom(element);
}

}  // namespace common
