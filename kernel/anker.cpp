/*
 * Keeps named lists of anchors in memory, backed by the sections of Anker.ini in a folder the host
 * sets, and trades them with the host as JSON. A load takes the list from the cache or else from
 * the file, and hands out a copy filtered by indent and sorted by distance. A save checks the
 * anchors, drops the cached list and rewrites its section. AnkerLoad and AnkerSave turn exceptions
 * into -1; a loaded list waits as text in one shared buffer until the host fetches it with a
 * second call.
 */
#include "kernel/anker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/debug_output.h"
#include "common/forms/library_forms.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/message_box.h"

namespace oskel {

namespace {

using AnkerJson = nlohmann::ordered_json;

// Holds the text of the last successful AnkerLoad. A failed load leaves the earlier text in place,
// so only the return value of AnkerLoad tells whether the text belongs to that query.
std::string& AnkerResultBuffer() {
    static std::string buffer;
    return buffer;
}

// Text that is no number reads as 0 instead of failing. The decimal sign is a point, as the comma
// separates the fields.
double AnkerNumber(std::string_view text) {
    return platform::ParseDouble(text, '.').value_or(0.0);
}

// A value outside 32 bits reads as 0 too. For Indent that makes Validate refuse the anchor; for
// Main the 0 is kept.
int32_t AnkerInteger(std::string_view text) {
    const auto value = platform::ParseInt(text);
    return value && *value >= INT32_MIN && *value <= INT32_MAX ? static_cast<int32_t>(*value) : 0;
}

// A member of the host's JSON: missing reads as 0; present but of another
// kind is a malformed text.
double JsonNumber(const AnkerJson& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null()) return 0;
    if (!it->is_number()) throw EAnkerError(std::string("\"") + name + "\" is not a number");
    return it->get<double>();
}

int32_t JsonInteger(const AnkerJson& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null()) return 0;
    // A value such as 3.0 is refused, since the parser stores it as a floating-point number.
    if (!it->is_number_integer())
        throw EAnkerError(std::string("\"") + name + "\" is not an integer");
    const int64_t value = it->get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX)
        throw EAnkerError(std::string("\"") + name + "\" is too large");
    return static_cast<int32_t>(value);
}

std::string JsonText(const AnkerJson& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null()) return {};
    if (!it->is_string()) throw EAnkerError(std::string("\"") + name + "\" is not a text");
    return it->get<std::string>();
}

std::string IniFileOf(const std::string& folder) {
    return folder + "Anker.ini";
}

}  // namespace

// ---------------------------------------------------------------------------

void TAnker::Validate() const {
    // Clone takes indent 0 to mean every anchor, so an anchor may not carry 0 itself.
    if (Indent == 0) throw EAnkerError("Indent not Set (AnkerTools)");
    if (rx * rx + ry * ry + rz * rz == 0) throw EAnkerError("Direktion not set (AnkerTools)");
}

std::string TAnker::IniText() const {
    Validate();
    // SetIniText reads the fields back by position, so both must keep this order. Three decimals
    // remain: 2/3 comes back as 0.667.
    return platform::DelphiFormat("%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d",
                                  {x0, y0, z0, rx, ry, rz, Indent, Main});
}

void TAnker::SetIniText(std::string_view text) {
    std::string_view fields[8];
    // When the commas run out, the remaining fields stay empty and read as 0. "1,2,3" thus sets
    // the point but leaves Indent 0, which Validate refuses.
    for (int k = 0; k < 7; ++k) {
        const size_t comma = text.find(',');
        fields[k] = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    fields[7] = text;
    x0 = AnkerNumber(fields[0]);
    y0 = AnkerNumber(fields[1]);
    z0 = AnkerNumber(fields[2]);
    rx = AnkerNumber(fields[3]);
    ry = AnkerNumber(fields[4]);
    rz = AnkerNumber(fields[5]);
    Indent = AnkerInteger(fields[6]);
    Main = AnkerInteger(fields[7]);
    // The members are already overwritten when this throws, so a caller must discard the anchor on
    // an error.
    Validate();
}

void TAnkerList::SortByPoint(double px, double py, double pz) {
    for (TAnker& a : Items) {
        // The square of the distance sorts like the distance itself and saves the root. Seen from
        // z = 2, anchors at z0 = 0 and 2/3 get 4000 and about 1778, so the second comes first.
        a.distance =
            ((a.x0 - px) * (a.x0 - px) + (a.y0 - py) * (a.y0 - py) + (a.z0 - pz) * (a.z0 - pz)) *
            1000;
    }
    // The exact order by distance is one of the orders the rounded
    // comparison allows, and a strict one, which a sort needs.
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TAnker& a, const TAnker& b) { return a.distance < b.distance; });
}

