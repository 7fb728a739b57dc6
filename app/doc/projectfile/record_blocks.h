// The record blocks of the project text file: erection and dismantlement
// sections, the optimise articles of a stripe, the rigged scaffold grid of
// every stripe, the articles and the constructions with their article
// positions.  Every block has one shape: a name, a column header in
// parentheses (for the human reader; never checked), '{', a count in
// brackets (read, never trusted), records in braces separated by commas,
// '}'.  Lengths of the grid, constructions and positions are whole
// thousandths of the metres (degrees) held in the model.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/doc/tokenizer.h"
#include "app/model/scaffold/section.h"

class OptArticlesArray;
class TArticleList;
class TConstruction;
class TConstructionList;
class TScaffold;

extern const char* const kSectionHeader;
extern const char* const kOptimiseArticleHeader;
extern const char* const kScaffoldHeader;
extern const char* const kArticleHeader;
extern const char* const kConstructionHeader;

// ------------------------------------------------------------------ writers

// One section record (number, name, dates, status and the costing values).
std::string SectionRecordText(const TSection& section);
// "(header) {\n [n] // n Sections\n" and the records, then "\n}".
void WriteSections(std::string& out, const SectionsArray& sections);
// The "  OptimiseArticles(...) {" list of a stripe element.
void WriteOptimiseArticles(std::string& out, const OptArticlesArray& articles);
// A scaffold record with its nested depths, columns, levels and components;
// `indent` is a line feed and blanks, lengthened per nesting level.
void WriteScaffold(std::string& out, const TScaffold& scaffold, std::string& indent);
// The "Scaffolding" block over `slots` stripe slots; `scaffoldAt(i)` is the
// scaffold of stripe i or null.
void WriteScaffolding(std::string& out, int slots,
                      const std::function<const TScaffold*(int)>& scaffoldAt);
void WriteArticles(std::string& out, const TArticleList& articles);
void WriteConstructions(std::string& out, const TConstructionList& constructions);

// ------------------------------------------------------------------ readers

// Replaces the sections with those of the list that follows (the tokenizer
// stands after the block name); `erection` gives every section its kind.
// Empty entries become empty slots.
void ReadSections(c_Lexic& lex, SectionsArray& sections, bool erection);
std::unique_ptr<TSection> ReadSection(c_Lexic& lex, bool erection);
// A scaffold record and its grid; the tokenizer stands after its '{'.
std::unique_ptr<TScaffold> ReadScaffold(c_Lexic& lex);
// Appends the articles of a list (from its bracket count on); empty entries
// are skipped.
void ReadArticles(c_Lexic& lex, TArticleList& articles);
// A construction record and its positions; the tokenizer stands after its '{'.
std::unique_ptr<TConstruction> ReadConstruction(c_Lexic& lex);
