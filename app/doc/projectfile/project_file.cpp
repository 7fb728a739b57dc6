/*
 * Turns a project's data into sectioned text and parses such text back into objects the caller
 * owns. WriteProjectFile appends the blocks in a fixed order and Reader::Run expects that same
 * order, so the two sides have to change together. One tokenizer runs through the whole reading: a
 * block reader starts with its block's name as the current token and leaves the token behind the
 * block to its successor. The tokenizer's error count is the shared stop signal between blocks and
 * list entries. Values go straight into the target, so what was stored before an error or
 * exception stays there.
 */
#include "app/doc/projectfile/project_file.h"

#include <sstream>

#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/doc/projectfile/project_text.h"
#include "app/doc/projectfile/read_helpers.h"
#include "app/doc/projectfile/record_blocks.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "platform/base/text.h"

namespace {

// The attributes come out in the order in which ReadProjectBlock asks for them; that reader does
// not search, so an attribute moved here has to move there too. Without a project the block is
// still written, with the values of a default TProject.
void WriteProjectBlock(std::string& out, const ProjectFileSource& src) {
    static const TProject kEmpty;
    const TProject& p = src.project ? *src.project : kEmpty;
    out += "Version { 1;01 };\nProject {\n";
    out += " Name = " + QuoteText(p.Name) + ";\n";
    out += " Info = " + QuoteText(p.Info) + ";\n";
    // Empty Reference and Client texts are left out; the reader gives an empty text for a missing
    // line, so nothing is lost.
    if (!p.Reference.empty()) out += " Reference = " + QuoteText(p.Reference) + ";\n";
    if (!p.Client.empty()) out += " Client = " + QuoteText(p.Client) + ";\n";
    out += " Author = " + QuoteText(p.Author) + ";\n";
    out += " Project_Country_KZ = " + QuoteText(src.countryCode) + ";\n";
    out += " BasicAvailabilityWeeks = " + std::to_string(src.basicAvailabilityWeeks) + ";\n";
    // Two decimals are kept: a factor of 1.256 is written as 1.26, and reading and writing that
    // again gives 1.26. The decimal point matters as well, because ReadFloatAttribute takes real
    // tokens only, so a factor of 1 has to appear as 1.00.
    out += " Erection_Factor = " + RealText("%.2f", src.erectionFactor) + ";\n";
    out += " Created = " + DateTimeText(p.Created) + "; // YMD HMS\n";
    out += " Modified = " + DateTimeText(p.Modified) + "; // YMD HMS\n";
    if (src.modularFrameOptimization) out += " ModularFrameOptimization ON;\n";
    out += "};\n";
}

}  // namespace

void WriteProjectFile(std::string& out, const ProjectFileSource& src, ProjectFileKind kind) {
    const bool presettings = kind == ProjectFileKind::Presettings;
    const bool viewer = kind == ProjectFileKind::Viewer;
    static const c_StripeSettingsArray kNoSettings;
    const c_StripeSettingsArray& settings = src.stripeSettings ? *src.stripeSettings : kNoSettings;

    if (presettings) {
        // The first settings supply the manufacturer and system of the header; when there are
        // none, both numbers show as 0.
        const TStripeSettings* s0 = settings.GetAt(0);
        out += "//-------------- Global Scaffold Settings --------------\n//\n";
        out += "//\n//          Manufacturer " + std::to_string(s0 ? s0->Manufact_No : 0) +
               ", System " + std::to_string(s0 ? s0->System_No : 0) + "\n//\n//\n";
    } else {
        WriteProjectBlock(out, src);
        std::string block;
        for (const c_Wall* wall : src.walls) {
            if (!wall) continue;
            WriteWallProjectText(*wall, block, 0);
            out += "\n" + block + "\n";
        }
        out += "\n";
    }
    WriteStripes(out, settings, src.stripeEnds, presettings);
    if (presettings) return;

    if (src.erections && !src.erections->IsEmpty()) {
        out += "\nErections";
        WriteSections(out, *src.erections);
        out += " // Erections\n";
    }
    if (src.dismantlements && !src.dismantlements->IsEmpty()) {
        out += "\nDismantlements";
        WriteSections(out, *src.dismantlements);
        out += " // Dismantlements\n";
    }
    if (src.scaffoldKept || viewer) {
        // Calling an empty std::function throws, so a source without a lookup gets one that
        // reports no scaffold for whichever stripe is asked.
        const auto none = [](int) -> const TScaffold* { return nullptr; };
        WriteScaffolding(
            out, src.stripeSlots,
            src.stripeScaffold ? src.stripeScaffold : std::function<const TScaffold*(int)>(none));
    }
    if (viewer && src.articles && src.articles->GetSize() > 0) WriteArticles(out, *src.articles);
    if (viewer && src.constructions && src.constructions->GetSize() > 0) {
        WriteConstructions(out, *src.constructions);
    }
}

