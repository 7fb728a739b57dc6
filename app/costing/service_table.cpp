/*
 * Fills a service list from the catalogue's language-dependent table and looks entries up by
 * service number. Loading goes from the fixed entry 0 to opening the table, then walks the records
 * with a find-next and get-record loop until either call stops answering CAT_OK. Lookup relies on
 * entry 0 being in place.
 */
#include "app/costing/service_table.h"

#include <memory>
#include <optional>

#include "app/costing/catalogue_access.h"
#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "platform/catalogue/catalogue.h"

bool LoadServiceTable(const CVELMDoc& doc, ServiceTable& list) {
    list.Clear();
    list.AddObject(GetTranslatedString(172, " < all > "),
                   std::make_unique<TServiceData>(0, "", true));
    const std::optional<std::string> table = LanguageTableName("Serv_", doc.Project_Country_KZ);
    const std::string path = Catalogue().database.string();
    // Without a table name for the country the open is skipped and CAT_BAD_NAME takes its place,
    // so both failures share the message below.
    const int32_t opened = table ? DBServ_Init(path.c_str(), table->c_str()) : CAT_BAD_NAME;
    if (opened != CAT_OK && opened != CAT_ALREADY_OPEN) {
        const std::string shown = table ? *table : "Serv_" + doc.Project_Country_KZ;
        TranslatedMessageBox(208, "error openning table '%s'", FormatText("DB table - %s", shown));
        return false;
    }
    int32_t number = 0;
    char name[CAT_SERVICE_NAME_SIZE] = {};
    char unit[CAT_SERVICE_UNIT_SIZE] = {};
    // The cursor stands on the first record after opening; a table that has
    // none answers at once.
    int32_t rc = DBServ_FindFirst() == CAT_OK
                     ? DBServ_GetRec(CAT_MODE_CURRENT, &number, name, unit, nullptr)
                     : int32_t{CAT_NOT_FOUND};
    while (rc == CAT_OK) {
        list.AddObject(name, std::make_unique<TServiceData>(number, unit, false));
        if (DBServ_FindNext() != CAT_OK) break;
        rc = DBServ_GetRec(CAT_MODE_CURRENT, &number, name, unit, nullptr);
    }
    // Closed only if this call opened it; after CAT_ALREADY_OPEN the table stays open for whoever
    // opened it.
    if (opened == CAT_OK) DBServ_Done();
    return true;
}

int FindServiceEntry(const ServiceTable& list, int32_t serviceNo) {
    // Starts at 1 so that number 0 does not match the leading entry for all services.
    for (int i = 1; i < list.GetCount(); ++i) {
        const TServiceData* entry = list.GetObject(i);
        if (entry != nullptr && entry->Service_No == serviceNo) return i;
    }
    return -1;
}

ServiceTable& ProgramServiceTable() {
    static ServiceTable table;
    return table;
}
