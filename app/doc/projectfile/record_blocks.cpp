/*
 * Converts sections, scaffolds, articles and constructions between the model's objects and the
 * text records of a project file. The writers append to one growing string, and the nested levels
 * of the scaffold grid share a single indent that WriteGridList lengthens and restores. The record
 * readers mirror them by taking the fields in the written order, while ReadList handles the
 * braces, commas and empty entries around them. Field order is the only link between the two
 * halves, so a field added or moved on one side has to change on the other. A reader may return a
 * partly filled record, so its caller has to look at the tokenizer's error count.
 */
#include "app/doc/projectfile/record_blocks.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/doc/projectfile/project_text.h"
#include "app/doc/projectfile/read_helpers.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/construction.h"
#include "app/model/scaffold/optimise.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "platform/base/numbers.h"

// A const pointer at namespace scope is local to its source file by default. The extern
// declarations in record_blocks.h, included above, are what make these strings visible to other
// files.
const char* const kSectionHeader =
    "Section_No,Section_Name,Begin_Date,End_Date,Status,Travelling_time,Horizontal_time_per_t,"
    "Distance_in_km,Assembly_persons,Carrier_persons,Lift_No,Lift_persons,Rail_count,"
    "Lift_erections,Lift_dismantlements,Assembly_working_days,V_average_capacity_in_t,"
    "Vehicle_loadings";
const char* const kOptimiseArticleHeader = "Manufact_No,Article_ID,Optimization_Kind,Height";
const char* const kScaffoldHeader =
    "X_Abs,Y_Abs,Z_Abs,Y_Turn_Abs,Depths(X_Rel,Z_Rel,Y_Turn_Rel,Width,W_Kind,Columns(X_Rel,Z_Rel,"
    "Y_Turn_Rel,Length,L_Kind,Levels(sel,Y_Rel,Height,Width,Width_A,Width_I,H_Kind,W_Kind,"
    "Level_Kind,Manufact_No,System_No,Erection_No,Dismantlement_No,Components(Service_No,Ext_Typ,"
    "Ext_No,Special_Measure,Ext_Kind,W_Kind,Field_Kind,Neighbour_Kind,LeftRightMirror)))))";
const char* const kArticleHeader =
    "Manufact_No,Article_ID,Article_Name,BinGlBuf,ValuesRead,Weight,Time,Price";
const char* const kConstructionHeader =
    "Manufact_No,System_No,Ext_Typ,Ext_No,Length,Width,Height,Ext_Kind,L_Kind,W_Kind,H_Kind,"
    "Neighbour_Kind,ArticlePosition(Name,X_Rel,Y_Rel,Z_Rel,X_Turn_Rel,Y_Turn_Rel,Z_Turn_Rel)";

