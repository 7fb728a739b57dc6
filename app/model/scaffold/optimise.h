#pragma once

// Articles of the modular post optimisation and the working record that
// splits a height into whole numbers of post pieces.

#include <cstdint>
#include <memory>
#include <string>

#include "app/model/scaffold/owning_array.h"

struct TOptimiseArticle {
    TOptimiseArticle(int32_t manufactNo, std::string articleId)
        : Manufact_No(manufactNo), Article_ID(std::move(articleId)) {}

    // A copy of the catalogue part (numbers, kind, height) with both counts at 0.
    std::unique_ptr<TOptimiseArticle> CopyDefinition() const;

    int32_t Manufact_No;
    std::string Article_ID;
    // '+', '*' and 'A' take part in the height split; '-' is only replaced.
    char Optimization_Kind = ' ';
    float Height = 0.0f;  // metres
    int32_t count = 0;    // pieces in the current split
    int32_t used = 0;     // pieces already taken; available while count > used
};

class OptArticlesArray : public OwningArray<TOptimiseArticle> {
public:
    // Empties the target and appends copies of these articles' definitions.
    void CopyTo(OptArticlesArray& target) const;

    // Reads the items of an "OptimiseArticles" block of the project file,
    // appending them, from the bracket count after the block's '{' up to the
    // token that ends the list.  Returns false at the normal end of the list
    // (a token that is neither '{' nor ','), or after a reported error the
    // result of accepting the ',' that followed the last item.  An empty
    // entry (two commas in a row) adds nothing.  `Lexic` is the project-file
    // tokenizer (its token codes and Accept, Expect, ReadInteger,
    // ReadCharacter, ReadReal, ReadBracketCount, Token, TextValue,
    // ErrorCount); it is a template parameter so that the model does not
    // depend on the document layer that owns the tokenizer.
    template <class Lexic>
    bool Read(Lexic& lex);

private:
    template <class Lexic>
    static std::unique_ptr<TOptimiseArticle> ReadItem(Lexic& lex);
};

template <class Lexic>
bool OptArticlesArray::Read(Lexic& lex) {
    lex.ReadBracketCount();  // the count is not needed: the items end the list
    if (lex.ErrorCount() > 0) return false;
    for (;;) {
        std::unique_ptr<TOptimiseArticle> item;
        if (lex.Accept(Lexic::SY_LBRACE)) {
            item = ReadItem(lex);
            lex.Expect(Lexic::SY_RBRACE);
        } else if (lex.Token() != Lexic::SY_COMMA) {
            return false;
        }
        if (item) Add(std::move(item));
        const bool comma = lex.Accept(Lexic::SY_COMMA);
        if (lex.ErrorCount() > 0) return comma;
    }
}

// Manufact_No; Article_ID; Optimization_Kind; Height -- the semicolons may be
// missing.  After an error the item keeps what was read so far.
template <class Lexic>
std::unique_ptr<TOptimiseArticle> OptArticlesArray::ReadItem(Lexic& lex) {
    const int32_t manufactNo = lex.ReadInteger();
    lex.Accept(Lexic::SY_SEMICOLON);
    std::string articleId;
    if (lex.Token() == Lexic::SY_STRING) articleId = lex.TextValue();
    lex.Expect(Lexic::SY_STRING);
    lex.Accept(Lexic::SY_SEMICOLON);
    auto item = std::make_unique<TOptimiseArticle>(manufactNo, std::move(articleId));
    if (lex.ErrorCount() == 0) {
        item->Optimization_Kind = lex.ReadCharacter();
        lex.Accept(Lexic::SY_SEMICOLON);
        if (lex.ErrorCount() == 0) {
            item->Height = static_cast<float>(lex.ReadReal());
            lex.Accept(Lexic::SY_SEMICOLON);
        }
    }
    return item;
}

class TOptimiseHeight {
public:
    static constexpr double kTolerance = 0.1;

    TOptimiseHeight() = default;
    explicit TOptimiseHeight(std::string label) : Label(std::move(label)) {}
    TOptimiseHeight(const TOptimiseHeight&) = delete;
    TOptimiseHeight& operator=(const TOptimiseHeight&) = delete;
    virtual ~TOptimiseHeight() = default;

    // Takes over copies of the '+', '*' and 'A' articles higher than 0.1 m.
    void SetArticles(const OptArticlesArray& source);
    // Clears the counts and the result.
    void Reset();
    // Splits `height` into whole numbers of article heights (up to four kinds).
    void Calculate(float height);
    // The last article with pieces left whose height is `height` (any height for 0).
    TOptimiseArticle* FindAvailable(float height) const;

    OptArticlesArray Articles;
    float Height = 0.0f;     // the height to split
    float Rest = 0.0f;       // what the split leaves uncovered
    int32_t KindsUsed = -1;  // number of articles used; -1 when no split was found
    bool Found = false;
    std::string Label;  // the side this optimiser works for
};
