// Ownership records of a task in the cloud platform's terms.  They exist only
// as JSON.
#pragma once

#include <string>
#include <string_view>

#include "common/objects/aa_classes.h"

namespace common {

class TAAOwnerShip : public TAAObject {
public:
    using TAAObject::TAAObject;

    std::string Owner;
    std::string OwnerModuleID;
    bool IsOwnerByLinking = false;
    std::string LinkRole;
    bool AllowsReading = false;
    bool AllowsWriting = false;
    bool AllowsAdministration = false;
    bool IncludeChildren = false;

    // All eight fields under "_owner", "_ownerModuleID", ... (indented).
    std::string GetAsJson() const override;
    // Reads "_owner", "_ownerModuleID" and "_isOwnerByLinking" only (missing
    // texts empty, a missing flag false); the other fields keep their values.
    void SetAsJson(std::string_view value) override;
    // "_owner" and "_ownerModuleID"; then, for an ownership by linking,
    // "_isOwnerByLinking": true and "_linkRole" when it is not empty;
    // otherwise the four permission flags.
    Json GetJson() const override;

    void FillFrom(const Json& object);
};

class TAAOwnerShipList : public TAAObjectList<TAAOwnerShip> {
public:
    // The items' Json objects in list order.
    Json GetJson() const override;
    // Empties the list and makes one ownership per element of the array.
    void SetAsJson(std::string_view value) override;
    void SetFromJson(const Json& array);
};

}  // namespace common
