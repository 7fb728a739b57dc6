/*
 * Writes the "Stripes" block of a project file and reads it back into stripe settings. A stripe is
 * fifteen numbers, an optional group for its two ends, and then the staircases, length kinds, LF
 * kinds and an optional list of optimise articles, always in that order. Reading follows the same
 * sequence, and a stripe that meets a tokenizer error is dropped as a whole. Wrong element counts
 * are milder: the Counted helper shows a message and reading goes on with the elements present.
 * Both directions have a presettings mode that handles a single stripe instead of the whole array.
 */
#include "app/doc/projectfile/stripes_block.h"

#include "app/doc/messages.h"
#include "app/doc/projectfile/project_text.h"
#include "app/doc/projectfile/read_helpers.h"
#include "app/doc/projectfile/record_blocks.h"
#include "platform/base/numbers.h"
#include "platform/ui/message_box.h"

// Holds the block name, the outer parentheses and the opening brace as well, so WriteStripes
// continues directly with the count. The parentheses have to stay balanced, because ReadStripes
// lets SkipColumnList run to the closing one and then expects it. The column names are not
// compared with anything.
const char* const kStripesHeader =
    "Stripes(Stripe_No,Wall_No,Layer_No,Manufact_No,System_No,Wrench_Size,\n"
    "        Y_Abs,Wall_Distance,Circle_Distance,Eaves_Distance,Roof_Distance,"
    "Ladder_Access_Distance,Ladder_Access_Offset,Angle_Mode,Circle_Mode,\n"
    "        (LeftOverstand,RightOverstand,LeftLocked,RightLocked),\n"
    "        Staircases,\n"
    "        LengthKinds(LengthKind,Lengths(Measurement,Anchor_Grid,Priority,Service_No)),\n"
    "        LF_Kinds(Width,Height,LevelKind,FieldKind,W_Kind,H_Kind,"
    "Extensions(Service_No,Ext_Typ,Ext_No,Ext_Kind))) {\n";

namespace {

std::string StripeInt(std::int64_t v) {
    return std::to_string(v);
}

// Kind letters go through QuoteChar: an ordinary letter comes out as the bare
// letter between single quotes, and a quote, backslash, line break or NUL
// can be read back too.
std::string Kind(char c) {
    return QuoteChar(c);
}

// A kind is its letter, then a counted list of lengths. ReadLengthKinds checks both counts against
// the braces it finds, so each "[n]" has to agree with the elements written after it.
void WriteLengthKinds(std::string& out, const LengthKindsArray& kinds) {
    out += "  [" + StripeInt(kinds.GetSize()) + "] // LengthKinds\n  ";
    for (int k = 0; k < kinds.GetSize(); ++k) {
        if (k > 0) out += ",\n  ";
        out += "{\n";
        if (const TLengthKind* kind = kinds.GetAt(k)) {
            out += "   " + Kind(kind->LengthKind) + ";\n";
            out += "   [" + StripeInt(kind->Lengths.GetSize()) + "] // Lengths\n   ";
            for (int j = 0; j < kind->Lengths.GetSize(); ++j) {
                if (j > 0) out += ",\n   ";
                if (const TMeasurement* m = kind->Lengths.GetAt(j)) {
                    // Priority stands before the service number in the file. ReadLengthKinds
                    // depends on this order when it fills the measurement.
                    out += "{" + StripeInt(m->Measurement) + ";" + StripeInt(m->Anchor_Grid) + ";" +
                           StripeInt(m->Priority) + ";" + StripeInt(m->Service_No) + "}";
                }
            }
        }
        out += ";\n  }";
    }
    out += ";\n";
}

void WriteLFKinds(std::string& out, const LFKindsArray& kinds) {
    out += "  [" + StripeInt(kinds.GetSize()) + "] // LF_Kinds\n  ";
    for (int k = 0; k < kinds.GetSize(); ++k) {
        if (k > 0) out += ",\n  ";
        out += "{\n";
        if (const TLF_Kind* kind = kinds.GetAt(k)) {
            // The level, field, W and H letters follow the two sizes in this order, which is also
            // the order in which ReadLFKinds passes them to the TLF_Kind constructor.
            out += "   " + StripeInt(kind->Width) + ";" + StripeInt(kind->Height) + ";" +
                   Kind(kind->LevelKind) + ";" + Kind(kind->FieldKind) + ";" + Kind(kind->W_Kind) +
                   ";" + Kind(kind->H_Kind) + ";";
            out += "\n   [" + StripeInt(kind->Extensions.GetSize()) + "] // Extensions\n   ";
            for (int j = 0; j < kind->Extensions.GetSize(); ++j) {
                if (j > 0) out += ",\n   ";
                if (const TExtension* e = kind->Extensions.GetAt(j)) {
                    out += "{" + StripeInt(e->Service_No) + ";" + StripeInt(e->Ext_Typ) + ";" + StripeInt(e->Ext_No) +
                           ";" + Kind(e->Ext_Kind) + "}";
                }
            }
        }
        out += "\n  }";
    }
    out += ";\n";
}

}  // namespace