// ------------------------------------------------------------------ reading

namespace {

// Holds one pass over one tokenizer. It keeps references, so the tokenizer and the target have to
// outlive it. Unwanted values are still consumed and go to local throw-away objects, which keeps
// the tokenizer in step for the next block.
class Reader {
public:
    Reader(c_Lexic& lex, ProjectFileTarget& target, bool presettings)
        : m_lex(lex), m_t(target), m_presettings(presettings) {}

    std::unique_ptr<TStripeSettings> Run();

private:
    bool Project() const { return !m_presettings; }
    void ReadVersion();
    void ReadProjectBlock();
    void ReadSectionsBlock(SectionsArray* target, bool erection);
    void ReadScaffolding();
    void ReadArticlesBlock();
    void ReadConstructionsBlock();
    void ReportDroppedWalls(const std::vector<int>& numbers) const;

    c_Lexic& m_lex;
    ProjectFileTarget& m_t;
    bool m_presettings;
};

// The version is checked for its form only and its numbers are dropped, so 2;05 reads the same way
// as 1;01.
void Reader::ReadVersion() {
    m_lex.NextToken();
    m_lex.Expect(c_Token::SY_LBRACE);
    m_lex.Expect(c_Token::SY_INTEGER);
    m_lex.Expect(c_Token::SY_SEMICOLON);
    m_lex.Expect(c_Token::SY_INTEGER);
    m_lex.Expect(c_Token::SY_RBRACE);
    m_lex.Accept(c_Token::SY_SEMICOLON);
}

void Reader::ReadProjectBlock() {
    m_lex.NextToken();
    m_lex.Expect(c_Token::SY_LBRACE);
    // In presettings mode every value is read into these and dropped.
    TProject project;
    std::string country;
    std::int32_t weeks = 0;
    float factor = 0.0f;
    // The outputs are redirected one by one: presettings mode or a null target pointer sends a
    // value to its local, so the parsing below is the same in both modes.
    const bool apply = Project() && m_t.project;
    TProject& p = apply ? *m_t.project : project;
    std::string& countryOut = Project() && m_t.countryCode ? *m_t.countryCode : country;
    std::int32_t& weeksOut =
        Project() && m_t.basicAvailabilityWeeks ? *m_t.basicAvailabilityWeeks : weeks;
    float& factorOut = Project() && m_t.erectionFactor ? *m_t.erectionFactor : factor;

    // A call consumes its attribute only if that is the current token. With Author placed before
    // Name, the first four calls find nothing, Author is read, and Name is still the current token
    // when the closing brace is expected below.
    p.Name = ReadTextAttribute("Name", m_lex);
    p.Info = ReadTextAttribute("Info", m_lex);
    p.Reference = ReadTextAttribute("Reference", m_lex);
    p.Client = ReadTextAttribute("Client", m_lex);
    p.Author = ReadTextAttribute("Author", m_lex);
    // Unlike the texts above, a missing country line leaves the caller's value as it was; the
    // weeks and the factor behave the same way, while a missing time becomes the current time.
    ReadTextAttributeTo("Project_Country_KZ", countryOut, m_lex);
    // The lookup has to follow the country line, since it compares with the value just read. The
    // first language whose Country matches, upper and lower case being equal, supplies its
    // Currency; otherwise the text stays "?".
    if (Project() && m_t.languageName) {
        *m_t.languageName = "?";
        if (m_t.languages) {
            for (const TLanguage& language : *m_t.languages) {
                if (platform::EqualsNoCase(language.Country, countryOut)) {
                    *m_t.languageName = language.Currency;
                    break;
                }
            }
        }
    }
    ReadIntAttribute("BasicAvailabilityWeeks", weeksOut, m_lex);
    ReadFloatAttribute("Erection_Factor", factorOut, m_lex);
    ReadTimeAttribute(m_lex, p.Created, "Created");
    ReadTimeAttribute(m_lex, p.Modified, "Modified");
    if (IsIdent(m_lex, "ModularFrameOptimization")) {
        m_lex.NextToken();
        if (IsIdent(m_lex, "ON")) {
            m_lex.NextToken();
            // The writer omits this line when the option is off, and a missing line changes
            // nothing here, so the caller's flag has to be false beforehand for the file to decide
            // it.
            if (Project() && m_t.modularFrameOptimization) *m_t.modularFrameOptimization = true;
        }
        m_lex.Expect(c_Token::SY_SEMICOLON);
    }
    m_lex.Expect(c_Token::SY_RBRACE);
    m_lex.Accept(c_Token::SY_SEMICOLON);
}

// The local array takes the sections when they are not wanted, so the block is consumed all the
// same. A file without the block never gets here, and the caller's array then keeps its contents.
void Reader::ReadSectionsBlock(SectionsArray* target, bool erection) {
    m_lex.NextToken();
    SectionsArray own;
    ReadSections(m_lex, Project() && target ? *target : own, erection);
}

void Reader::ReadScaffolding() {
    m_lex.NextToken();
    SkipColumnList(m_lex);
    if (m_lex.ErrorCount() != 0) return;
    // The grid's column header closes one list more than it opens; without
    // taking that ')' the block could never be read back, nor anything
    // after it.
    m_lex.Accept(c_Token::SY_RPAREN);
    if (!m_lex.Expect(c_Token::SY_LBRACE)) return;
    m_lex.ReadBracketCount();
    // The index counts slots, not scaffolds. For {a},,{b} the first pass reads a at 0 and takes
    // its comma, the second finds a bare comma and leaves slot 1 alone, and the third stores b at
    // 2.
    for (int i = 0;; ++i) {
        if (m_lex.Accept(c_Token::SY_LBRACE)) {
            std::unique_ptr<TScaffold> scaffold = ReadScaffold(m_lex);
            m_lex.Expect(c_Token::SY_RBRACE);
            // Parked in the settings of the same number until the stripe
            // exists; a scaffold without settings is dropped.
            TStripeSettings* s =
                Project() && m_t.stripeSettings ? m_t.stripeSettings->GetAt(i) : nullptr;
            if (s) s->ParkedScaffold = std::move(scaffold);
        } else if (m_lex.Token() != c_Token::SY_COMMA) {
            break;
        }
        m_lex.Accept(c_Token::SY_COMMA);
        if (m_lex.ErrorCount() != 0) break;
    }
    m_lex.Expect(c_Token::SY_RBRACE);
}

// There is no mode check here: a supplied list is emptied and refilled in presettings mode too.
void Reader::ReadArticlesBlock() {
    m_lex.NextToken();
    TArticleList own;
    TArticleList& articles = m_t.articles ? *m_t.articles : own;
    articles.RemoveAll();
    SkipColumnList(m_lex);
    if (m_lex.Expect(c_Token::SY_LBRACE)) {
        ReadArticles(m_lex, articles);
        m_lex.Expect(c_Token::SY_RBRACE);
    }
}

// A supplied list is emptied in both modes but filled only in project mode, so a presettings read
// that meets this block leaves it empty.
void Reader::ReadConstructionsBlock() {
    m_lex.NextToken();
    TConstructionList own;
    TConstructionList& list = m_t.constructions ? *m_t.constructions : own;
    list.RemoveAll();
    SkipColumnList(m_lex);
    if (m_lex.ErrorCount() != 0) return;
    if (!m_lex.Expect(c_Token::SY_LBRACE)) return;
    m_lex.ReadBracketCount();
    for (int i = 0;; ++i) {
        if (m_lex.Accept(c_Token::SY_LBRACE)) {
            std::unique_ptr<TConstruction> c = ReadConstruction(m_lex);
            m_lex.Expect(c_Token::SY_RBRACE);
            if (Project()) list.InsertAt(i, std::move(c));
        } else if (m_lex.Token() == c_Token::SY_COMMA) {
            // An empty slot is stored as a null entry so that later constructions keep their
            // index: {a},,{b} gives a, null, b, with b at 2.
            if (Project()) list.InsertAt(i, nullptr);
        } else {
            break;
        }
        m_lex.Accept(c_Token::SY_COMMA);
        if (m_lex.ErrorCount() != 0) break;
    }
    m_lex.Expect(c_Token::SY_RBRACE);
}

// Walls the document cannot hold (a number outside 0..10000, or one used
// twice) are not kept; a save would then write the project without them, so
// the user hears which ones.  The reading goes on: the rest of the file is
// sound.
void Reader::ReportDroppedWalls(const std::vector<int>& numbers) const {
    std::string list;
    for (const int n : numbers) list += (list.empty() ? "" : ", ") + std::to_string(n);
    const std::string path = LexicPath(m_lex);
    LogPrintf("Tekrin File '%s': walls not read (number outside 0 to 10000 or used twice): %s",
              path, list);
    TranslatedMessageBox(NO_TEXT_NUMBER,
                         "Tekrin File '%s':\r\nThe walls numbered %s were not read: a wall "
                         "number must lie between 0 and 10000 and be used once.",
                         path, list);
}

std::unique_ptr<TStripeSettings> Reader::Run() {
    // The walls go before the first token is looked at, so even a file that fails at once leaves
    // the store empty. The other lists are touched only when their block turns up.
    if (Project() && m_t.walls) m_t.walls->Clear();
    m_lex.NextToken();
    if (IsIdent(m_lex, "Version")) ReadVersion();
    if (IsIdent(m_lex, "Project")) ReadProjectBlock();
    // A wall with an error is still kept, but no further wall is read.
    std::vector<int> dropped;
    while (m_lex.ErrorCount() == 0 && IsIdent(m_lex, "wall")) {
        ReadWallBlock(m_lex, m_t.doc, Project() ? m_t.walls : nullptr, m_presettings, &dropped);
    }
    if (!dropped.empty()) ReportDroppedWalls(dropped);

    // The blocks are optional but come in this order only; the first token
    // that names none of the remaining blocks ends the reading.
    enum Block { kStripes, kErections, kDismantlements, kScaffolding, kArticles, kConstructions };
    static const char* const kNames[] = {"Stripes",     "Erections", "Dismantlements",
                                         "Scaffolding", "Articles",  "Constructions"};
    // The index only moves forward, so a name is compared just with blocks not yet passed. After
    // Stripes, Scaffolding skips 1 and 2 and matches at 3; Erections after Dismantlements matches
    // nothing, stays the current token and is reported by the end-of-file check. The names have to
    // stay in the order of the enum.
    for (int b = kStripes; b <= kConstructions; ++b) {
        if (m_lex.ErrorCount() != 0 || m_lex.Token() != c_Token::SY_IDENT) break;
        if (m_lex.TextValue() != kNames[b]) continue;
        switch (b) {
            case kStripes:
                // Returning the settings here skips the later blocks and the end-of-file check, so
                // text behind the stripes is not examined in that case.
                if (auto s = ReadStripes(m_lex, Project() ? m_t.stripeSettings : nullptr,
                                         m_presettings)) {
                    return s;
                }
                break;
            case kErections:
                ReadSectionsBlock(m_t.erections, true);
                break;
            case kDismantlements:
                ReadSectionsBlock(m_t.dismantlements, false);
                break;
            case kScaffolding:
                ReadScaffolding();
                break;
            case kArticles:
                ReadArticlesBlock();
                break;
            default:
                ReadConstructionsBlock();
                break;
        }
    }
    if (m_lex.Token() != c_Token::SY_EOF) m_lex.Error(c_Lexic::ERR_EOF_EXPECTED);
    return nullptr;
}

}  // namespace

std::unique_ptr<TStripeSettings> ReadProjectFile(c_Lexic& lex, ProjectFileTarget& target,
                                                 bool presettings) {
    return Reader(lex, target, presettings).Run();
}

std::unique_ptr<TStripeSettings> ReadProjectText(std::string_view bytes, const std::string& path,
                                                 ProjectFileTarget& target, bool presettings,
                                                 ProjectReadReport* report) {
    std::istringstream in(platform::DecodeText(bytes));
    myLexic lex(in, path);
    // The report is filled however the reading ends (a date out of range
    // throws after errors may have been counted).
    struct Fill {
        const myLexic& lex;
        ProjectReadReport* report;
        // The fill object is declared after the tokenizer and therefore destroyed before it, also
        // while an exception unwinds, so the reference is still valid here. On a normal return the
        // reading has already finished, and the count covers all of it.
        ~Fill() {
            if (!report) return;
            report->errors = lex.ErrorCount();
            report->firstError = lex.FirstError();
        }
    } fill{lex, report};
    return ReadProjectFile(lex, target, presettings);
}