namespace {

std::string Int(std::int64_t v) {
    return std::to_string(v);
}

// With thousandths as the unit, 2.57 m is written as 2570 and a turn of 45.5 degrees as 45500.
// ReadMm is the inverse.
std::string Mm(float v) {
    return std::to_string(FileMillimetres(v));
}

// Five significant digits are kept, so 1234.56 is written as 1234.6 and a value does not
// necessarily read back exactly.
std::string G5(double v) {
    return RealText("%.5g", v);
}

// The list pattern of the grid lists: " [n] ", the indent one blank longer,
// then "," (not for the first), the indent and "{record}" per element; the
// indent is one blank shorter again at the end.
template <class T, class WriteRecord>
void WriteGridList(std::string& out, const OwningArray<T>& list, std::string& indent,
                   WriteRecord writeRecord) {
    // The count is the number of slots, null ones included, and so can be larger than the number
    // of braces that follow.
    out += " [" + Int(list.GetSize()) + "] ";
    // The nested writers hold a reference to this same string, so a list written from inside
    // writeRecord is indented one blank further than its parent.
    indent += ' ';
    bool first = true;
    for (const auto& item : list) {
        if (!first) out += ',';
        first = false;
        // A null element leaves only the indent between two commas. ReadList recognises that gap
        // and hands over a null pointer, which keeps the later elements at their index.
        out += indent;
        if (item) {
            out += '{';
            writeRecord(*item);
            out += '}';
        }
    }
    // Takes back the blank added above. Without this the next sibling record would start one step
    // too deep, and the drift would grow with each list.
    indent.pop_back();
}

// The innermost grid record has no list of its own and so needs no indent. ReadComponent takes
// these nine fields in the same order; the mirror flag goes out as 1 or 0 and any nonzero number
// reads back as true.
void WriteComponent(std::string& out, const TComponent& c) {
    out += Int(c.Service_No) + ";" + Int(c.Ext_Typ) + ";" + Int(c.Ext_No) + ";" +
           Int(c.Special_Measure) + ";" + QuoteChar(c.Ext_Kind) + ";" + QuoteChar(c.W_Kind) + ";" +
           QuoteChar(c.Field_Kind) + ";" + QuoteChar(c.Neighbour_Kind) + ";" +
           Int(c.LeftRightMirror ? 1 : 0);
}

// The twelve fields come first and the component list last, because ReadLevel goes over to
// ReadList as soon as it has the dismantlement number. The semicolon after that number separates
// it from the bracket of the count.
void WriteLevel(std::string& out, const TLevel& l, std::string& indent) {
    out += Mm(l.Y_Rel) + ";" + Mm(l.Height) + ";" + Mm(l.Width) + ";" + Mm(l.Width_A) + ";" +
           Mm(l.Width_I) + ";" + QuoteChar(l.H_Kind) + ";" + QuoteChar(l.W_Kind) + ";" +
           QuoteChar(l.Level_Kind) + ";" + Int(l.Manufact_No) + ";" + Int(l.System_No) + ";" +
           Int(l.Erection_No) + ";" + Int(l.Dismantlement_No) + ";";
    WriteGridList(out, l.Components, indent, [&](const TComponent& c) { WriteComponent(out, c); });
}

void WriteColumn(std::string& out, const TColumn& c, std::string& indent) {
    out += Mm(c.X_Rel) + ";" + Mm(c.Z_Rel) + ";" + Mm(c.Y_Turn_Rel) + ";" + Mm(c.Length) + ";" +
           QuoteChar(c.L_Kind) + ";";
    // The lambda passes on the indent that WriteGridList has just lengthened, which is how the
    // depth of nesting reaches WriteLevel without a level counter.
    WriteGridList(out, c.Levels, indent, [&](const TLevel& l) { WriteLevel(out, l, indent); });
}

void WriteDepth(std::string& out, const TDepth& d, std::string& indent) {
    out += Mm(d.X_Rel) + ";" + Mm(d.Z_Rel) + ";" + Mm(d.Y_Turn_Rel) + ";" + Mm(d.Width) + ";" +
           QuoteChar(d.W_Kind) + ";";
    WriteGridList(out, d.Columns, indent, [&](const TColumn& c) { WriteColumn(out, c, indent); });
}

}  // namespace

// ReadSection insists on the semicolons between these eighteen fields, so none may be dropped even
// when a text is empty. The dates are day, month and year separated by blanks, for example "05 07
// 2003", because ReadDate cannot split numbers joined by points.
std::string SectionRecordText(const TSection& s) {
    // The semicolons stand outside the date texts, so that a date the C
    // library cannot convert leaves the record's shape intact.
    return Int(s.Section_No) + ";" + QuoteText(s.Section_Name) + ";" +
           DateText(s.Begin_Date, "%d %m %Y") + ";" + DateText(s.End_Date, "%d %m %Y") + ";" +
           QuoteChar(s.Status) + ";" + G5(s.Travelling_time) + ";" + G5(s.Horizontal_time_per_t) +
           ";" + Int(s.Distance_in_km) + ";" + Int(s.Assembly_persons) + ";" +
           Int(s.Carrier_persons) + ";" + Int(s.Lift_No) + ";" + Int(s.Lift_persons) + ";" +
           Int(s.Rail_count) + ";" + Int(s.Lift_erections) + ";" + Int(s.Lift_dismantlements) +
           ";" + G5(s.Assembly_working_days) + ";" + G5(s.V_average_capacity_in_t) + ";" +
           G5(s.Vehicle_loadings);
}