void WriteStripeElement(std::string& out, const TStripeSettings& s,
                        const std::optional<StripeEnds>& ends) {
    // The note after "//" runs to the end of the line, so the line feed has to come before the
    // first value.
    out += " { // Stripe (" + StripeInt(s.Stripe_No) + ")\n";
    std::string line = "  ";
    // The fifteen values go out in the order in which ReadStripeElement lists its field pointers.
    // The two lists have to be changed together, since nothing in the file names the values.
    for (const std::int32_t v :
         {s.Stripe_No, s.Wall_No, s.Layer_No, s.Manufact_No, s.System_No, s.Wrench_Size, s.Y_Abs,
          s.Wall_Distance, s.Circle_Distance, s.Eaves_Distance, s.Roof_Distance,
          s.Ladder_Access_Distance, s.Ladder_Access_Offset, s.Angle_Mode, s.Circle_Mode}) {
        line += StripeInt(v) + ";";
    }
    // With ends the line finishes in "{0;0;1;0};" and without them in ";;". ReadStripeElement
    // tells the two apart by the brace, so a missing group stays distinguishable from ends that
    // are all zero.
    if (ends) {
        line += "{" + StripeInt(ends->LeftOverstand) + ";" + StripeInt(ends->RightOverstand) + ";" +
                StripeInt(ends->LeftLocked ? 1 : 0) + ";" + StripeInt(ends->RightLocked ? 1 : 0) + "}";
    }
    out += line + ";\n";

    out += "  [" + StripeInt(s.Staircases.GetSize()) + "]";
    bool first = true;
    for (const auto& st : s.Staircases) {
        if (!first) out += ",";
        first = false;
        if (st) out += StripeInt(st->Wall_Offset);
    }
    out += "; // Staircases\n";

    WriteLengthKinds(out, s.LengthKinds);
    WriteLFKinds(out, s.LF_Kinds);
    // An empty list is left out altogether, name included. The reader finds out by looking for the
    // identifier, so the block needs no marker for "none".
    if (!s.OptimiseArticles.IsEmpty()) WriteOptimiseArticles(out, s.OptimiseArticles);
    out += " }";
}

void WriteStripes(std::string& out, const c_StripeSettingsArray& settings,
                  const StripeEndsLookup& endsOf, bool presettings) {
    // In presettings mode only the first slot is written. The count is reduced before it is
    // printed, so the announced number and the loop agree; an empty array stays at 0.
    int n = settings.GetSize();
    if (presettings && n > 0) n = 1;
    out += kStripesHeader;
    out += " [" + StripeInt(n) + "] // Stripes\n";
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ",\n";
        if (const TStripeSettings* s = settings.GetAt(i)) {
            // The ends are not part of the settings; they are looked up by stripe number, not by
            // array index. Without a lookup function the group is omitted.
            WriteStripeElement(out, *s, endsOf ? endsOf(s->Stripe_No) : std::nullopt);
        }
    }
    out += "\n} // Stripes\n";
}

// ------------------------------------------------------------------ reading

