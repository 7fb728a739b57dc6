// The service table: the costing services of the catalogue with their
// numbers and unit codes, preceded by the entry that stands for all
// services (number 0, text 172, used).
#pragma once

#include <cstdint>
#include <string>

#include "app/model/scaffold/string_list.h"
#include "app/rigging/records/service_data.h"

class CVELMDoc;

using ServiceTable = TStringList<TServiceData>;

// Empties the list and fills it: entry 0, then the records of the table
// "Serv_<country>" of the document's language in table order.  False
// (message 208; the list holds entry 0 only) when the table cannot be read.
bool LoadServiceTable(const CVELMDoc& doc, ServiceTable& list);

// The index of the first entry from 1 on with that service number; -1 when
// there is none.
int FindServiceEntry(const ServiceTable& list, int32_t serviceNo);

// The service table the scaffold lists consult: made empty on first use,
// filled by the first amount building that needs it, kept for the run.
ServiceTable& ProgramServiceTable();