void WriteSections(std::string& out, const SectionsArray& sections) {
    out += "(";
    out += kSectionHeader;
    out += ") {\n [" + Int(sections.GetSize()) + "] // n Sections\n";
    for (int i = 0; i < sections.GetSize(); ++i) {
        // The comma goes on a line after the "// i" note of the previous record. On the same line
        // it would be part of that note.
        if (i > 0) out += ",\n";
        if (const TSection* s = sections.GetAt(i)) {
            out += " {" + SectionRecordText(*s) + "} // " + Int(i) + "\n";
        }
    }
    out += "\n}";
}

void WriteOptimiseArticles(std::string& out, const OptArticlesArray& articles) {
    out += "  OptimiseArticles(";
    out += kOptimiseArticleHeader;
    out += ") {";
    // This list has no nested lists, so the indent is fixed and WriteGridList is not needed. The
    // same holds for the articles further down.
    const std::string indent = "\n  ";
    out += indent + "[" + Int(articles.GetSize()) + "] ";
    bool first = true;
    for (const auto& a : articles) {
        if (!first) out += ',';
        first = false;
        out += indent;
        if (a) {
            out += "{" + Int(a->Manufact_No) + ";" + QuoteText(a->Article_ID) + ";" +
                   QuoteChar(a->Optimization_Kind) + ";" + G5(a->Height) + "}";
        }
    }
    out += "\n  } // OptimiseArticles\n";
}

void WriteScaffold(std::string& out, const TScaffold& s, std::string& indent) {
    out += Mm(s.X_Abs) + ";" + Mm(s.Y_Abs) + ";" + Mm(s.Z_Abs) + ";" + Mm(s.Y_Turn_Abs) + ";";
    WriteGridList(out, s.Depths, indent, [&](const TDepth& d) { WriteDepth(out, d, indent); });
}

// Each stripe slot gets its place in the list, with or without a scaffold. The position of an
// entry is therefore the stripe index, and scaffoldAt is asked exactly once per slot.
void WriteScaffolding(std::string& out, int slots,
                      const std::function<const TScaffold*(int)>& scaffoldAt) {
    out += "\nScaffolding(";
    out += kScaffoldHeader;
    out += ") {\n [" + Int(slots) + "] // Stripes\n";
    for (int i = 0; i < slots; ++i) {
        if (i > 0) out += ',';
        out += "\n ";
        if (const TScaffold* s = scaffoldAt(i)) {
            out += "{ // Scaffold (" + Int(i) + ") \n  ";
            // The indent starts afresh for each scaffold. WriteGridList then makes it two blanks
            // for the depths, three for the columns, four for the levels and five for the
            // components.
            std::string indent = "\n ";
            WriteScaffold(out, *s, indent);
            out += '}';
        }
    }
    out += "\n} // Scaffolding\n";
}

void WriteArticles(std::string& out, const TArticleList& articles) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\nArticles(";
    out += kArticleHeader;
    out += ") {";
    const std::string indent = "\n ";
    out += indent + "[" + Int(articles.GetSize()) + "] ";
    bool first = true;
    for (const auto& a : articles.Articles()) {
        if (!first) out += ',';
        first = false;
        out += indent;
        // The comma and the line break are already out at this point, so a null article still
        // takes up a place in the list.
        if (!a) continue;
        out += "{" + Int(a->Manufact_No) + ";" + QuoteText(a->Article_ID) + ";" +
               QuoteText(a->Article_Name) + ";" +
               Int(static_cast<std::int64_t>(a->BinGlBuf.size())) + ",";
        // Two lower-case digits per byte, the high half first: the byte 0xA7 becomes "a7". The
        // size written before the comma counts bytes, so the digits that follow are twice as many.
        for (const std::uint8_t b : a->BinGlBuf) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        // The raw price counts ten-thousandths of a unit, so a raw 125000 is written as 12.5. The
        // time uses "%e", which gives six digits after the point and an exponent, so small values
        // keep their digits.
        out += ";" + Int(a->ValuesRead ? 1 : 0) + ";" + G5(a->Weight) + ";" +
               RealText("%e", a->Time) + ";" + G5(static_cast<double>(a->Price.Raw()) / 10000.0) +
               "}";
    }
    out += "\n} // Articles\n";
}