namespace {

// The count messages of the element lists, with the file and the line.
void CountMessage(c_Lexic& lex, int number) {
    const std::string path = LexicPath(lex);
    // This line number is what fills the "(%d)" of the messages; it is not the faulty count.
    const int line = lex.LineCount() + 1;
    switch (number) {
        case 228:
            TranslatedMessageBox(
                228, "Tekrin File '%s':\r\n\nInvalid number of LengthKinds elements (%d)", path,
                line);
            break;
        case 229:
            TranslatedMessageBox(
                229, "Tekrin File '%s':\r\nInvalid number of Lengths elements (%d)", path, line);
            break;
        case 230:
            TranslatedMessageBox(230,
                                 "Tekrin File '%s':\r\nInvalid number of LengthKinds elements (%d)",
                                 path, line);
            break;
        case 231:
            TranslatedMessageBox(
                231, "Tekrin File '%s':\r\nInvalid number of LF_Kinds elements (%d)", path, line);
            break;
        case 232:
            TranslatedMessageBox(
                232, "Tekrin File '%s':\r\nInvalid number of Extensions elements (%d)", path, line);
            break;
        // Among the numbers the readers in this file pass, only 234 gets here: too few LF kinds.
        default:
            TranslatedMessageBox(
                234, "Tekrin File '%s':\r\nInvalid number of LF_Kinds elements (%d)", path, line);
            break;
    }
}

// The counting pattern: "[n]" announces the elements that follow in braces.
// An element beyond the count shows the "more" message once; fewer elements
// than counted show the "fewer" message at the end.  Every element is kept.
class Counted {
public:
    // The constructor itself consumes the "[n]", so a Counted has to be created exactly when the
    // tokenizer stands on the bracket. Without a bracket the count stays 0, and a first element
    // then counts as one too many.
    Counted(c_Lexic& lex, int more, int fewer) : m_lex(lex), m_more(more), m_fewer(fewer) {
        if (lex.Accept(c_Token::SY_LBRACKET)) {
            m_remaining = lex.ReadInteger();
            lex.Expect(c_Token::SY_RBRACKET);
        }
    }
    // True only when nothing was announced and nothing follows. "[0] {" is not empty in this
    // sense, so the loop runs and reports the surplus element; "[2]" without a brace is not
    // either, so End can report the missing ones.
    bool None() const { return m_remaining == 0 && m_lex.Token() != c_Token::SY_LBRACE; }
    // Advances past the next '{'; false at the end of the elements.
    bool Next() {
        if (m_lex.ErrorCount() != 0 || !m_lex.Accept(c_Token::SY_LBRACE)) return false;
        // The message comes once because the count passes 0 only once. For "[1] {a},{b}" it is 1
        // before a and 0 before b, where the message appears, and then -1.
        if (m_remaining == 0) CountMessage(m_lex, m_more);
        // Counts far below zero cannot wrap: the list ends long before.
        if (m_remaining > -1000000000) --m_remaining;
        return true;
    }
    void End() {
        // After "[3] {a},{b}" one element is still outstanding and the message is shown. A
        // tokenizer error suppresses it, because the list then broke off for another reason.
        if (m_lex.ErrorCount() == 0 && m_remaining > 0) CountMessage(m_lex, m_fewer);
    }

private:
    // A reference, not a copy: nested Counted objects advance the same tokenizer, each with its
    // own remaining count. The tokenizer has to outlive them.
    c_Lexic& m_lex;
    int m_more;
    int m_fewer;
    std::int32_t m_remaining = 0;
};

void ReadStaircases(c_Lexic& lex, TStripeSettings& s) {
    std::int32_t declared = 0;
    if (lex.Accept(c_Token::SY_LBRACKET)) {
        declared = lex.ReadInteger();
        lex.Expect(c_Token::SY_RBRACKET);
    }
    // A value may begin with a sign, and signs are tokens of their own, so testing for an integer
    // alone would end the list before "-50".
    auto atValue = [&lex] {
        const int t = lex.Token();
        return t == c_Token::SY_INTEGER || t == c_Token::SY_PLUS || t == c_Token::SY_MINUS;
    };
    if (atValue()) {
        // Only the values present are stored: the declared count comes from
        // the file and sizes nothing.
        std::int64_t supplied = 0;
        while (lex.ErrorCount() == 0 && atValue()) {
            // Only the plus is removed here. The minus has to stay for ReadInteger, which turns it
            // into the sign of the value.
            lex.Accept(c_Token::SY_PLUS);
            auto staircase = std::make_unique<TStaircase>();
            staircase->Wall_Offset = lex.ReadInteger();  // takes a '-' itself
            // The test comes before Add, so a value that could not be read does not become a
            // staircase.
            if (lex.ErrorCount() != 0) break;
            s.Staircases.Add(std::move(staircase));
            ++supplied;
            lex.Accept(c_Token::SY_COMMA);
        }
        // For "[3]10,20;" the user is told about 3 declared and 2 supplied staircases. The stripe
        // keeps the two, and no tokenizer error is raised for it.
        if (supplied != declared) {
            platform::MessageBoxService::Show(
                platform::CFormat(
                    "Number of declared (%d) and actualy supplied (%lld) staircases are different!",
                    declared, static_cast<long long>(supplied)),
                "Tekrin");
        }
    }
    lex.Accept(c_Token::SY_SEMICOLON);
}

void ReadLengthKinds(c_Lexic& lex, TStripeSettings& s) {
    // Too many and too few kinds have separate messages, 228 and 230. The lengths inside use 229
    // for both cases.
    Counted kinds(lex, 228, 230);
    if (!kinds.None()) {
        while (kinds.Next()) {
            auto kind = std::make_unique<TLengthKind>(ReadKindCharacter(lex));
            lex.Accept(c_Token::SY_SEMICOLON);
            // Created only after the letter and its semicolon are consumed, since the constructor
            // looks for the bracket at once.
            Counted lengths(lex, 229, 229);
            if (!lengths.None()) {
                while (lengths.Next()) {
                    // Collects the numbers in file order before the measurement is built, because
                    // its constructor takes the service number before the priority. "{250;1;2;7}"
                    // is read as 250, 1, 2, 7 and passed as 250, 1, 7, 2.
                    std::int32_t v[4];
                    for (std::int32_t& x : v) {
                        x = lex.ReadInteger();
                        lex.Accept(c_Token::SY_SEMICOLON);
                    }
                    lex.Expect(c_Token::SY_RBRACE);
                    lex.Accept(c_Token::SY_COMMA);
                    // Measurement, anchor grid, priority, service number.
                    kind->Lengths.Add(std::make_unique<TMeasurement>(v[0], v[1], v[3], v[2]));
                }
                lengths.End();
            }
            // A kind whose lengths broke off is discarded here. The return also skips End and the
            // closing tokens, and ReadStripeElement then sees the error and gives up the stripe.
            if (lex.ErrorCount() != 0) return;
            s.LengthKinds.Add(std::move(kind));
            // WriteLengthKinds puts a semicolon after the lengths, in front of the brace. It is
            // optional when reading.
            lex.Accept(c_Token::SY_SEMICOLON);
            lex.Expect(c_Token::SY_RBRACE);
            lex.Accept(c_Token::SY_COMMA);
        }
        kinds.End();
    }
    lex.Accept(c_Token::SY_SEMICOLON);
}

void ReadLFKinds(c_Lexic& lex, TStripeSettings& s) {
    Counted kinds(lex, 231, 234);
    if (!kinds.None()) {
        while (kinds.Next()) {
            const std::int32_t width = lex.ReadInteger();
            lex.Accept(c_Token::SY_SEMICOLON);
            const std::int32_t height = lex.ReadInteger();
            lex.Accept(c_Token::SY_SEMICOLON);
            // The letters are collected first because the TLF_Kind constructor takes them ahead of
            // the width and height, while the file has the sizes first.
            char letters[4];
            for (char& c : letters) {
                c = ReadKindCharacter(lex);
                lex.Accept(c_Token::SY_SEMICOLON);
            }
            auto kind = std::make_unique<TLF_Kind>(letters[0], letters[1], letters[2], letters[3],
                                                   width, height);
            Counted extensions(lex, 232, 232);
            if (!extensions.None()) {
                while (extensions.Next()) {
                    // The three numbers come before the kind letter in the file, whereas the
                    // constructor wants the letter first and the service number last.
                    // "{7;1;2;'A'}" therefore becomes the arguments 'A', 1, 2, 7.
                    std::int32_t v[3];
                    for (std::int32_t& x : v) {
                        x = lex.ReadInteger();
                        lex.Accept(c_Token::SY_SEMICOLON);
                    }
                    const char extKind = ReadKindCharacter(lex);
                    lex.Accept(c_Token::SY_SEMICOLON);
                    lex.Expect(c_Token::SY_RBRACE);
                    lex.Accept(c_Token::SY_COMMA);
                    // Service number, type, number, kind.
                    kind->Extensions.Add(std::make_unique<TExtension>(extKind, v[1], v[2], v[0]));
                }
                extensions.End();
            }
            // As with the length kinds, a damaged element is dropped instead of being added half
            // filled.
            if (lex.ErrorCount() != 0) return;
            s.LF_Kinds.Add(std::move(kind));
            lex.Accept(c_Token::SY_SEMICOLON);
            lex.Expect(c_Token::SY_RBRACE);
            lex.Accept(c_Token::SY_COMMA);
        }
        kinds.End();
    }
    lex.Accept(c_Token::SY_SEMICOLON);
}

// Called with the '{' already consumed, and takes the closing '}' itself. Setting OverstandsRead
// tells users of the settings that the four values come from the file and are not defaults.
void ReadOverstands(c_Lexic& lex, TStripeSettings& s) {
    s.OverstandsRead = true;
    s.LeftOverstand = lex.ReadInteger();
    lex.Expect(c_Token::SY_SEMICOLON);
    s.RightOverstand = lex.ReadInteger();
    lex.Expect(c_Token::SY_SEMICOLON);
    s.LeftLocked = lex.ReadInteger() != 0;
    lex.Expect(c_Token::SY_SEMICOLON);
    s.RightLocked = lex.ReadInteger() != 0;
    lex.Accept(c_Token::SY_SEMICOLON);
    lex.Expect(c_Token::SY_RBRACE);
}

}  // namespace

