/*
 * Turns catalogue tables in an SQLite database into vectors of plain records. Each record type has
 * a Layout that pairs a column list with the code reading those columns, and Select builds and
 * runs the query from it. ReadAll loads a table in its sorting order, while the Find functions add
 * a condition and bind the key's fields as values. Constructions and article relations may be
 * stored with any-values, so their matches also pass through MostSpecific. HasLayout checks that a
 * table has the expected columns before it is used.
 */
#include "platform/catalogue/records.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace platform::catalogue {
namespace {

// Left undefined on purpose of the specialisations below: using a record type that has none stops
// the build instead of producing a wrong query.
template <class Rec>
struct Layout;

template <>
struct Layout<CatSystemRec> {
    static constexpr TableKind kKind = TableKind::System;
    // The position in this list is the index used in Read, counted from 0, so Manufact_No is 0 and
    // SysLetter4 is 15. Inserting or moving a column means renumbering the reads, and nothing in
    // the compiler checks that the two agree. The same holds for each Layout below.
    static constexpr const char* kColumns =
        "Manufact_No, System_No, Name, SysValue1, SysValue2, SysValue3, SysValue4, SysValue5, "
        "SysValue6, SysValue7, Reserve1, Reserve2, SysLetter1, SysLetter2, SysLetter3, "
        "SysLetter4";
    // Used by ReadAll. The closing rowid settles ties, so rows with equal keys come out in the
    // same order on every read. The Find functions pass an order of their own.
    static constexpr const char* kOrder = "Manufact_No, System_No, rowid";
    static CatSystemRec Read(const Statement& s) {
        CatSystemRec r{};
        r.Manufact_No = s.Int(0);
        r.System_No = s.Int(1);
        // Text longer than the field is cut by CopyText, so the record holds a terminated string
        // whatever the column contains.
        CopyText(r.Name, sizeof r.Name, s.Text(2));
        r.SysValue1 = s.Int(3);
        r.SysValue2 = s.Int(4);
        r.SysValue3 = s.Int(5);
        r.SysValue4 = s.Int(6);
        r.SysValue5 = s.Int(7);
        r.SysValue6 = s.Int(8);
        r.SysValue7 = s.Int(9);
        r.Reserve1 = s.Int(10);
        r.Reserve2 = s.Int(11);
        r.SysLetter1 = s.Letter(12);
        r.SysLetter2 = s.Letter(13);
        r.SysLetter3 = s.Letter(14);
        r.SysLetter4 = s.Letter(15);
        return r;
    }
};

template <>
struct Layout<CatMeasureRec> {
    static constexpr TableKind kKind = TableKind::Measure;
    static constexpr const char* kColumns =
        "Manufact_No, System_No, Kind, Letter, Measurement, Anchor_Grid, Priority, Service_No";
    // Priority comes before Measurement, so within one kind and letter the rows are ranked by
    // priority first and by size only among equals. FindMeasures sorts the same way.
    static constexpr const char* kOrder =
        "Manufact_No, System_No, Kind, Letter, Priority, Measurement, rowid";
    static CatMeasureRec Read(const Statement& s) {
        CatMeasureRec r{};
        r.Manufact_No = s.Int(0);
        r.System_No = s.Int(1);
        r.Kind = s.Letter(2);
        r.Letter = s.Letter(3);
        r.Measurement = s.Int(4);
        r.Anchor_Grid = s.Int(5);
        r.Priority = s.Int(6);
        r.Service_No = s.Int(7);
        return r;
    }
};

template <>
struct Layout<CatServiceRec> {
    static constexpr TableKind kKind = TableKind::Service;
    static constexpr const char* kColumns = "Service_No, Name, Unit";
    static constexpr const char* kOrder = "Service_No, rowid";
    static CatServiceRec Read(const Statement& s) {
        CatServiceRec r{};
        r.Service_No = s.Int(0);
        CopyText(r.Name, sizeof r.Name, s.Text(1));
        CopyText(r.Unit, sizeof r.Unit, s.Text(2));
        return r;
    }
};

template <>
struct Layout<CatExtKindRec> {
    static constexpr TableKind kKind = TableKind::ExtensionKind;
    static constexpr const char* kColumns = "Kind, Name, Empty_Flag, Mirror_Flag";
    static constexpr const char* kOrder = "Kind, rowid";
    static CatExtKindRec Read(const Statement& s) {
        CatExtKindRec r{};
        r.Kind = s.Letter(0);
        CopyText(r.Name, sizeof r.Name, s.Text(1));
        r.Empty_Flag = s.Letter(2);
        r.Mirror_Flag = s.Letter(3);
        return r;
    }
};

template <>
struct Layout<CatExtensionRec> {
    static constexpr TableKind kKind = TableKind::Extension;
    // Ext_Typ and Ext_No stand before the four letters that may be '*', so L_Kind is index 5 and
    // not 3.
    static constexpr const char* kColumns =
        "Manufact_No, System_No, Ext_Kind, Ext_Typ, Ext_No, L_Kind, W_Kind, Level_Kind, "
        "Field_Kind, Service_No, Name";
    static constexpr const char* kOrder =
        "Manufact_No, System_No, Ext_Kind, Ext_Typ, Ext_No, rowid";
    static CatExtensionRec Read(const Statement& s) {
        CatExtensionRec r{};
        r.Manufact_No = s.Int(0);
        r.System_No = s.Int(1);
        r.Ext_Kind = s.Letter(2);
        r.Ext_Typ = s.Int(3);
        r.Ext_No = s.Int(4);
        r.L_Kind = s.Letter(5);
        r.W_Kind = s.Letter(6);
        r.Level_Kind = s.Letter(7);
        r.Field_Kind = s.Letter(8);
        r.Service_No = s.Int(9);
        CopyText(r.Name, sizeof r.Name, s.Text(10));
        return r;
    }
};

template <>
struct Layout<CatConstrucRec> {
    static constexpr TableKind kKind = TableKind::Construction;
    // The ten key columns take indexes 0 to 9, Rec_No is 10, and the article with its placement
    // follows from 11 on. Length, Width and Height may be stored as 0 and the three kind letters
    // as '*', meaning any value.
    static constexpr const char* kColumns =
        "Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length, Width, "
        "Height, Rec_No, Art_Manufact_No, Article_ID, X_Rel, Y_Rel, Z_Rel, X_Turn_Rel, "
        "Y_Turn_Rel, Z_Turn_Rel, Neighbour_Kind";
    static constexpr const char* kOrder =
        "Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length, Width, "
        "Height, Rec_No, rowid";
    static CatConstrucRec Read(const Statement& s) {
        CatConstrucRec r{};
        r.Manufact_No = s.Int(0);
        r.System_No = s.Int(1);
        r.Ext_Kind = s.Letter(2);
        r.Ext_Typ = s.Int(3);
        r.L_Kind = s.Letter(4);
        r.W_Kind = s.Letter(5);
        r.H_Kind = s.Letter(6);
        r.Length = s.Int(7);
        r.Width = s.Int(8);
        r.Height = s.Int(9);
        r.Rec_No = s.Int(10);
        r.Art_Manufact_No = s.Int(11);
        CopyText(r.Article_ID, sizeof r.Article_ID, s.Text(12));
        r.X_Rel = s.Real(13);
        r.Y_Rel = s.Real(14);
        r.Z_Rel = s.Real(15);
        r.X_Turn_Rel = s.Real(16);
        r.Y_Turn_Rel = s.Real(17);
        r.Z_Turn_Rel = s.Real(18);
        r.Neighbour_Kind = s.Letter(19);
        return r;
    }
};

template <>
struct Layout<CatArtRelRec> {
    static constexpr TableKind kKind = TableKind::ArticleRelation;
    static constexpr const char* kColumns =
        "Manufact_No, Article_ID, Ext_No, Ext_Kind, Ext_Typ, Rel_No, Rel_Kind, Rel_Value, "
        "Rel_Manufact_No, Rel_Article_ID";
    // Sorted by article and then by Rel_No. The extension columns are left out, so in a full read
    // the rows for different extension keys of one article are mixed by number.
    static constexpr const char* kOrder = "Manufact_No, Article_ID, Rel_No, rowid";
    static CatArtRelRec Read(const Statement& s) {
        CatArtRelRec r{};
        r.Manufact_No = s.Int(0);
        CopyText(r.Article_ID, sizeof r.Article_ID, s.Text(1));
        r.Ext_No = s.Int(2);
        r.Ext_Kind = s.Letter(3);
        r.Ext_Typ = s.Int(4);
        r.Rel_No = s.Int(5);
        r.Rel_Kind = s.Letter(6);
        r.Rel_Value = s.Int(7);
        r.Rel_Manufact_No = s.Int(8);
        CopyText(r.Rel_Article_ID, sizeof r.Rel_Article_ID, s.Text(9));
        return r;
    }
};

template <>
struct Layout<CatArticleRec> {
    static constexpr TableKind kKind = TableKind::Article;
    static constexpr const char* kColumns = "Manufact_No, Article_ID, Name, Weight, Time, Price";
    static constexpr const char* kOrder = "Manufact_No, Article_ID, rowid";
    static CatArticleRec Read(const Statement& s) {
        CatArticleRec r{};
        r.Manufact_No = s.Int(0);
        CopyText(r.Article_ID, sizeof r.Article_ID, s.Text(1));
        CopyText(r.Name, sizeof r.Name, s.Text(2));
        r.Weight = s.Real(3);
        r.Time = s.Real(4);
        r.Price = s.Real(5);
        return r;
    }
};

// Takes the letter by reference because the returned view points at it. A parameter by value would
// be gone before the view is used. A zero letter becomes an empty text rather than a text of one
// zero byte, so it matches columns that hold an empty string.
std::string_view LetterText(const char& letter) {
    return {&letter, letter == '\0' ? 0u : 1u};
}

// Runs "SELECT <columns> FROM <table> WHERE <where> ORDER BY <order>" with
// the values that `bind` binds, and reads every row.
template <class Rec>
std::vector<Rec> Select(Database& db, const std::string& table, const std::string& where,
                        const std::string& order, const std::function<void(Statement&)>& bind) {
    // A table name cannot be bound as a value, so it is quoted into the text. `where` and `order`
    // are joined in unchanged and must stay fixed strings written in this file, with key values
    // passed through `bind`.
    std::string sql =
        std::string("SELECT ") + Layout<Rec>::kColumns + " FROM " + QuoteIdentifier(table);
    if (!where.empty()) sql += " WHERE " + where;
    sql += " ORDER BY " + order;
    Statement stmt = db.PrepareKept(sql);
    // A missing table or column shows up here, as SQLite resolves names while preparing. Throwing
    // keeps an unreadable table distinct from a search without matches, which returns an empty
    // vector.
    if (!stmt.Valid()) throw std::runtime_error("catalogue table cannot be read: " + table);
    // ReadAll passes nullptr, which makes an empty std::function. Calling that would throw, hence
    // the test.
    if (bind) bind(stmt);
    std::vector<Rec> rows;
    while (stmt.Step()) rows.push_back(Layout<Rec>::Read(stmt));
    return rows;
}

// Of the rows that matched a key with any-values, keeps the group of the most
// specific stored key (the first such group in table order), ordered by
// `number`.
template <class Rec, class KeyOf, class SpecificityOf, class NumberOf>
std::vector<Rec> MostSpecific(std::vector<Rec> rows, KeyOf key_of, SpecificityOf specificity,
                              NumberOf number) {
    // max_element would return end() for an empty vector, and the dereference below would then be
    // invalid.
    if (rows.empty()) return rows;
    // For a request with L_Kind 'A', W_Kind 'B', Length 100 and Width 50, a stored key with 'A'
    // and 100 and another with 'B' and 50 both score 2. max_element returns the first maximum, so
    // the row that comes earlier wins, which is why callers must select in rowid order.
    const auto best = std::max_element(rows.begin(), rows.end(), [&](const Rec& a, const Rec& b) {
        return specificity(a) < specificity(b);  // first of the maxima stays
    });
    // The key is copied out before any row is removed, because erase_if moves elements and `best`
    // would no longer point at the chosen row.
    const auto best_key = key_of(*best);
    std::erase_if(rows, [&](const Rec& r) { return key_of(r) != best_key; });
    // The stable sort keeps rows with equal numbers in the order they were read, which is rowid
    // order for both callers.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Rec& a, const Rec& b) { return number(a) < number(b); });
    return rows;
}

}  // namespace