void WriteConstructions(std::string& out, const TConstructionList& constructions) {
    out += "\nConstructions(";
    out += kConstructionHeader;
    out += ") {\n [" + Int(constructions.GetSize()) + "]";
    bool first = true;
    for (const auto& c : constructions.Constructions()) {
        if (!first) out += ',';
        first = false;
        out += "\n ";
        if (!c) continue;
        out += "{" + Int(c->Manufact_No) + ";" + Int(c->System_No) + ";" + Int(c->Ext_Typ) + ";" +
               Int(c->Ext_No) + ";" + Mm(c->Length) + ";" + Mm(c->Width) + ";" + Mm(c->Height) +
               ";" + QuoteChar(c->Ext_Kind) + ";" + QuoteChar(c->L_Kind) + ";" +
               QuoteChar(c->W_Kind) + ";" + QuoteChar(c->H_Kind) + ";" +
               QuoteChar(c->Neighbour_Kind) + ";";
        // The positions are the only nested list of a construction and are stored as values, not
        // pointers. A fixed indent is enough and there is no null case to write.
        const std::string indent = "\n  ";
        out += indent + "[" + Int(c->ArticlePosition.GetSize()) + "] ";
        bool firstPosition = true;
        for (const TArticlePosition& p : c->ArticlePosition) {
            if (!firstPosition) out += ',';
            firstPosition = false;
            out += indent + "{" + QuoteText(p.Name) + ";" + Mm(p.X_Rel) + ";" + Mm(p.Y_Rel) + ";" +
                   Mm(p.Z_Rel) + ";" + Mm(p.X_Turn_Rel) + ";" + Mm(p.Y_Turn_Rel) + ";" +
                   Mm(p.Z_Turn_Rel) + "}";
        }
        out += "}";
    }
    out += "\n} // Constructions\n";
}

// ------------------------------------------------------------------ reading