// Starts after the stripe's '{' and leaves its '}' to the caller. Null means that an error was
// counted; the unique_ptr then frees whatever had been read.
std::unique_ptr<TStripeSettings> ReadStripeElement(c_Lexic& lex) {
    auto s = std::make_unique<TStripeSettings>(0, 0);
    auto failed = [&lex] { return lex.ErrorCount() != 0; };
    // The pointers are in file order and match the list in WriteStripeElement. Errors are tested
    // only once after the loop, so a bad number is followed by further attempts, but the stripe is
    // not returned.
    for (std::int32_t* field :
         {&s->Stripe_No, &s->Wall_No, &s->Layer_No, &s->Manufact_No, &s->System_No, &s->Wrench_Size,
          &s->Y_Abs, &s->Wall_Distance, &s->Circle_Distance, &s->Eaves_Distance, &s->Roof_Distance,
          &s->Ladder_Access_Distance, &s->Ladder_Access_Offset, &s->Angle_Mode, &s->Circle_Mode}) {
        *field = lex.ReadInteger();
        lex.Accept(c_Token::SY_SEMICOLON);
    }
    // Set explicitly before the group is looked for, so the flag stays false for a stripe written
    // without its ends.
    s->OverstandsRead = false;
    if (failed()) return nullptr;
    if (lex.Accept(c_Token::SY_LBRACE)) ReadOverstands(lex, *s);
    // Written without the group the values line ends in ";;".
    lex.Accept(c_Token::SY_SEMICOLON);
    if (failed()) return nullptr;
    ReadStaircases(lex, *s);
    if (failed()) return nullptr;
    ReadLengthKinds(lex, *s);
    if (failed()) return nullptr;
    ReadLFKinds(lex, *s);
    if (failed()) return nullptr;
    if (IsIdent(lex, "OptimiseArticles")) {
        lex.NextToken();
        s->OptimiseArticles.Clear();
        // The tokenizer stands on the '(' here, so SkipColumnList takes the whole header including
        // the ')'. In ReadStripes the '(' is consumed first and the ')' has to be expected
        // separately.
        SkipColumnList(lex);
        if (lex.Expect(c_Token::SY_LBRACE)) {
            s->OptimiseArticles.Read(lex);
            lex.Expect(c_Token::SY_RBRACE);
        }
        if (failed()) return nullptr;
    }
    return s;
}

