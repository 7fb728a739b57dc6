// catalogue-list: prints the records of one catalogue table the way a caller
// of the catalogue library reads them, as tab-separated lines under a header.
//
//   catalogue-list [--db PATH] TABLE [key options]
//
// Without key options every record of the table is listed in table order.
// With them, the table's search mode selects records as the program, the
// kernel and the views do (see docs/catalogue.md).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/catalogue/catalogue.h"

namespace {

// Printed to stderr, with exit status 2, when Parse refuses the command line or main knows no
// table of that name. The letter defaults it names for extensions (S, S, Z, H) are repeated as
// fallbacks in ListExtensions, so both places must change together.
constexpr const char* kUsage =
    "usage: catalogue-list [--db PATH] TABLE [options]\n"
    "  TABLE: SCAFF_<lang>, Measur, Serv_<lang>, E_KND_<lang>, EXT_<lang>, Construc,\n"
    "         Art_Rel, Art_<lang>\n"
    "  --db PATH            catalogue database (a folder stands for PATH/catalogue.db;\n"
    "                       default: the current folder)\n"
    "  --manufacturer N --system N      systems, measures, extensions, constructions\n"
    "  --kind C --letter C [--measurement N] [--caller kernel|program]   measures\n"
    "  --service N                      one service\n"
    "  --kind C                         one extension kind\n"
    "  --kind C [--length-kind C --width-kind C --level-kind C --field-kind C]\n"
    "                                   extensions (letters default S, S, Z, H)\n"
    "  --kind C --type N --length-kind C --width-kind C --height-kind C\n"
    "  --length N --width N --height N  the records of one construction (mm)\n"
    "  --article ID [--ext-no N --kind C --type N]   relations, or one article\n";

// The command line as text. Values stay strings until a list function asks for them as a number,
// letter or text, so each table can choose its own fallback. For `--db x.db Ext_de --kind K`, db
// is "x.db", table is "Ext_de" and keys holds kind = "K".
struct Options {
    std::string db = ".";
    std::string table;
    // Option names without their leading dashes. Parse assigns by key, so when an option is
    // repeated the last value wins.
    std::map<std::string, std::string> keys;

