// A scaffold path as JSON text and as a file, and the taking over of one
// path's values into another.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "utility/gpath.h"
#include "utility/json_helper.h"

namespace fwutil {

namespace {

using GjJson = nlohmann::ordered_json;

// This table runs parallel to kGjFillModes: entry m here is the text of mode m there, so a new
// mode has to go into both at the same place.
constexpr const char* kGjFillModeNames[] = {"ffmLeft", "ffmRight", "ffmSlit", "ffmOverShot",
                                            "ffmFloatDist"};
constexpr TFieldFillMode kGjFillModes[] = {TFieldFillMode::ffmLeft, TFieldFillMode::ffmRight,
                                           TFieldFillMode::ffmSlit, TFieldFillMode::ffmOverShot,
                                           TFieldFillMode::ffmFloatDist};

// A single value as the double with its shortest digits, so 0.1f is
// written 0.1 and reads back as the same single.
double GjShort(float value) {
    char text[32];
    // to_chars writes no terminating zero, which strtod needs; the shortest form of a single takes
    // far fewer than 32 characters, so there is room for it.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// A whole number is written without a fraction ("26", not "26.0").
GjJson GjValue(double value) {
    // The bound keeps the cast within int64_t. An infinity fails it and a NaN fails the comparison
    // with its floor, so both stay doubles.
    if (value == std::floor(value) && std::fabs(value) < 1e15) return static_cast<int64_t>(value);
    return value;
}

GjJson GjPoint(TPointF p) {
    return GjJson{{"x", GjValue(GjShort(p.x))}, {"y", GjValue(GjShort(p.y))}};
}

[[noreturn]] void GjBad(const std::string& what) {
    throw std::invalid_argument("not a scaffold path: " + what);
}

// An absent member gives the fallback, but one that is present with the wrong type throws, so a
// JSON null is an error and not a default.
double GjNumber(const GjJson& object, const char* name, double fallback) {
    const auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (!it->is_number()) GjBad(std::string("\"") + name + "\" is no number");
    const double value = it->get<double>();
    if (!std::isfinite(value)) GjBad(std::string("\"") + name + "\" is not finite");
    return value;
}

float GjCoordinate(const GjJson& object, const char* name) {
    const double value = GjNumber(object, name, 0.0);
    const float single = static_cast<float>(value);
    // Finite as a double is not enough: 1e39 passes GjNumber but lies beyond the largest single of
    // about 3.4e38, hence the second test after rounding.
    if (!std::isfinite(single)) GjBad(std::string("\"") + name + "\" is out of range");
    return single;
}

bool GjFlag(const GjJson& object, const char* name, bool fallback) {
    const auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) GjBad(std::string("\"") + name + "\" is no Boolean");
    return it->get<bool>();
}

// Null stands for an absent member and lets the caller keep its default. The result points into
// object, so it must not outlive it.
const GjJson* GjArray(const GjJson& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) return nullptr;
    if (!it->is_array()) GjBad(std::string("\"") + name + "\" is no array");
    return &*it;
}

}  // namespace

// The ordered JSON type keeps members as they are inserted, so the order of the assignments below
// is the order in the text.
std::string TGPath::AsJson() const {
    GjJson json;
    GjJson points = GjJson::array();
    for (TPointF p : FPoints) points.push_back(GjPoint(p));
    json["points"] = std::move(points);
    GjJson areas = GjJson::array();
    for (const auto& area : FAreas) {
        GjJson corners = GjJson::array();
        for (TPointF p : area->Points) corners.push_back(GjPoint(p));
        areas.push_back(GjJson{{"points", std::move(corners)},
                               {"prevDominants", area->PrevDominants},
                               {"nextDominants", area->NextDominants}});
    }
    json["areas"] = std::move(areas);
    // The link between the last and the first area cannot be told from the point list alone, so it
    // is stored as a flag and rebuilt through LinkClosed on reading.
    json["closed"] = IsClosed();
    json["dist"] = GjValue(FDist);
    json["width"] = GjValue(FWidth);
    json["minLen"] = GjValue(FMinLen);
    json["nextDominants"] = FNextDominants;
    json["selectSize"] = FSelectSize;
    GjJson modes = GjJson::array();
    for (std::size_t m = 0; m < std::size(kGjFillModes); ++m) {
        if (FFieldFillMode.Has(kGjFillModes[m])) modes.push_back(kGjFillModeNames[m]);
    }
    json["fieldFillMode"] = std::move(modes);
    GjJson lengths = GjJson::array();
    for (float length : FLengthList) lengths.push_back(GjValue(GjShort(length)));
    json["lengthList"] = std::move(lengths);
    json["slit"] = GjValue(FSlit);
    json["distMax"] = GjValue(FDistMax);
    json["distMin"] = GjValue(FDistMin);
    return TJsonHelper::Format(json.dump());
}