// Keeps the order of the anchors. If none has the indent asked for, the result is an empty list,
// not null.
std::unique_ptr<TAnkerList> TAnkerList::Clone(int32_t indent) const {
    auto clone = std::make_unique<TAnkerList>();
    clone->Name = Name;
    for (const TAnker& a : Items) {
        if (indent == 0 || a.Indent == indent) clone->Items.push_back(a);
    }
    return clone;
}

void CheckAnkerListName(std::string_view name) {
    if (name.empty()) throw EAnkerError("an anchor list needs a name");
    for (const char c : name) {
        // The cast matters where char is signed: bytes of UTF-8 letters would be negative there
        // and count as control characters.
        if (c == '[' || c == ']' || c == '=' || static_cast<unsigned char>(c) < ' ' || c == 0x7f) {
            throw EAnkerError("the anchor list name \"" + std::string(name) +
                              "\" cannot name a section of Anker.ini");
        }
    }
}

// ---------------------------------------------------------------------------

TAnkerList TAnkerBuffer::BuiltInList() {
    TAnkerList list;
    list.Name = "L.B30.S.020.100";
    const int32_t indents[4] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        TAnker a;
        // Gives z0 = 0, 2/3, 4/3 and 2, the first two with indent 1 and the others with indent 2.
        a.z0 = i * 2.0 / 3.0;
        a.ry = 1;
        a.Indent = indents[i];
        list.Items.push_back(a);
    }
    return list;
}

TAnkerBuffer::TAnkerBuffer() {
    lists_.push_back(std::make_unique<TAnkerList>(BuiltInList()));
}

// Lists cached from the former folder must go, and the built-in list goes with them. The new path
// is kept even when the result is -1.
int32_t TAnkerBuffer::SetPath(std::string_view path) {
    path_ = platform::NormalizeSeparators(path);
    if (path_.empty() || path_.back() != '/') path_ += '/';
    lists_.clear();
    std::error_code ec;
    return std::filesystem::is_directory(path_, ec) ? 0 : -1;
}

void TAnkerBuffer::Clear() {
    lists_.clear();
}

std::unique_ptr<TAnkerList> TAnkerBuffer::ReadFromIni(std::string_view name) const {
    if (path_.empty()) return nullptr;
    const platform::IniFile ini(IniFileOf(path_));
    if (!ini.SectionExists(name)) return nullptr;
    auto list = std::make_unique<TAnkerList>();
    list->Name = std::string(name);
    // Reading stops at the first missing or empty key: with A1, A2 and A4 only two anchors are
    // read.
    for (int n = 1;; ++n) {
        const std::optional<std::string> value = ini.Read(name, "A" + std::to_string(n));
        if (!value || value->empty()) break;
        TAnker anker;
        try {
            anker.SetIniText(*value);
            // Reached only if the text was valid; a bad entry is reported and skipped, and the
            // loop goes on with the next number.
            list->Items.push_back(anker);
        } catch (const EAnkerError&) {
            const std::string text = "Anker not valid in IniFile (" + *value + ")";
            common::TheDebugOutput().SendError("%s", {text});
            // Over the host's window: the toolkit is set up first when the
            // host is on a display (the box service alone would answer
            // unasked before any form of the library was shown).
            common::LibraryMessageBox(text, "Error", platform::MB_OK | platform::MB_ICONERROR,
                                      common::FormsHostWindow());
        }
    }
    // A section without one valid anchor counts as not found, so it is not cached and the next
    // load reads the file again.
    if (list->Items.empty()) return nullptr;
    return list;
}

std::unique_ptr<TAnkerList> TAnkerBuffer::LoadAnkerList(std::string_view name, double x0, double y0,
                                                        double z0, int32_t indent) {
    CheckAnkerListName(name);
    const TAnkerList* cached = nullptr;
    for (const auto& list : lists_) {
        if (list->Name == name) {
            cached = list.get();
            break;
        }
    }
    if (!cached) {
        std::unique_ptr<TAnkerList> read = ReadFromIni(name);
        if (!read) return nullptr;
        // The pointer stays valid after the move below, as only the ownership passes to the cache
        // and the list stays where it is.
        cached = read.get();
        lists_.push_back(std::move(read));
    }
    // Filtering and sorting work on a copy, so the cached list keeps all its anchors in file order
    // for the next query.
    std::unique_ptr<TAnkerList> clone = cached->Clone(indent);
    clone->SortByPoint(x0, y0, z0);
    return clone;
}