    // Tests presence only, which is what picks the search mode below. An option given with an
    // empty value still counts as present.
    bool Has(const std::string& key) const { return keys.contains(key); }
    // The fallback applies only when the option is absent. A value that is present goes through
    // atoi, which reads leading digits: "12mm" gives 12, and "abc" gives 0 even where the fallback
    // is 1.
    int Number(const std::string& key, int fallback = 0) const {
        const auto found = keys.find(key);
        return found == keys.end() ? fallback : std::atoi(found->second.c_str());
    }
    // Takes the first character and drops the rest, so "SZ" gives 'S'. Unlike Number, it also uses
    // the fallback for a value that is present but empty.
    char Letter(const std::string& key, char fallback) const {
        const auto found = keys.find(key);
        return found == keys.end() || found->second.empty() ? fallback : found->second.front();
    }
    std::string Text(const std::string& key) const {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string() : found->second;
    }
};

// Codes without a case of their own share the default text, which is why List prints the number
// beside it.
const char* ResultText(int result) {
    switch (result) {
        case CAT_OK:
            return "ok";
        case CAT_NOT_FOUND:
            return "no record";
        case CAT_END:
            return "no further record";
        case CAT_NOT_OPEN:
            return "table not open";
        case CAT_BAD_NAME:
            return "not a table name of this kind";
        case CAT_NO_TABLE:
            return "the database has no such table";
        case CAT_NO_DATABASE:
            return "the catalogue database cannot be opened";
        case CAT_BAD_MODE:
            return "unknown mode";
        case CAT_BAD_ARGUMENT:
            return "missing argument";
        case CAT_BUSY:
            return "another table is open";
        case CAT_ALREADY_OPEN:
            return "already open";
        default:
            return "database failure";
    }
}

// Only `text` is raised to upper case, so `prefix` must be written in capitals already: "Scaff_de"
// matches "SCAFF_", but nothing would match "Scaff_".
bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast is needed because toupper is undefined for negative values other than EOF,
        // which a plain char above 127 can be.
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Fixed three decimals, so 0.5 becomes "0.500". The buffer holds 31 characters and snprintf cuts
// anything longer. The result is a std::string, so callers may pass its c_str() straight to
// printf: the temporary lives until that call has ended.
std::string Real(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

// Opens with `init`, selects with `first` (mode 0 when the key is empty),
// prints each record through `print` and closes with `done`.
template <class Init, class First, class Next, class Done>
int List(const Options& options, const char* header, Init init, First first, Next next, Done done) {
    const int opened = init(options.db.c_str(), options.table.c_str());
    // A table that is already open can be read as it stands, so this result is let through along
    // with CAT_OK.
    if (opened != CAT_OK && opened != CAT_ALREADY_OPEN) {
        std::fprintf(stderr, "catalogue-list: %s: %s (%d)\n", options.table.c_str(),
                     ResultText(opened), opened);
        return 1;
    }
    // Header and records go to stdout, while errors and the record count go to stderr, so
    // redirected output holds nothing but the table.
    std::printf("%s\n", header);
    int count = 0;
    // `first` and `next` print a record themselves and return CAT_OK only when they did, so count
    // equals the lines printed. With two records, first and next return CAT_OK, the second next
    // does not, and count is 2. If `first` finds nothing, the header stands alone, the count is 0
    // and the exit status is still 0.
    for (int result = first(); result == CAT_OK; result = next()) ++count;
    // Closes only what this call opened; a table found already open stays open.
    if (opened == CAT_OK) done();
    std::fprintf(stderr, "%d record(s)\n", count);
    return 0;
}

// `rec` is both search key and result: the key fields are set once, and each successful read
// prints what the library left there. The manufacturer decides the mode, so `--system` without it
// still lists the whole table.
int ListSystems(const Options& o) {
    CatSystemRec rec{};
    const int mode = o.Has("manufacturer") ? CAT_MODE_EXACT : CAT_MODE_CURRENT;
    rec.Manufact_No = o.Number("manufacturer");
    rec.System_No = o.Number("system");
    auto read = [&](int m) {
        const int r = DBScaf_X_GetRecord(m, &rec);
        if (r == CAT_OK) {
            std::printf("%d\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%c\t%c\t%c\t%c\n", rec.Manufact_No,
                        rec.System_No, rec.Name, rec.SysValue1, rec.SysValue2, rec.SysValue3,
                        rec.SysValue4, rec.SysValue5, rec.SysValue6, rec.SysValue7, rec.SysLetter1,
                        rec.SysLetter2, rec.SysLetter3, rec.SysLetter4);
        }
        return r;
    };
    // Without a key, the first read takes the current record straight after Init, with no
    // find-first call. Later steps move with FindNext, which receives no key, and then read in
    // current mode; how far a selection reaches is therefore up to the library's cursor.
    return List(
        o,
        "Manufact_No\tSystem_No\tName\tSysValue1\tSysValue2\tSysValue3\tSysValue4\tSysValue5\t"
        "SysValue6\tSysValue7\tSysLetter1\tSysLetter2\tSysLetter3\tSysLetter4",
        DBScaf_X_Init, [&] { return read(mode); },
        [&] { return DBScaf_X_FindNext() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END; },
        DBScaf_X_Done);
}

// Measures through the reader of the chosen caller, each with its own order
// of the last two outputs; printed by name, so both show the same values.
int ListMeasures(const Options& o) {
    // Only the exact word "program" chooses that reader; any other value, or none, means the
    // kernel's.
    const bool program = o.Text("caller") == "program";
    // These variables are passed by address as both key and result, so after the first read they
    // hold the record's values and no longer the options.
    int32_t manufacturer = o.Number("manufacturer"), system = o.Number("system");
    char kind = o.Letter("kind", 'L'), letter = o.Letter("letter", 'S');
    int32_t measurement = o.Number("measurement"), anchor = 0, priority = 0, service = 0;
    int search = CAT_MODE_CURRENT;
    // `--manufacturer 3 --measurement 250` searches by measure, and `--manufacturer 3` alone makes
    // a partial search. `--measurement 250` without a manufacturer changes nothing, and the whole
    // table is listed.
    if (o.Has("manufacturer")) search = o.Has("measurement") ? CAT_MODE_MEASURE : CAT_MODE_PARTIAL;
    auto read = [&](int mode) {
        // The two calls differ in their last two pointers: service before priority for the
        // program, priority before service for the kernel. All are int32_t pointers, so a swap
        // would compile and silently exchange two columns.
        const int r = program ? DBMeasurApp_GetRec(mode, &manufacturer, &system, &kind, &letter,
                                                   &measurement, &anchor, &service, &priority)
                              : DBMeasur_GetRec(mode, &manufacturer, &system, &kind, &letter,
                                                &measurement, &anchor, &priority, &service);
        if (r == CAT_OK) {
            std::printf("%d\t%d\t%c\t%c\t%d\t%d\t%d\t%d\n", manufacturer, system, kind, letter,
                        measurement, anchor, priority, service);
        }
        return r;
    };
    // Must step the same reader that `read` uses.
    auto next = [&] {
        return (program ? DBMeasurApp_FindNext() : DBMeasur_FindNext()) == CAT_OK
                   ? read(CAT_MODE_CURRENT)
                   : CAT_END;
    };
    const char* header =
        "Manufact_No\tSystem_No\tKind\tLetter\tMeasurement\tAnchor_Grid\tPriority\tService_No";
    // Init, read, step and Done have to come from one reader, so that the one opened is the one
    // read and closed.
    return program
               ? List(
                     o, header, DBMeasurApp_Init, [&] { return read(search); }, next,
                     DBMeasurApp_Done)
               : List(
                     o, header, DBMeasur_Init, [&] { return read(search); }, next, DBMeasur_Done);
}

int ListServices(const Options& o) {
    CatServiceRec rec{};
    rec.Service_No = o.Number("service");
    auto read = [&](int m) {
        const int r = DBServ_GetRecord(m, &rec);
        if (r == CAT_OK) std::printf("%d\t%s\t%s\n", rec.Service_No, rec.Name, rec.Unit);
        return r;
    };
    return List(
        o, "Service_No\tName\tUnit", DBServ_Init,
        [&] {
            // An exact read needs no positioning first. The full listing does call FindFirst here,
            // unlike the other tables, and any result but CAT_OK from it becomes CAT_END, giving a
            // header and no records.
            if (o.Has("service")) return read(CAT_MODE_EXACT);
            return DBServ_FindFirst() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END;
        },
        [&] { return DBServ_FindNext() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END; },
        DBServ_Done);
}

int ListExtKinds(const Options& o) {
    CatExtKindRec rec{};
    // The blank is a placeholder for a missing option; Has("kind") below decides whether the field
    // serves as a key.
    rec.Kind = o.Letter("kind", ' ');
    auto read = [&](int m) {
        const int r = DBE_Knd_GetRecord(m, &rec);
        if (r == CAT_OK) {
            std::printf("%c\t%s\t%c\t%c\n", rec.Kind, rec.Name, rec.Empty_Flag, rec.Mirror_Flag);
        }
        return r;
    };
    return List(
        o, "Kind\tName\tEmpty_Flag\tMirror_Flag", DBE_Knd_Init,
        [&] { return read(o.Has("kind") ? CAT_MODE_EXACT : CAT_MODE_CURRENT); },
        [&] { return DBE_Knd_FindNext() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END; },
        DBE_Knd_Done);
}

// Only `--kind` switches from the full listing to a search; the other options merely fill the key.
// `--manufacturer 1 --system 2 --kind K` searches for 1, 2, K with the letters S, S, Z, H. Ext_Typ
// and Ext_No are no options here and start at zero.
int ListExtensions(const Options& o) {
    CatExtensionRec rec{};
    rec.Manufact_No = o.Number("manufacturer");
    rec.System_No = o.Number("system");
    rec.Ext_Kind = o.Letter("kind", ' ');
    rec.L_Kind = o.Letter("length-kind", 'S');
    rec.W_Kind = o.Letter("width-kind", 'S');
    rec.Level_Kind = o.Letter("level-kind", 'Z');
    rec.Field_Kind = o.Letter("field-kind", 'H');
    auto read = [&](int m) {
        const int r = DBExt_GetRecord(m, &rec);
        if (r == CAT_OK) {
            std::printf("%d\t%d\t%c\t%d\t%d\t%c\t%c\t%c\t%c\t%d\t%s\n", rec.Manufact_No,
                        rec.System_No, rec.Ext_Kind, rec.Ext_Typ, rec.Ext_No, rec.L_Kind,
                        rec.W_Kind, rec.Level_Kind, rec.Field_Kind, rec.Service_No, rec.Name);
        }
        return r;
    };
    return List(
        o,
        "Manufact_No\tSystem_No\tExt_Kind\tExt_Typ\tExt_No\tL_Kind\tW_Kind\tLevel_Kind\t"
        "Field_Kind\tService_No\tName",
        DBExt_Init, [&] { return read(o.Has("kind") ? CAT_MODE_EXACT : CAT_MODE_CURRENT); },
        [&] { return DBExt_FindNext() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END; }, DBExt_Done);
}

// As with extensions, `--kind` alone turns the search on, and whatever else is left out takes part
// as 0 or 'S'. Rec_No is not among the options, so the several records of one construction come
// out one after another through `next`.
int ListConstructions(const Options& o) {
    CatConstrucRec rec{};
    rec.Manufact_No = o.Number("manufacturer");
    rec.System_No = o.Number("system");
    rec.Ext_Kind = o.Letter("kind", ' ');
    rec.Ext_Typ = o.Number("type");
    rec.L_Kind = o.Letter("length-kind", 'S');
    rec.W_Kind = o.Letter("width-kind", 'S');
    rec.H_Kind = o.Letter("height-kind", 'S');
    // Whole millimetres: a fraction is dropped, so "2500.5" searches for 2500.
    rec.Length = o.Number("length");
    rec.Width = o.Number("width");
    rec.Height = o.Number("height");
    auto read = [&](int m) {
        const int r = DBConstruc_GetRecord(m, &rec);
        if (r == CAT_OK) {
            // Format, arguments and header are three separate lists of 20 columns that must keep
            // the same order.
            std::printf(
                "%d\t%d\t%c\t%d\t%c\t%c\t%c\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s"
                "\t%c\n",
                rec.Manufact_No, rec.System_No, rec.Ext_Kind, rec.Ext_Typ, rec.L_Kind, rec.W_Kind,
                rec.H_Kind, rec.Length, rec.Width, rec.Height, rec.Rec_No, rec.Art_Manufact_No,
                rec.Article_ID, Real(rec.X_Rel).c_str(), Real(rec.Y_Rel).c_str(),
                Real(rec.Z_Rel).c_str(), Real(rec.X_Turn_Rel).c_str(), Real(rec.Y_Turn_Rel).c_str(),
                Real(rec.Z_Turn_Rel).c_str(), rec.Neighbour_Kind);
        }
        return r;
    };
    return List(
        o,
        "Manufact_No\tSystem_No\tExt_Kind\tExt_Typ\tL_Kind\tW_Kind\tH_Kind\tLength\tWidth\t"
        "Height\tRec_No\tArt_Manufact_No\tArticle_ID\tX_Rel\tY_Rel\tZ_Rel\tX_Turn_Rel\t"
        "Y_Turn_Rel\tZ_Turn_Rel\tNeighbour_Kind",
        DBConstruc_Init,
        [&] { return read(o.Has("kind") ? CAT_MODE_CONSTRUCTION : CAT_MODE_CURRENT); },
        [&] { return DBConstruc_FindNext() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END; },
        DBConstruc_Done);
}

int ListRelations(const Options& o) {
    CatArtRelRec rec{};
    // Defaults to manufacturer 1 here and in ListArticles, where the other tables default to 0.
    rec.Manufact_No = o.Number("manufacturer", 1);
    // An ID longer than the field is cut, and the copy is always terminated. Going through "%s"
    // keeps a percent sign in the ID from being taken as a format.
    std::snprintf(rec.Article_ID, sizeof rec.Article_ID, "%s", o.Text("article").c_str());
    rec.Ext_No = o.Number("ext-no");
    rec.Ext_Kind = o.Letter("kind", ' ');
    rec.Ext_Typ = o.Number("type");
    auto read = [&](int m) {
        const int r = DBArt_Rel_GetRecord(m, &rec);
        if (r == CAT_OK) {
            std::printf("%d\t%s\t%d\t%c\t%d\t%d\t%c\t%d\t%d\t%s\n", rec.Manufact_No, rec.Article_ID,
                        rec.Ext_No, rec.Ext_Kind, rec.Ext_Typ, rec.Rel_No, rec.Rel_Kind,
                        rec.Rel_Value, rec.Rel_Manufact_No, rec.Rel_Article_ID);
        }
        return r;
    };
    // `--article` selects the relations search. Given alone, it looks for manufacturer 1, that ID,
    // extension number 0, a blank kind and type 0.
    return List(
        o,
        "Manufact_No\tArticle_ID\tExt_No\tExt_Kind\tExt_Typ\tRel_No\tRel_Kind\tRel_Value\t"
        "Rel_Manufact_No\tRel_Article_ID",
        DBArt_Rel_Init,
        [&] { return read(o.Has("article") ? CAT_MODE_RELATIONS : CAT_MODE_CURRENT); },
        [&] { return DBArt_Rel_FindNext() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END; },
        DBArt_Rel_Done);
}

// The key is manufacturer and article ID only; the extension options used for relations are not
// consulted here.
int ListArticles(const Options& o) {
    CatArticleRec rec{};
    rec.Manufact_No = o.Number("manufacturer", 1);
    std::snprintf(rec.Article_ID, sizeof rec.Article_ID, "%s", o.Text("article").c_str());
    auto read = [&](int m) {
        const int r = DBArt_X_GetRecord(m, &rec);
        if (r == CAT_OK) {
            std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", rec.Manufact_No, rec.Article_ID, rec.Name,
                        Real(rec.Weight).c_str(), Real(rec.Time).c_str(), Real(rec.Price).c_str());
        }
        return r;
    };
    return List(
        o, "Manufact_No\tArticle_ID\tName\tWeight\tTime\tPrice", DBArt_X_Init,
        [&] { return read(o.Has("article") ? CAT_MODE_EXACT : CAT_MODE_CURRENT); },
        [&] { return DBArt_X_FindNext() == CAT_OK ? read(CAT_MODE_CURRENT) : CAT_END; },
        DBArt_X_Done);
}

// Returns nullopt for an option without a value, a second bare word or a missing table name.
// Option names are not checked, so a new option needs only a lookup in its list function and a
// line in kUsage.
std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--")) {
            // Every option takes the next word as its value, whatever that looks like, so there
            // are no bare switches and `--db` as last word is refused.
            if (i + 1 >= argc) return std::nullopt;
            const std::string key(arg.substr(2));
            if (key == "db") {
                options.db = argv[++i];
            } else {
                options.keys[key] = argv[++i];
            }
        } else if (options.table.empty()) {
            options.table = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.table.empty()) return std::nullopt;
    return options;
}

}  // namespace

// Exit status is 0 after a listing, 1 when the table could not be opened and 2 for a wrong command
// line. Only the start of the name is tested here, without regard to case; the name goes to the
// library's Init as typed.
int main(int argc, char** argv) {
    const auto options = Parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view table = options->table;
    if (StartsWith(table, "SCAFF_")) return ListSystems(*options);
    if (StartsWith(table, "MEASUR")) return ListMeasures(*options);
    if (StartsWith(table, "SERV_")) return ListServices(*options);
    if (StartsWith(table, "E_KND_")) return ListExtKinds(*options);
    if (StartsWith(table, "EXT_")) return ListExtensions(*options);
    if (StartsWith(table, "CONSTRUC")) return ListConstructions(*options);
    // Must come before the "ART_" test: "Art_Rel" begins with that prefix too and would otherwise
    // be listed as articles.
    if (StartsWith(table, "ART_REL")) return ListRelations(*options);
    if (StartsWith(table, "ART_")) return ListArticles(*options);
    std::fprintf(stderr, "catalogue-list: unknown table '%s'\n", options->table.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
