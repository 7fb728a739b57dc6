/*
 * Moves measurement items between the host's YAML text, the list in memory and the rows of a
 * database table. SetAsYAML parses a text into new items, SaveToDatabase and LoadFromDatabase
 * exchange them with the table, and the points of an item travel as one binary stream in a single
 * column. The list's ProjectID and AufmassID are shared by these paths: they are set first, then
 * stamped on parsed items and used as the key of the rows. The order given by Columns() ties table
 * creation, insert and load together, so a change to it must be made in all of them.
 */
#include "kernel/aufmass.h"

#include <algorithm>
#include <cstring>

#include "kernel/yaml_scanner.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace oskel {

namespace {

// Shifting instead of copying memory makes the bytes independent of the machine's own order: the
// count 258 in 4 bytes becomes 02 01 00 00.
void PutLittleEndian(std::string& out, uint64_t bits, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xff);
}

// Does not check the range: the caller must make sure that at + bytes lies within the input, as
// PntsLoadFromStream does before its first read.
uint64_t GetLittleEndian(std::string_view in, size_t at, int bytes) {
    uint64_t bits = 0;
    for (int k = 0; k < bytes; ++k) {
        // The cast to unsigned char comes first because a plain char may be signed: a byte ff
        // would then widen to 64 one bits and overwrite the higher bytes already to be filled.
        bits |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + k])) << (8 * k);
    }
    return bits;
}

void PutDouble(std::string& out, double value) {
    uint64_t bits;
    // Copies the bit pattern, not the number, so the value comes back from GetDouble exactly,
    // without rounding through text.
    std::memcpy(&bits, &value, sizeof(bits));
    PutLittleEndian(out, bits, 8);
}

double GetDouble(std::string_view in, size_t at) {
    const uint64_t bits = GetLittleEndian(in, at, 8);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string Without(std::string text, char removed) {
    text.erase(std::remove(text.begin(), text.end(), removed), text.end());
    return text;
}

}  // namespace

void TAAAufmass::Assign(const TAAAufmass& other) {
    wnum = other.wnum;
    sub = other.sub;
    norm = other.norm;
    reb = other.reb;
    rebpara = other.rebpara;
    formula = other.formula;
    area = other.area;
    areaunit = other.areaunit;
    pnts = other.pnts;
    geo = other.geo;
    faceaddr = other.faceaddr;
}

std::string TAAAufmass::PntsSaveToStream() const {
    std::string stream;
    // The count takes 4 bytes and each point 24, so two points give 52 bytes. An empty list still
    // gives the 4 bytes of a zero count, not an empty stream.
    stream.reserve(4 + 24 * pnts.size());
    PutLittleEndian(stream, static_cast<uint32_t>(pnts.size()), 4);
    for (const TAufmass3DPoint& p : pnts) {
        PutDouble(stream, p.x);
        PutDouble(stream, p.y);
        PutDouble(stream, p.z);
    }
    return stream;
}

void TAAAufmass::PntsLoadFromStream(std::string_view stream) {
    if (stream.empty()) {  // a NULL column: no points
        pnts.clear();
        return;
    }
    if (stream.size() < 4) throw common::Exception("point stream too short");
    const uint64_t count = GetLittleEndian(stream, 0, 4);
    // The count is held in 64 bits, so 24 * count cannot overflow for any 32-bit count. Two points
    // need 52 bytes: 51 throw, while bytes beyond the 52 are ignored.
    if (count > kMaxPoints || 4 + 24 * count > stream.size()) {
        throw common::Exception("point stream announces " + std::to_string(count) +
                                " points but holds " + std::to_string(stream.size()) + " bytes");
    }
    // The points go into a separate vector and replace pnts only at the end, so an exception on
    // the way leaves the old points in place.
    std::vector<TAufmass3DPoint> read(static_cast<size_t>(count));
    for (size_t k = 0; k < read.size(); ++k) {
        const size_t at = 4 + 24 * k;
        read[k] = {GetDouble(stream, at), GetDouble(stream, at + 8), GetDouble(stream, at + 16)};
    }
    pnts = std::move(read);
}

// ---------------------------------------------------------------------------