void TAnkerBuffer::SaveAnkerList(const TAnkerList& list) {
    CheckAnkerListName(list.Name);
    if (path_.empty()) throw EAnkerError("no folder for Anker.ini has been set");
    // All texts are made before the cache or the file is touched; one invalid anchor throws and
    // leaves both as they were.
    std::vector<std::string> values;
    for (const TAnker& a : list.Items) values.push_back(a.IniText());  // checks every anchor
    // The cached list is dropped, not replaced, so the next load takes the values as the file
    // holds them.
    lists_.erase(std::remove_if(lists_.begin(), lists_.end(),
                                [&](const auto& cached) { return cached->Name == list.Name; }),
                 lists_.end());
    platform::IniFile ini(IniFileOf(path_));
    // Without this, a list shrinking from five anchors to three would keep A4 and A5, and reading
    // would pick them up again.
    ini.EraseSection(list.Name);
    for (size_t k = 0; k < values.size(); ++k) {
        ini.WriteString(list.Name, "A" + std::to_string(k + 1), values[k]);
    }
    ini.Save();
}

TAnkerBuffer& TheAnkerBuffer() {
    static TAnkerBuffer buffer;
    return buffer;
}

// ---------------------------------------------------------------------------

int32_t AnkerSetPath(std::string_view folder) {
    return TheAnkerBuffer().SetPath(folder);
}

int32_t AnkerLoad(std::string_view queryJson) {
    try {
        const AnkerJson query = AnkerJson::parse(queryJson);
        if (!query.is_object()) return -1;
        // The filter is the member "ident", while the points carry "indent". If it is missing it
        // reads as 0, which selects every anchor.
        const std::unique_ptr<TAnkerList> list = TheAnkerBuffer().LoadAnkerList(
            JsonText(query, "name"), JsonNumber(query, "x0"), JsonNumber(query, "y0"),
            JsonNumber(query, "z0"), JsonInteger(query, "ident"));
        if (!list) return -1;
        AnkerJson result;
        result["name"] = list->Name;
        result["pnts"] = AnkerJson::array();
        for (const TAnker& a : list->Items) {
            AnkerJson p;
            p["x0"] = a.x0;
            p["y0"] = a.y0;
            p["z0"] = a.z0;
            p["rx"] = a.rx;
            p["ry"] = a.ry;
            p["rz"] = a.rz;
            p["indent"] = a.Indent;
            p["main"] = a.Main;
            result["pnts"].push_back(std::move(p));
        }
        std::string text = result.dump(2, ' ', false, AnkerJson::error_handler_t::replace);
        // The length is returned as 32 bits, so a longer text is refused before the buffer
        // changes.
        if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
        AnkerResultBuffer() = std::move(text);
        return static_cast<int32_t>(AnkerResultBuffer().size());
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("AnkerLoad: %s", {std::string(e.what())});
        return -1;
    }
}

int32_t AnkerSave(std::string_view listJson) {
    try {
        const AnkerJson json = AnkerJson::parse(listJson);
        if (!json.is_object()) return -1;
        TAnkerList list;
        list.Name = JsonText(json, "name");
        const auto pnts = json.find("pnts");
        if (pnts != json.end() && !pnts->is_null()) {
            if (!pnts->is_array()) return -1;
            for (const AnkerJson& p : *pnts) {
                // Nothing is saved until all points are read, so a malformed one leaves the stored
                // list untouched.
                if (!p.is_object()) return -1;
                TAnker a;
                a.x0 = JsonNumber(p, "x0");
                a.y0 = JsonNumber(p, "y0");
                a.z0 = JsonNumber(p, "z0");
                a.rx = JsonNumber(p, "rx");
                a.ry = JsonNumber(p, "ry");
                a.rz = JsonNumber(p, "rz");
                a.Indent = JsonInteger(p, "indent");
                a.Main = JsonInteger(p, "main");
                list.Items.push_back(a);
            }
        }
        // An empty list is no deletion: the call returns 0 and an existing section stays.
        if (!list.Items.empty()) TheAnkerBuffer().SaveAnkerList(list);
        return 0;
    } catch (const std::exception& e) {
        common::TheDebugOutput().SendError("AnkerSave: %s", {std::string(e.what())});
        return -1;
    }
}

// Returns the full length even if less was copied: with 120 bytes of text and size 50, it copies
// 50 and returns 120. A null dest just asks for the length. No terminating zero is written.
int32_t AnkerGetResultSized(char* dest, int32_t size) {
    const std::string& text = AnkerResultBuffer();
    if (dest != nullptr && size > 0) {
        std::memcpy(dest, text.data(), std::min<size_t>(static_cast<size_t>(size), text.size()));
    }
    return static_cast<int32_t>(text.size());
}

// The caller must provide room for the length AnkerLoad returned; no terminating zero is added.
int32_t AnkerGetResult(char* dest) {
    const std::string& text = AnkerResultBuffer();
    if (dest == nullptr) return text.empty() ? 0 : -1;
    std::memcpy(dest, text.data(), text.size());
    return static_cast<int32_t>(text.size());
}

const std::string& AnkerResult() {
    return AnkerResultBuffer();
}

}  // namespace oskel