// Returns a stripe only in presettings mode. In normal mode the stripes go into `target` and the
// result is null even on success, so the caller has to judge by the tokenizer's error count.
std::unique_ptr<TStripeSettings> ReadStripes(c_Lexic& lex, c_StripeSettingsArray* target,
                                             bool presettings) {
    // The array is emptied before anything is parsed, so a block that fails later leaves it with
    // only the stripes read up to then. Presettings mode does not touch it.
    if (!presettings && target) target->DeleteAll();
    lex.NextToken();  // past "Stripes"
    if (lex.Expect(c_Token::SY_LPAREN)) {
        SkipColumnList(lex);
        lex.Expect(c_Token::SY_RPAREN);
    }
    if (!lex.Expect(c_Token::SY_LBRACE)) return nullptr;
    if (lex.Accept(c_Token::SY_LBRACKET)) {
        // The count is skipped without comparison; unlike the inner lists, the stripes themselves
        // cause no count message.
        lex.ReadInteger();
        lex.Expect(c_Token::SY_RBRACKET);
    }
    while (lex.ErrorCount() == 0) {
        if (lex.Accept(c_Token::SY_LBRACE)) {
            auto settings = ReadStripeElement(lex);
            if (settings) {
                // Returns at the first good stripe, with its '}' and the rest of the block still
                // unread. A caller that wants to go on with the same tokenizer has to allow for
                // that.
                if (presettings) return settings;
                // Refused (number outside 0..10000 or slot taken): dropped.
                if (target) target->Add(settings);
            }
            lex.Expect(c_Token::SY_RBRACE);
        } else {
            // Commas between elements are optional and empty entries skipped.
            lex.Accept(c_Token::SY_COMMA);
            if (lex.Token() != c_Token::SY_LBRACE && lex.Token() != c_Token::SY_COMMA) break;
        }
    }
    lex.Expect(c_Token::SY_RBRACE);
    return nullptr;
}
