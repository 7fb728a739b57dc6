// Anchor lists: named lists of scaffold anchors (tie points) kept in
// "Anker.ini" in a folder the host names, one section per list, keys "A1",
// "A2", ... with "x0,y0,z0,rx,ry,rz,Indent,Main" ("%.3f" for the numbers,
// '.' as decimal separator).  Lists once read stay cached; at load the
// cache holds the built-in list "L.B30.S.020.100".  The host asks for a list
// near a point and gets its anchors (of one indent, or all) sorted by their
// distance from the point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/exception.h"

namespace oskel {

// An anchor that fails its checks ("Indent not Set", "Direktion not set"),
// or a list name that cannot be an INI section.
class EAnkerError : public common::Exception {
public:
    using common::Exception::Exception;
};

struct TAnker {
    double distance = 0;  // for sorting
    double x0 = 0, y0 = 0, z0 = 0;
    double rx = 0, ry = 0, rz = 0;
    int32_t Indent = 0;  // must not be 0
    int32_t Main = 0;

    // Checks, then formats.
    std::string IniText() const;
    // Splits at commas (the eighth field runs to the end): six numbers with
    // '.' (invalid: 0), then Indent and Main (invalid: 0); then checks.
    void SetIniText(std::string_view text);
    void Validate() const;
};

struct TAnkerList {
    std::string Name;
    std::vector<TAnker> Items;

    // distance = squared distance from the point × 1000; ascending.  Anchors
    // whose scaled distances differ by less than 0.5 have no defined order.
    void SortByPoint(double x0, double y0, double z0);
    // The anchors of that indent (all for 0), copied.
    std::unique_ptr<TAnkerList> Clone(int32_t indent) const;
};

// A list name usable as section name: not empty, none of "[ ] =" and no
// line break or other control character.
void CheckAnkerListName(std::string_view name);

class TAnkerBuffer {
public:
    TAnkerBuffer();  // with the built-in list
    // Stores the folder (with a trailing separator) and empties the cache,
    // the built-in list too; 0 when the folder exists, -1 otherwise.
    int32_t SetPath(std::string_view path);
    const std::string& Path() const { return path_; }
    // A sorted copy of the list (the caller owns it), read from the file
    // when it is not cached; null when there is none.
    std::unique_ptr<TAnkerList> LoadAnkerList(std::string_view name, double x0, double y0,
                                              double z0, int32_t indent);
    // Drops the cached list of that name and replaces the file's section.
    // Every anchor is checked first: a bad one throws and the file stays as
    // it was.  Without a folder set nothing is written (throws).
    void SaveAnkerList(const TAnkerList& list);
    void Clear();
    size_t CachedCount() const { return lists_.size(); }

    static TAnkerList BuiltInList();

private:
    std::unique_ptr<TAnkerList> ReadFromIni(std::string_view name) const;

    std::string path_;
    std::vector<std::unique_ptr<TAnkerList>> lists_;
};

TAnkerBuffer& TheAnkerBuffer();

// The exports.  AnkerGetResult copies the whole result (the host's buffer
// must hold what AnkerLoad announced); AnkerGetResultSized copies at most
// size bytes.  Both return the full length, -1 when copying failed.
int32_t AnkerSetPath(std::string_view folder);
int32_t AnkerLoad(std::string_view queryJson);
int32_t AnkerSave(std::string_view listJson);
int32_t AnkerGetResult(char* dest);
int32_t AnkerGetResultSized(char* dest, int32_t size);
const std::string& AnkerResult();

}  // namespace oskel