namespace {

// The list pattern of every record list: an optional "[n]" (read, not
// trusted), then "{record}" or an empty entry per comma, until another token
// or an error.  `take` receives each record, or null for an empty entry.
template <class ReadRecord, class Take>
void ReadList(c_Lexic& lex, ReadRecord readRecord, Take take) {
    // The number is read only to get past it. The list ends where the records end, so a wrong
    // count neither cuts the list short nor reserves memory.
    if (lex.Accept(c_Token::SY_LBRACKET)) {
        lex.ReadInteger();
        lex.Expect(c_Token::SY_RBRACKET);
    }
    // Each pass takes at least a brace or a comma, or returns, so the loop cannot stand still. For
    // "{a},,{b}" it delivers a, a null and b: the first comma is consumed after a, and the second,
    // found where a record should start, means an empty entry.
    for (;;) {
        if (lex.Accept(c_Token::SY_LBRACE)) {
            auto record = readRecord();
            lex.Expect(c_Token::SY_RBRACE);
            // The record is handed over before the error count is tested below. A damaged record
            // therefore still reaches `take` with the fields read so far, and it is the last one.
            take(std::move(record));
        } else if (lex.Token() == c_Token::SY_COMMA) {
            // decltype does not run readRecord; it only names its return type, whose default value
            // here is a null unique_ptr. A record reader used with ReadList must return a type for
            // which that makes sense.
            take(decltype(readRecord())());
        } else {
            return;
        }
        // Does two jobs: it consumes the separator after a record, or the comma that stood for an
        // empty entry. A missing separator is tolerated.
        lex.Accept(c_Token::SY_COMMA);
        if (lex.ErrorCount() != 0) return;
    }
}

// The semicolon is optional here and in the two readers below, so one helper serves both the
// middle fields and the last field before a brace or a nested list.
float ReadMm(c_Lexic& lex) {
    const float v = FromFileMillimetres(lex.ReadReal());
    lex.Accept(c_Token::SY_SEMICOLON);
    return v;
}

std::int32_t ReadInt(c_Lexic& lex) {
    const std::int32_t v = lex.ReadInteger();
    lex.Accept(c_Token::SY_SEMICOLON);
    return v;
}

char ReadKind(c_Lexic& lex) {
    const char c = ReadKindCharacter(lex);
    lex.Accept(c_Token::SY_SEMICOLON);
    return c;
}

std::unique_ptr<TComponent> ReadComponent(c_Lexic& lex) {
    auto c = std::make_unique<TComponent>();
    // Each field is read only while the record is sound so far.
    auto ok = [&lex] { return lex.ErrorCount() == 0; };
    c->Service_No = ReadInt(lex);
    if (ok()) c->Ext_Typ = ReadInt(lex);
    if (ok()) c->Ext_No = ReadInt(lex);
    if (ok()) c->Special_Measure = ReadInt(lex);
    if (ok()) c->Ext_Kind = ReadKind(lex);
    if (ok()) c->W_Kind = ReadKind(lex);
    if (ok()) c->Field_Kind = ReadKind(lex);
    if (ok()) c->Neighbour_Kind = ReadKind(lex);
    if (ok()) c->LeftRightMirror = ReadInt(lex) != 0;
    return c;
}

std::unique_ptr<TLevel> ReadLevel(c_Lexic& lex) {
    auto l = std::make_unique<TLevel>();
    auto ok = [&lex] { return lex.ErrorCount() == 0; };
    l->Y_Rel = ReadMm(lex);
    if (ok()) l->Height = ReadMm(lex);
    if (ok()) l->Width = ReadMm(lex);
    if (ok()) l->Width_A = ReadMm(lex);
    if (ok()) l->Width_I = ReadMm(lex);
    if (ok()) l->H_Kind = ReadKind(lex);
    if (ok()) l->W_Kind = ReadKind(lex);
    if (ok()) l->Level_Kind = ReadKind(lex);
    if (ok()) l->Manufact_No = ReadInt(lex);
    if (ok()) l->System_No = ReadInt(lex);
    if (ok()) l->Erection_No = ReadInt(lex);
    if (ok()) l->Dismantlement_No = ReadInt(lex);
    // After an error the tokenizer may stand anywhere, so the component list is not tried. The
    // level goes back with what it has, and the error count ends the enclosing lists one after the
    // other.
    if (!ok()) return l;
    ReadList(
        lex, [&] { return ReadComponent(lex); },
        [&](std::unique_ptr<TComponent> c) { l->Components.Add(std::move(c)); });
    return l;
}

std::unique_ptr<TColumn> ReadColumn(c_Lexic& lex) {
    auto c = std::make_unique<TColumn>();
    auto ok = [&lex] { return lex.ErrorCount() == 0; };
    c->X_Rel = ReadMm(lex);
    if (ok()) c->Z_Rel = ReadMm(lex);
    if (ok()) c->Y_Turn_Rel = ReadMm(lex);
    if (ok()) c->Length = ReadMm(lex);
    if (ok()) c->L_Kind = ReadKind(lex);
    if (!ok()) return c;
    // The lists nest by plain recursion: ReadDepth, ReadColumn, ReadLevel and ReadComponent each
    // call ReadList for the next kind. The depth is fixed by these types and not by the file.
    ReadList(
        lex, [&] { return ReadLevel(lex); },
        [&](std::unique_ptr<TLevel> l) { c->Levels.Add(std::move(l)); });
    return c;
}

std::unique_ptr<TDepth> ReadDepth(c_Lexic& lex) {
    auto d = std::make_unique<TDepth>();
    auto ok = [&lex] { return lex.ErrorCount() == 0; };
    d->X_Rel = ReadMm(lex);
    if (ok()) d->Z_Rel = ReadMm(lex);
    if (ok()) d->Y_Turn_Rel = ReadMm(lex);
    if (ok()) d->Width = ReadMm(lex);
    if (ok()) d->W_Kind = ReadKind(lex);
    if (!ok()) return d;
    ReadList(
        lex, [&] { return ReadColumn(lex); },
        [&](std::unique_ptr<TColumn> c) { d->Columns.Add(std::move(c)); });
    return d;
}

// The price as read: whole units and the fraction rounded to ten-thousandths,
// saturated at the range of the fixed-point amount.
platform::Currency PriceFromFile(double p) {
    // NaN would pass both limit tests below, since its comparisons are false, and converting it to
    // an integer is undefined. It and the infinities give a default amount instead.
    if (!std::isfinite(p)) return {};
    // floor rounds downwards, so the fraction is not negative even for a negative price: -1.25
    // splits into -2 and 0.75, and -20000 + 7500 gives the raw value -12500.
    const double whole = std::floor(p);
    // The raw amount is the whole units times 10000. The limit makes that at most 9.2e18, just
    // below the 64-bit maximum of about 9.223e18, which leaves room for the fraction.
    constexpr double kLimit = 9.2e14;  // whole units that fit the 64-bit amount
    if (whole >= kLimit) return platform::Currency::FromRaw(std::numeric_limits<int64_t>::max());
    if (whole <= -kLimit) return platform::Currency::FromRaw(std::numeric_limits<int64_t>::min());
    // Rounding may yield a full 10000, which simply carries into the units: 1.99999 gives 10000 +
    // 10000, a raw 20000 or 2.0. For 12.34567 the fraction is 3457 and the raw value 123457.
    const auto fraction = static_cast<std::int64_t>(std::floor((p - whole) * 10000.0 + 0.5));
    return platform::Currency::FromRaw(static_cast<std::int64_t>(whole) * 10000 + fraction);
}

std::unique_ptr<TArticle> ReadArticle(c_Lexic& lex) {
    // The number and the ID are read into locals first because the TArticle constructor needs
    // both.
    const std::int32_t manufactNo = ReadInt(lex);
    std::string id;
    // The text has to be taken while the string is still the current token; Expect moves on to the
    // next one.
    if (lex.Token() == c_Token::SY_STRING) id = lex.TextValue();
    lex.Expect(c_Token::SY_STRING);
    lex.Accept(c_Token::SY_SEMICOLON);
    auto a = std::make_unique<TArticle>(manufactNo, std::move(id));
    if (lex.Token() == c_Token::SY_STRING) a->Article_Name = lex.TextValue();
    lex.Expect(c_Token::SY_STRING);
    lex.Accept(c_Token::SY_SEMICOLON);
    int count = lex.ReadInteger();
    lex.Accept(c_Token::SY_COMMA);
    // The declared count only bounds what is kept; the buffer grows with the
    // digits actually present.
    a->BinGlBuf = lex.ReadHexBytes(count);
    lex.NextToken();
    lex.Accept(c_Token::SY_SEMICOLON);
    a->ValuesRead = ReadInt(lex) != 0;
    a->Weight = lex.ReadReal();
    lex.Accept(c_Token::SY_SEMICOLON);
    a->Time = lex.ReadReal();
    lex.Accept(c_Token::SY_SEMICOLON);
    a->Price = PriceFromFile(lex.ReadReal());
    lex.Accept(c_Token::SY_SEMICOLON);
    return a;
}

// Returns a pointer although positions are stored by value, because ReadList needs a return type
// that can also stand for an empty entry.
std::unique_ptr<TArticlePosition> ReadPosition(c_Lexic& lex) {
    auto p = std::make_unique<TArticlePosition>();
    if (lex.Token() == c_Token::SY_STRING) p->Name = lex.TextValue();
    lex.Expect(c_Token::SY_STRING);
    lex.Accept(c_Token::SY_SEMICOLON);
    p->X_Rel = ReadMm(lex);
    p->Y_Rel = ReadMm(lex);
    p->Z_Rel = ReadMm(lex);
    p->X_Turn_Rel = ReadMm(lex);
    p->Y_Turn_Rel = ReadMm(lex);
    p->Z_Turn_Rel = ReadMm(lex);
    return p;
}

}  // namespace