const std::vector<std::string_view>& TAAAufmassList::Columns() {
    // The text up to the first space is the column name, which DoLoadFromDatabase cuts out. The
    // position is the index used there for reading and in DoSaveToDatabase for binding.
    static const std::vector<std::string_view> columns = {"ProjectID CHAR(40) NOT NULL",
                                                          "AufmassID CHAR(40) NOT NULL",
                                                          "wnum SMALLINT",
                                                          "sub SMALLINT",
                                                          "norm SMALLINT",
                                                          "reb SMALLINT",
                                                          "rebparaX FLOAT",
                                                          "rebparaY FLOAT",
                                                          "formula CHAR(100) NOT NULL",
                                                          "area FLOAT",
                                                          "areaunit FLOAT",
                                                          "pnts BLOB",
                                                          "geo CHAR(33) NOT NULL",
                                                          "faceaddr CHAR(33) NOT NULL"};
    return columns;
}

double TAAAufmassList::TotalSumme() const {
    double sum = 0;
    ForEach([&](const TAAAufmass& item) {
        // Detail rows are left out: areas 10 with sub 0, then 6 and 4 with sub 1 and 2, give 10
        // and not 20.
        if (item.sub == 0) sum += item.area;
    });
    return sum;
}

void TAAAufmassList::SetAsYAML(std::string_view text) {
    Clear();
    TYamlScanner s;
    s.SetText(text);
    // A text without the opening "---" is no error: the list simply stays empty.
    if (!s.ReadToken("---")) return;
    while (!s.Eof()) {
        s.ReadWhiteSpace();
        std::string start;
        if (!s.ReadClass(start)) break;  // the end of the text
        s.ReadWhiteSpace();
        TAAAufmass& item = AddNew();
        item.ProjectID = ProjectID;
        item.AufmassID = AufmassID;
        // Takes name and value pairs in whatever order they come, until ":faceaddr:" ends the
        // item. That member therefore has to be the last one of an item; what follows it is left
        // to the next ReadClass.
        while (!s.Eof()) {
            std::string name;
            s.ReadMemberName(name);
            if (name == ":wnum:") {
                s.ReadMemberValue(item.wnum);
            } else if (name == ":sub:") {
                s.ReadMemberValue(item.sub);
            } else if (name == ":norm:") {
                s.ReadMemberValue(item.norm);
            } else if (name == ":reb:") {
                s.ReadMemberValue(item.reb);
            } else if (name == ":rebpara:") {
                // With a quote in place of the two numbers nothing is read and rebpara keeps its
                // zeros.
                if (!s.IsQuote()) {
                    s.ReadFloat(item.rebpara.x);
                    s.ReadFloat(item.rebpara.y);
                }
            } else if (name == ":formula:") {
                std::string value;
                s.ReadMemberValue(value);
                item.formula = Without(value, '"');
            } else if (name == ":area:") {
                double value = 0;
                s.ReadMemberValue(value);
                // The host's square inches become square metres here, once: 10000 is stored as
                // 6.4516. The member areaunit is kept as read, without this factor.
                item.area = value * kSquareInchInSquareMetres;
            } else if (name == ":areaunit:") {
                s.ReadMemberValue(item.areaunit);
            } else if (name == ":pnts:") {
                // Clearing first means that a repeated ":pnts:" replaces the points instead of
                // adding to them. No count is given in the text; the loop goes on as long as
                // another "-" introduces a point.
                item.pnts.clear();
                if (!s.IsQuote()) {
                    while (s.IsMinus()) {
                        TAufmass3DPoint p;
                        s.ReadXYZ(p.x, p.y, p.z);
                        item.pnts.push_back(p);
                    }
                }
            } else if (name == ":geo:") {
                std::string value;
                s.ReadMemberValue(value);
                item.geo = Without(value, '\'');
            } else if (name == ":faceaddr:") {
                s.ReadMemberValue(item.faceaddr);
                break;  // the item is complete
            }
            // Any other token is passed over as a member without meaning.
        }
    }
}

void TAAAufmassList::LoadFromFile(const std::filesystem::path& fileName, std::string_view projectID,
                                  std::string_view aufmassID) {
    // The ids must be set before the parsing, since SetAsYAML copies them into each new item.
    ProjectID = std::string(projectID);
    AufmassID = std::string(aufmassID);
    const std::optional<std::string> bytes = platform::ReadFile(fileName);
    if (!bytes) throw platform::IoError("cannot read " + fileName.string());
    SetAsYAML(platform::DecodeText(*bytes));
}

