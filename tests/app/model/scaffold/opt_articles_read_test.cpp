/*
 * Feeds short texts to OptArticlesArray::Read through an in-memory lexer and compares the stored
 * articles, the return value and whether the lexer counted errors. The text starts behind the
 * block's opening brace, and one NextToken call has to load the first token before Read takes
 * over. Each article is flattened to a string, so a case compares its whole list in one step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/doc/tokenizer.h"
#include "app/model/scaffold/optimise.h"

namespace {

struct ReadCase {
    const char* name;
    const char* text;  // what follows the block's '{'
    bool result;
    bool errors;
    std::vector<std::string> items;  // "manufacturer|id|kind|height" per article
};

// std::to_string prints a float with six decimals, so a height of 0.5 appears as "0.500000" in the
// expected strings.
std::string Describe(const TOptimiseArticle& a) {
    return std::to_string(a.Manufact_No) + "|" + a.Article_ID + "|" + a.Optimization_Kind + "|" +
           std::to_string(a.Height);
}

TEST(OptArticlesRead, ReadsTheItemsOfTheBlock) {
    const ReadCase cases[] = {
        {"two items",
         " [2] \n  {1;\"2603.400\";'+';4}\n ,{1;\"2603.050\";'-';0.5}\n  } // OptimiseArticles",
         false,
         false,
         {"1|2603.400|+|4.000000", "1|2603.050|-|0.500000"}},
        {"empty entry adds nothing",
         "[3] {1;\"a\";'+';1.5},,{2;\"b\";'*';2} }",
         false,
         false,
         {"1|a|+|1.500000", "2|b|*|2.000000"}},
        {"no count, no semicolons", "{7 \"x\" 'A' 2.5}}", false, false, {"7|x|A|2.500000"}},
        {"empty list", "[0] }", false, false, {}},
        {"error in an item keeps what was read",
         "[1] {3;\"c\";'+';high} }",
         false,
         true,
         {"3|c|+|0.000000"}},
        // A missing '}' is reported; the ',' after it is still accepted and
        // that acceptance is the result.
        {"error then comma",
         "[2] {3;\"c\";'+';1}, {4;\"d\";'+';2 , }",
         true,
         true,
         {"3|c|+|1.000000", "4|d|+|2.000000"}},
        {"missing id", "[1] {4;5} }", false, true, {"4|| |0.000000"}},
        {"bad count reads no items", "[x] {1;\"a\";'+';1} }", false, true, {}},
    };
    for (const ReadCase& c : cases) {
        c_MemoryLexic lex(c.text);
        lex.NextToken();
        OptArticlesArray articles;
        EXPECT_EQ(articles.Read(lex), c.result) << c.name;
        // Errors and result are independent: a broken item counts an error while Read still
        // returns false.
        EXPECT_EQ(lex.ErrorCount() > 0, c.errors) << c.name;
        std::vector<std::string> items;
        for (const auto& a : articles) {
            // Describe dereferences the pointer, so an empty slot has to end the test here.
            ASSERT_NE(a, nullptr) << c.name;
            items.push_back(Describe(*a));
        }
        EXPECT_EQ(items, c.items) << c.name;
    }
}

// The first '}' closes the item and the second the block. Read must stop on the second without
// consuming it, leaving "Next" unread for the caller.
TEST(OptArticlesRead, EndsOnTheBlocksClosingBrace) {
    c_MemoryLexic lex("[1] {1;\"2603.200\";'*';2} } Next");
    lex.NextToken();
    OptArticlesArray articles;
    EXPECT_FALSE(articles.Read(lex));
    EXPECT_EQ(lex.Token(), c_Token::SY_RBRACE);
    EXPECT_EQ(articles.GetSize(), 1);
}

}  // namespace
