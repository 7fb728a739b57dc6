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
};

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
    float Height = 0.0f;   // the height to split
    float Rest = 0.0f;     // what the split leaves uncovered
    int32_t KindsUsed = -1;  // number of articles used; -1 when no split was found
    bool Found = false;
    std::string Label;  // the side this optimiser works for
};
