// How each catalogue table is read: its columns, its table order, the row
// reader, and the searches of its GetRec modes.  Every value is bound; the
// table name is a validated name quoted as an identifier.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/catalogue/catalogue.h"
#include "platform/catalogue/database.h"
#include "platform/catalogue/table_name.h"

namespace platform::catalogue {

// Copies `text` into `out` (`size` bytes with the terminating zero), cut at a
// UTF-8 character boundary.
void CopyText(char* out, std::size_t size, std::string_view text);

// True when `table` exists and has every column the reader of `kind` needs.
bool HasLayout(Database& db, TableKind kind, const std::string& table);

// Every record of the table, in table order.
template <class Rec>
std::vector<Rec> ReadAll(Database& db, const std::string& table);

std::vector<CatSystemRec> FindSystem(Database& db, const std::string& table,
                                     const CatSystemRec& key);
// The records of (manufacturer, system, kind, letter), with the measurement
// too when `exact`; by priority, then measurement.
std::vector<CatMeasureRec> FindMeasures(Database& db, const std::string& table,
                                        const CatMeasureRec& key, bool exact);
std::vector<CatServiceRec> FindService(Database& db, const std::string& table,
                                       const CatServiceRec& key);
std::vector<CatExtKindRec> FindExtKind(Database& db, const std::string& table,
                                       const CatExtKindRec& key);
std::vector<CatExtensionRec> FindExtensions(Database& db, const std::string& table,
                                            const CatExtensionRec& key);
std::vector<CatConstrucRec> FindConstruction(Database& db, const std::string& table,
                                             const CatConstrucRec& key);
std::vector<CatArtRelRec> FindRelations(Database& db, const std::string& table,
                                        const CatArtRelRec& key);
std::vector<CatArticleRec> FindArticle(Database& db, const std::string& table,
                                       const CatArticleRec& key);

}  // namespace platform::catalogue