void TAAAufmassList::DoCreateTable(common::TDatabaseCycle& cycle) {
    CreateTableWith(cycle, Columns());
}

void TAAAufmassList::DoSaveToDatabase(common::TDatabaseCycle& cycle) {
    // The insert names no columns, so the 14 values must stand in the order of Columns(). The ids
    // come from the list and not from the item, which puts all rows under the key that
    // SaveToDatabase deletes by.
    const std::string sql = "insert into " + platform::QuoteIdentifier(GetTableName()) +
                            " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    ForEach([&](const TAAAufmass& a) {
        const std::string stream = a.PntsSaveToStream();
        cycle.dbMain.Exec(sql, {ProjectID, AufmassID, a.wnum, a.sub, a.norm, a.reb, a.rebpara.x,
                                a.rebpara.y, a.formula, a.area, a.areaunit,
                                platform::Blob{{stream.begin(), stream.end()}}, a.geo, a.faceaddr});
    });
}

void TAAAufmassList::SaveToDatabase(const std::filesystem::path& dataBaseName,
                                    std::string_view projectID, std::string_view aufmassID) {
    ProjectID = std::string(projectID);
    AufmassID = std::string(aufmassID);
    SetDataBaseName(dataBaseName);
    ExecuteOnDatabase([&](common::TDatabaseCycle& cycle) {
        platform::Transaction transaction(cycle.dbMain);
        // The table has to exist before the delete can run, and the delete has to precede the
        // inserts, or a second save would double the rows. Saving 3 items over 5 old rows leaves
        // 3. Commit comes last, so an exception in any step skips it.
        CreateTableWith(cycle, Columns());
        cycle.dbMain.Exec("delete from " + platform::QuoteIdentifier(GetTableName()) +
                              " where ProjectID = ? and AufmassID = ?",
                          {ProjectID, AufmassID});
        DoSaveToDatabase(cycle);
        transaction.Commit();
    });
}

void TAAAufmassList::DoLoadFromDatabase(common::TDatabaseCycle& cycle) {
    std::vector<std::string_view> names;
    // "wnum SMALLINT" gives "wnum". Selecting by these names keeps the indexes 0 to 13 below in
    // step with Columns().
    for (const std::string_view column : Columns())
        names.push_back(column.substr(0, column.find(' ')));
    // Sorting by rowid brings the items back in the order in which they were inserted, which keeps
    // detail rows next to their main row.
    platform::Statement row =
        SelectColumns(cycle, names, "where ProjectID = ? and AufmassID = ? order by rowid",
                      {ProjectID, AufmassID});
    while (row.Step()) {
        TAAAufmass& a = AddNew();
        a.ProjectID = row.Text(0);
        a.AufmassID = row.Text(1);
        a.wnum = row.Int(2);
        a.sub = row.Int(3);
        a.norm = row.Int(4);
        a.reb = row.Int(5);
        a.rebpara = {row.Double(6), row.Double(7)};
        a.formula = row.Text(8);
        a.area = row.Double(9);
        a.areaunit = row.Double(10);
        const platform::Blob blob = row.Bytes(11);
        // The view points into blob, which must stay alive during the call. A malformed stream
        // throws here and ends the loading; the items added so far, this one included, remain in
        // the list.
        a.PntsLoadFromStream(
            std::string_view(reinterpret_cast<const char*>(blob.bytes.data()), blob.bytes.size()));
        a.geo = row.Text(12);
        a.faceaddr = row.Text(13);
    }
}

void TAAAufmassList::LoadFromDatabase(const std::filesystem::path& dataBaseName,
                                      std::string_view projectID, std::string_view aufmassID) {
    ProjectID = std::string(projectID);
    AufmassID = std::string(aufmassID);
    SetDataBaseName(dataBaseName);
    // Emptied before the database is opened, so after a failed opening the list is empty and does
    // not show items of another project.
    Clear();
    ExecuteOnDatabase([&](common::TDatabaseCycle& cycle) { DoLoadFromDatabase(cycle); },
                      platform::OpenMode::ReadOnly);
}

}  // namespace oskel