void CopyText(char* out, std::size_t size, std::string_view text) {
    if (out == nullptr || size == 0) return;
    // One byte is reserved for the terminator. With size 4 and the UTF-8 text "Maße", five bytes
    // long, n starts at 3. Byte 3 is the second half of the ß, so the loop steps back to 2, where
    // the character begins, and the result is "Ma". A text that fits whole skips the loop because
    // n equals its length.
    std::size_t n = std::min(text.size(), size - 1);
    // Never leave half a UTF-8 sequence at the end.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Reads the whole table into memory in the order given by its Layout. The empty condition makes
// Select leave out the WHERE part.
template <class Rec>
std::vector<Rec> ReadAll(Database& db, const std::string& table) {
    return Select<Rec>(db, table, "", Layout<Rec>::kOrder, nullptr);
}

// The template's body is in this source file, so other files can link only to the versions listed
// here. A new record type needs its Layout, a line in this list and a case in HasLayout.
template std::vector<CatSystemRec> ReadAll(Database&, const std::string&);
template std::vector<CatMeasureRec> ReadAll(Database&, const std::string&);
template std::vector<CatServiceRec> ReadAll(Database&, const std::string&);
template std::vector<CatExtKindRec> ReadAll(Database&, const std::string&);
template std::vector<CatExtensionRec> ReadAll(Database&, const std::string&);
template std::vector<CatConstrucRec> ReadAll(Database&, const std::string&);
template std::vector<CatArtRelRec> ReadAll(Database&, const std::string&);
template std::vector<CatArticleRec> ReadAll(Database&, const std::string&);

bool HasLayout(Database& db, TableKind kind, const std::string& table) {
    if (!db.HasTable(table)) return false;
    // Stays null unless a case sets it, and it is joined into the query text below, so each
    // TableKind must have its case.
    const char* columns = nullptr;
    switch (kind) {
        case TableKind::System:
            columns = Layout<CatSystemRec>::kColumns;
            break;
        case TableKind::Measure:
            columns = Layout<CatMeasureRec>::kColumns;
            break;
        case TableKind::Service:
            columns = Layout<CatServiceRec>::kColumns;
            break;
        case TableKind::ExtensionKind:
            columns = Layout<CatExtKindRec>::kColumns;
            break;
        case TableKind::Extension:
            columns = Layout<CatExtensionRec>::kColumns;
            break;
        case TableKind::Construction:
            columns = Layout<CatConstrucRec>::kColumns;
            break;
        case TableKind::ArticleRelation:
            columns = Layout<CatArtRelRec>::kColumns;
            break;
        case TableKind::Article:
            columns = Layout<CatArticleRec>::kColumns;
            break;
    }
    // SQLite checks the column names while preparing, so a statement that is valid proves they
    // exist, and LIMIT 0 together with never stepping means no row is read. rowid is included
    // because every ORDER BY in this file uses it, and a table created WITHOUT ROWID would fail
    // there. Column types and contents are not checked.
    return db
        .Prepare(std::string("SELECT rowid, ") + columns + " FROM " + QuoteIdentifier(table) +
                 " LIMIT 0")
        .Valid();
}

std::vector<CatSystemRec> FindSystem(Database& db, const std::string& table,
                                     const CatSystemRec& key) {
    // Rows stored twice under one key are all returned, the lowest rowid first. The numbers in
    // Bind match ?1 and ?2 and count from 1, unlike the column indexes in Layout.
    return Select<CatSystemRec>(db, table, "Manufact_No = ?1 AND System_No = ?2", "rowid",
                                [&](Statement& s) {
                                    s.Bind(1, key.Manufact_No);
                                    s.Bind(2, key.System_No);
                                });
}

std::vector<CatMeasureRec> FindMeasures(Database& db, const std::string& table,
                                        const CatMeasureRec& key, bool exact) {
    std::string where = "Manufact_No = ?1 AND System_No = ?2 AND Kind = ?3 AND Letter = ?4";
    // The query text and the binding of value 5 must depend on the same flag, since ?5 exists only
    // when this part was added.
    if (exact) where += " AND Measurement = ?5";
    return Select<CatMeasureRec>(db, table, where, "Priority, Measurement, rowid",
                                 [&](Statement& s) {
                                     s.Bind(1, key.Manufact_No);
                                     s.Bind(2, key.System_No);
                                     s.Bind(3, LetterText(key.Kind));
                                     s.Bind(4, LetterText(key.Letter));
                                     if (exact) s.Bind(5, key.Measurement);
                                 });
}

std::vector<CatServiceRec> FindService(Database& db, const std::string& table,
                                       const CatServiceRec& key) {
    return Select<CatServiceRec>(db, table, "Service_No = ?1", "rowid",
                                 [&](Statement& s) { s.Bind(1, key.Service_No); });
}

std::vector<CatExtKindRec> FindExtKind(Database& db, const std::string& table,
                                       const CatExtKindRec& key) {
    // Only an equal letter matches. Kinds have no any-value in this query.
    return Select<CatExtKindRec>(db, table, "Kind = ?1", "rowid",
                                 [&](Statement& s) { s.Bind(1, LetterText(key.Kind)); });
}

std::vector<CatExtensionRec> FindExtensions(Database& db, const std::string& table,
                                            const CatExtensionRec& key) {
    // A stored '*' accepts any letter in its column: a request with L_Kind 'A' finds rows with 'A'
    // and with '*', but not with 'B'. Manufacturer, system and Ext_Kind must be equal. Unlike
    // constructions, general and specific rows are all kept, since they can describe different
    // extensions offered side by side.
    return Select<CatExtensionRec>(
        db, table,
        "Manufact_No = ?1 AND System_No = ?2 AND Ext_Kind = ?3"
        " AND (L_Kind = ?4 OR L_Kind = '*') AND (W_Kind = ?5 OR W_Kind = '*')"
        " AND (Level_Kind = ?6 OR Level_Kind = '*') AND (Field_Kind = ?7 OR Field_Kind = '*')",
        "Ext_Typ, Ext_No, rowid", [&](Statement& s) {
            s.Bind(1, key.Manufact_No);
            s.Bind(2, key.System_No);
            s.Bind(3, LetterText(key.Ext_Kind));
            s.Bind(4, LetterText(key.L_Kind));
            s.Bind(5, LetterText(key.W_Kind));
            s.Bind(6, LetterText(key.Level_Kind));
            s.Bind(7, LetterText(key.Field_Kind));
        });
}

std::vector<CatConstrucRec> FindConstruction(Database& db, const std::string& table,
                                             const CatConstrucRec& key) {
    // A stored '*' or 0 accepts every request, but not the other way round: a request with Length
    // 0 finds only rows stored with 0. The rowid order matters here, as MostSpecific breaks ties
    // by the first row it sees.
    auto rows = Select<CatConstrucRec>(
        db, table,
        "Manufact_No = ?1 AND System_No = ?2 AND Ext_Kind = ?3 AND Ext_Typ = ?4"
        " AND (L_Kind = ?5 OR L_Kind = '*') AND (W_Kind = ?6 OR W_Kind = '*')"
        " AND (H_Kind = ?7 OR H_Kind = '*') AND (Length = ?8 OR Length = 0)"
        " AND (Width = ?9 OR Width = 0) AND (Height = ?10 OR Height = 0)",
        "rowid", [&](Statement& s) {
            s.Bind(1, key.Manufact_No);
            s.Bind(2, key.System_No);
            s.Bind(3, LetterText(key.Ext_Kind));
            s.Bind(4, key.Ext_Typ);
            s.Bind(5, LetterText(key.L_Kind));
            s.Bind(6, LetterText(key.W_Kind));
            s.Bind(7, LetterText(key.H_Kind));
            s.Bind(8, key.Length);
            s.Bind(9, key.Width);
            s.Bind(10, key.Height);
        });
    return MostSpecific(
        std::move(rows),
        [](const CatConstrucRec& r) {
            // Manufacturer, system, Ext_Kind and Ext_Typ are missing because the condition already
            // fixed them to one value each. Every column that may hold an any-value has to appear,
            // or rows of two different stored keys would be merged into one construction.
            return std::make_tuple(r.L_Kind, r.W_Kind, r.H_Kind, r.Length, r.Width, r.Height);
        },
        [](const CatConstrucRec& r) {
            // Counts the fixed columns, from 0 to 6, without weighting them. A key with L_Kind 'A'
            // and Length 100 and any-values elsewhere scores 2, and loses to one that also fixes
            // the width, which scores 3.
            return (r.L_Kind != '*') + (r.W_Kind != '*') + (r.H_Kind != '*') + (r.Length != 0) +
                   (r.Width != 0) + (r.Height != 0);
        },
        [](const CatConstrucRec& r) { return r.Rec_No; });
}

std::vector<CatArtRelRec> FindRelations(Database& db, const std::string& table,
                                        const CatArtRelRec& key) {
    // The article must match exactly, while the extension number, kind and type may be stored as
    // any-values. Relations stored for a more specific extension replace the general ones and are
    // not added to them.
    auto rows = Select<CatArtRelRec>(
        db, table,
        "Manufact_No = ?1 AND Article_ID = ?2 AND (Ext_No = ?3 OR Ext_No = 0)"
        " AND (Ext_Kind = ?4 OR Ext_Kind = '*') AND (Ext_Typ = ?5 OR Ext_Typ = 0)",
        "rowid", [&](Statement& s) {
            s.Bind(1, key.Manufact_No);
            // The view is measured by looking for the terminator, so the id must be terminated
            // inside its array. The readers in exports.cpp make sure of this with IdFits before
            // calling.
            s.Bind(2, std::string_view(key.Article_ID));
            s.Bind(3, key.Ext_No);
            s.Bind(4, LetterText(key.Ext_Kind));
            s.Bind(5, key.Ext_Typ);
        });
    return MostSpecific(
        std::move(rows),
        [](const CatArtRelRec& r) { return std::make_tuple(r.Ext_No, r.Ext_Kind, r.Ext_Typ); },
        [](const CatArtRelRec& r) {
            // Ranges from 0 to 3. A row for extension number 7 with any kind and type scores 1 and
            // wins over a row that fixes nothing.
            return (r.Ext_No != 0) + (r.Ext_Kind != '*') + (r.Ext_Typ != 0);
        },
        [](const CatArtRelRec& r) { return r.Rel_No; });
}

std::vector<CatArticleRec> FindArticle(Database& db, const std::string& table,
                                       const CatArticleRec& key) {
    // The id is compared as a bound value, so quotes or other special characters in it cannot
    // alter the query. As above, it must be terminated within its array.
    return Select<CatArticleRec>(db, table, "Manufact_No = ?1 AND Article_ID = ?2", "rowid",
                                 [&](Statement& s) {
                                     s.Bind(1, key.Manufact_No);
                                     s.Bind(2, std::string_view(key.Article_ID));
                                 });
}

}  // namespace platform::catalogue