// Stricter than the grid readers: a missing semicolon ends the record, and the remaining fields
// keep what the constructor gave them. ReadDate can also throw, in which case the unique_ptr frees
// the unfinished section.
std::unique_ptr<TSection> ReadSection(c_Lexic& lex, bool erection) {
    auto s = std::make_unique<TSection>(std::string(), erection);
    // Between the fields the semicolons are required; the record stops at
    // its first error and keeps what it has.
    auto next = [&lex] { return lex.Expect(c_Token::SY_SEMICOLON) && lex.ErrorCount() == 0; };
    auto real = [&lex] { return static_cast<float>(lex.ReadReal()); };
    s->Section_No = lex.ReadInteger();
    if (!next()) return s;
    // A missing name is accepted and stays empty, as long as the semicolon follows.
    if (lex.Token() == c_Token::SY_STRING) {
        s->Section_Name = lex.TextValue();
        lex.NextToken();
    }
    if (!next()) return s;
    s->Begin_Date = ReadDate(lex);
    if (!next()) return s;
    s->End_Date = ReadDate(lex);
    if (!next()) return s;
    s->Status = ReadKindCharacter(lex);
    if (!next()) return s;
    s->Travelling_time = real();
    if (!next()) return s;
    s->Horizontal_time_per_t = real();
    if (!next()) return s;
    // The order of the pointers is the order in the file and has to match SectionRecordText.
    for (std::int32_t* field :
         {&s->Distance_in_km, &s->Assembly_persons, &s->Carrier_persons, &s->Lift_No,
          &s->Lift_persons, &s->Rail_count, &s->Lift_erections, &s->Lift_dismantlements}) {
        *field = lex.ReadInteger();
        if (!next()) return s;
    }
    s->Assembly_working_days = real();
    if (!next()) return s;
    s->V_average_capacity_in_t = real();
    if (!next()) return s;
    s->Vehicle_loadings = real();
    // SectionRecordText ends without a semicolon, so the last one is only optional.
    lex.Accept(c_Token::SY_SEMICOLON);
    return s;
}