// Everything is read into a local path, and Assign runs only after the whole text has been
// accepted; that is how a throw leaves this path untouched. Absent parameters take the defaults of
// a fresh path, not the current values, except selectSize, which falls back to this path's own.
// Unknown members are ignored.
void TGPath::SetAsJson(std::string_view text) {
    GjJson json;
    try {
        json = GjJson::parse(text);
    } catch (const nlohmann::json::exception& e) {
        GjBad(e.what());
    }
    if (!json.is_object()) GjBad("the text is no JSON object");

    TGPath parsed(FSelectSize);
    const double selectSize = GjNumber(json, "selectSize", FSelectSize);
    // The checks are made on the double before the cast: 2.5 fails the floor test, and the upper
    // bound keeps the value within int.
    if (selectSize < 0 || selectSize > 1e6 || selectSize != std::floor(selectSize))
        GjBad("\"selectSize\" is no count");
    parsed.FSelectSize = static_cast<int>(selectSize);
    parsed.FDist = GjNumber(json, "dist", parsed.FDist);
    parsed.FWidth = GjNumber(json, "width", parsed.FWidth);
    parsed.FMinLen = GjNumber(json, "minLen", parsed.FMinLen);
    parsed.FSlit = GjNumber(json, "slit", parsed.FSlit);
    parsed.FDistMax = GjNumber(json, "distMax", parsed.FDistMax);
    parsed.FDistMin = GjNumber(json, "distMin", parsed.FDistMin);
    // This has to be read before the points and areas, which use it as their default.
    parsed.FNextDominants = GjFlag(json, "nextDominants", parsed.FNextDominants);
    // An array that is present replaces the default set altogether, so an empty one leaves no
    // mode, while an absent one keeps the defaults.
    if (const GjJson* modes = GjArray(json, "fieldFillMode")) {
        TFieldFillModeSet set;
        for (const GjJson& name : *modes) {
            std::size_t m = 0;
            while (m < std::size(kGjFillModes) &&
                   !(name.is_string() && name == kGjFillModeNames[m]))
                ++m;
            // The search ends at the table's size both for an unknown name and for an entry that
            // is no string.
            if (m == std::size(kGjFillModes)) GjBad("unknown fill mode " + name.dump());
            set.Include(kGjFillModes[m]);
        }
        parsed.FFieldFillMode = set;
    }
    if (const GjJson* lengths = GjArray(json, "lengthList")) {
        TLengthList list;
        for (const GjJson& length : *lengths) {
            // A length of 0 or less would never fill a rest.
            if (!length.is_number() || !(length.get<double>() > 0.0) ||
                !std::isfinite(static_cast<float>(length.get<double>())))
                GjBad("a field length is no positive number");
            list.push_back(static_cast<float>(length.get<double>()));
        }
        parsed.FLengthList = std::move(list);
    }
    if (const GjJson* points = GjArray(json, "points")) {
        for (const GjJson& p : *points) {
            if (!p.is_object()) GjBad("a point is no object");
            // Appending without recalculation is enough here, since Assign recalculates once at
            // the end.
            parsed.AppendPoint(GjCoordinate(p, "x"), GjCoordinate(p, "y"), parsed.FNextDominants);
        }
    }
    if (const GjJson* areas = GjArray(json, "areas")) {
        // The corners are recalculated; each corner's dominance is taken.
        for (std::size_t i = 0; i < areas->size(); ++i) {
            const GjJson& area = (*areas)[i];
            if (!area.is_object()) GjBad("an area is no object");
            // When the path's flag is false, an area without its own flags gets prevDominants true
            // and nextDominants false. Entries beyond the number of areas are still checked for
            // type, then dropped.
            const bool prev = GjFlag(area, "prevDominants", !parsed.FNextDominants);
            const bool next = GjFlag(area, "nextDominants", parsed.FNextDominants);
            if (i < parsed.FAreas.size()) {
                parsed.FAreas[i]->PrevDominants = prev;
                parsed.FAreas[i]->NextDominants = next;
            }
        }
    }
    // Linking needs a first and a last area that differ, so the flag has no effect on a path with
    // fewer than two areas.
    if (GjFlag(json, "closed", false) && parsed.FAreas.size() >= 2) parsed.LinkClosed();
    Assign(parsed);
}

void TGPath::SaveToFile(const std::string& fileName) const {
    platform::WriteFileAtomic(fileName, AsJson());
}

void TGPath::LoadFromFile(const std::string& fileName) {
    SetAsJson(platform::ReadFileOrThrow(fileName));
}

void TGPath::Assign(const TGPath& value) {
    // Without this test Clear would empty the very points that are copied further down.
    if (&value == this) return;
    Clear();
    FDist = value.FDist;
    FWidth = value.FWidth;
    FMinLen = value.FMinLen;
    FNextDominants = value.FNextDominants;
    FSelectSize = value.FSelectSize;
    FFieldFillMode = value.FFieldFillMode;
    FLengthList = value.FLengthList;
    FSlit = value.FSlit;
    FDistMax = value.FDistMax;
    FDistMin = value.FDistMin;
    // The areas are built anew from the points instead of being copied, because each one holds
    // pointers to its own path and neighbours.
    for (TPointF p : value.FPoints) AppendPoint(p.x, p.y, FNextDominants);
    for (std::size_t i = 0; i < FAreas.size(); ++i) {
        TArea& area = *FAreas[i];
        // Index i is used on both sides because the same points yield the same number of areas.
        area.PrevDominants = value.FAreas[i]->PrevDominants;
        area.NextDominants = value.FAreas[i]->NextDominants;
        area.DistMin = static_cast<float>(FDistMin);
        area.DistMax = static_cast<float>(FDistMax);
    }
    // The link must stand before CalcAreas, as areas are trimmed against their neighbours.
    if (value.IsClosed()) LinkClosed();
    CalcAreas();
}

}  // namespace fwutil
