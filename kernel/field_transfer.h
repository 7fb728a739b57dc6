// The transfer of a rigged project to the channel's peer (export
// DBSendCSV): a start message (11), one message (5) with an element for each
// line of the project's article CSV and each field line ("F") of its
// "_FRS.csv" file, and an end message (12).  Build-up and reduction ids and
// dates come from section "BAU", counted on every transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/library.h"
#include "platform/base/datetime.h"

namespace oskel {

using TransferJson = nlohmann::ordered_json;

// The field file of an article CSV: its extension (with the dot) replaced
// by "_FRS.csv" ("house.csv" -> "house_FRS.csv").
std::string FieldFileOf(std::string_view articleCsv);

// The lines of a text file: a byte-order mark selects UTF-8 or UTF-16 (either
// order); without one UTF-8, or Windows-1252 when it is not UTF-8.  Line ends
// LF or CR LF; a last line break adds no empty line.
std::vector<std::string> ReadTextLines(std::string_view bytes);

// The element of one article CSV line, or nullopt when a field that must be
// a number is not one.
std::optional<TransferJson> ArticleElement(std::string_view line, std::string_view projectId,
                                           std::string_view fileName);
// The element of one field line (first field "F"), or nullopt as above.
std::optional<TransferJson> FieldElement(std::string_view line, std::string_view projectId,
                                         std::string_view fileName, const TBauValues& bau,
                                         platform::TDateTime today);

// The transfer: 0 when all three messages were sent and every line read, 1
// otherwise.  send hands one text to the peer (TCommuniction::Send).
int32_t DBSendCSV(std::string_view articleCsv, std::string_view projectId,
                  std::string_view fileName, const std::function<bool(std::string_view)>& send);
int32_t DBSendCSV(std::string_view articleCsv, std::string_view projectId,
                  std::string_view fileName);

}  // namespace oskel