void ReadSections(c_Lexic& lex, SectionsArray& sections, bool erection) {
    // Clearing comes before any test, so the old sections are gone even when the block turns out
    // to be missing or damaged.
    sections.Clear();
    if (lex.Accept(c_Token::SY_LPAREN)) {
        // The '(' is already consumed, so SkipColumnList stops before the matching ')', which is
        // then expected here.
        SkipColumnList(lex);
        if (!lex.Expect(c_Token::SY_RPAREN)) return;
    }
    if (lex.ErrorCount() != 0 || !lex.Accept(c_Token::SY_LBRACE)) return;
    ReadList(
        lex, [&] { return ReadSection(lex, erection); },
        [&](std::unique_ptr<TSection> s) { sections.Add(std::move(s)); });
    lex.Expect(c_Token::SY_RBRACE);
}

std::unique_ptr<TScaffold> ReadScaffold(c_Lexic& lex) {
    auto s = std::make_unique<TScaffold>();
    s->X_Abs = ReadMm(lex);
    s->Y_Abs = ReadMm(lex);
    s->Z_Abs = ReadMm(lex);
    s->Y_Turn_Abs = ReadMm(lex);
    ReadList(
        lex, [&] { return ReadDepth(lex); },
        [&](std::unique_ptr<TDepth> d) { s->Depths.Add(std::move(d)); });
    lex.Accept(c_Token::SY_SEMICOLON);
    return s;
}

// Starts at the count, so the caller has to get past the name, the header and the '{', and must
// take the closing '}' afterwards. Articles already in the list stay.
void ReadArticles(c_Lexic& lex, TArticleList& articles) {
    ReadList(
        lex, [&] { return ReadArticle(lex); },
        [&](std::unique_ptr<TArticle> a) {
            if (a) articles.Add(std::move(a));
        });
}

// The twelve fields are read without testing for errors in between. After a failure the
// construction still comes back, and only the tokenizer's error count shows that it is not usable.
std::unique_ptr<TConstruction> ReadConstruction(c_Lexic& lex) {
    auto c = std::make_unique<TConstruction>();
    c->Manufact_No = ReadInt(lex);
    c->System_No = ReadInt(lex);
    c->Ext_Typ = ReadInt(lex);
    c->Ext_No = ReadInt(lex);
    c->Length = ReadMm(lex);
    c->Width = ReadMm(lex);
    c->Height = ReadMm(lex);
    c->Ext_Kind = ReadKind(lex);
    c->L_Kind = ReadKind(lex);
    c->W_Kind = ReadKind(lex);
    c->H_Kind = ReadKind(lex);
    c->Neighbour_Kind = ReadKind(lex);
    // Positions are values: an empty entry (never written) adds nothing.
    ReadList(
        lex, [&] { return ReadPosition(lex); },
        [&](std::unique_ptr<TArticlePosition> p) {
            if (p) c->ArticlePosition.Add(*p);
        });
    lex.Accept(c_Token::SY_SEMICOLON);
    return c;
}
