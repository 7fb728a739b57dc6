// The project text file as a whole: the writer of its three variants
// (project file, presettings file, viewer export) and the reader of all
// three, over the parts of a project they carry.  The document fills a
// ProjectFileSource from its members to write and a ProjectFileTarget to
// read (document_io.h does that for CVELMDoc).
//
// Round trip: for every text T that WriteProjectFile produced, reading T and
// writing the result again gives T byte for byte.  Undo states rely on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/doc/document_lists.h"
#include "app/doc/lifts_ini.h"
#include "app/doc/projectfile/stripes_block.h"
#include "app/doc/projectfile/wall_block.h"
#include "app/doc/tokenizer.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/construction.h"
#include "app/model/scaffold/section.h"

class CVELMDoc;
class TScaffold;

// What the writer reads.  Null pointers stand for empty lists.
struct ProjectFileSource {
    const TProject* project = nullptr;
    std::string countryCode;  // Project_Country_KZ
    std::int32_t basicAvailabilityWeeks = 0;
    float erectionFactor = 0.0f;
    bool modularFrameOptimization = false;
    std::vector<const c_Wall*> walls;  // in ascending number order
    const c_StripeSettingsArray* stripeSettings = nullptr;
    int stripeSlots = 0;                                  // slots of the stripe array
    StripeEndsLookup stripeEnds;                          // ends of stripe n, if it exists
    std::function<const TScaffold*(int)> stripeScaffold;  // scaffold of stripe n, or null
    const SectionsArray* erections = nullptr;
    const SectionsArray* dismantlements = nullptr;
    bool scaffoldKept = false;
    const TArticleList* articles = nullptr;
    const TConstructionList* constructions = nullptr;
};

// The three variants of the file.
enum class ProjectFileKind { Project, Presettings, Viewer };

// Appends the file's text to `out`.
void WriteProjectFile(std::string& out, const ProjectFileSource& source, ProjectFileKind kind);

// What the reader fills.  In presettings mode nothing but the articles and
// the constructions can change (and only when the file has such a block);
// null pointers are read into throw-away lists.
struct ProjectFileTarget {
    CVELMDoc* doc = nullptr;  // handed to the walls read
    TProject* project = nullptr;
    std::string* countryCode = nullptr;
    std::string* languageName = nullptr;  // currency text of the country
    std::int32_t* basicAvailabilityWeeks = nullptr;
    float* erectionFactor = nullptr;
    bool* modularFrameOptimization = nullptr;
    const TLanguageArray* languages = nullptr;
    WallStore* walls = nullptr;
    c_StripeSettingsArray* stripeSettings = nullptr;
    SectionsArray* erections = nullptr;
    SectionsArray* dismantlements = nullptr;
    TArticleList* articles = nullptr;
    TConstructionList* constructions = nullptr;
};

// Reads a file of any variant.  Project mode (presettings false) replaces
// what the file carries and returns null; errors are reported through the
// tokenizer (the first two in boxes for a file) and end the reading, keeping
// everything read before.  Presettings mode changes nothing of the project
// and returns the first complete stripe settings of the file, or null.
// Throws ProjectFileError for a date or time out of range, after keeping
// what was read before it.
std::unique_ptr<TStripeSettings> ReadProjectFile(c_Lexic& lex, ProjectFileTarget& target,
                                                 bool presettings);

// What reading a file reported: the number of errors counted and the first
// one as "Error <number> on line <line>: <text>".
struct ProjectReadReport {
    int errors = 0;
    std::string firstError;
};

// The reader over a file's bytes: UTF-8 when they are valid UTF-8, else
// Windows-1252 turned into UTF-8.  Errors are shown with the path; `report`,
// when given, receives them, so that a caller can refuse a partly read file.
std::unique_ptr<TStripeSettings> ReadProjectText(std::string_view bytes, const std::string& path,
                                                 ProjectFileTarget& target, bool presettings,
                                                 ProjectReadReport* report = nullptr);
