/*
 * Fills the document's constructions and articles in three stages that build on each other.
 * CollectConstructions enters the keys of the placed components, LoadConstructions follows each
 * key through its Construc records to the related articles, and LoadArticles reads the values of
 * the articles entered that way. The table reads work like a cursor: a first read with a search
 * mode, then a FindNext call and a read in CAT_MODE_CURRENT for each further record.
 */
#include "app/costing/catalogue_loading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/costing/catalogue_access.h"
#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "platform/catalogue/catalogue.h"

namespace costing_catalogue {

// Millimetres of a size in metres as the catalogue keys them.
int32_t KeyMillimetres(float metres) {
    // The half added before truncating absorbs float error: 2.57f times 1000 is about 2569.99993
    // and still becomes 2570. Plain truncation would give 2569 and miss the catalogue key.
    const double mm = std::trunc(static_cast<double>(metres) * 1000.0 + 0.5);
    // NaN fails the comparison too and becomes INT32_MIN.
    if (!(mm > -2147483648.0)) return INT32_MIN;
    if (mm >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(mm);
}

// Whether a catalogue record marked `record` belongs to a construction
// whose neighbour kind is `own`: 'N' and 'P' records only to constructions
// of that very kind, 'b', 'n' and 'p' records to all but the constructions
// of their upper-case kind, all other records to every construction.
bool NeighbourApplies(char own, char record) {
    if (own == ' ') return record != 'N' && record != 'P';
    if (record == 'N' || record == 'P') return own == record;
    // A record 'n' is turned into 'N' for the comparison, so a construction of kind 'N' refuses it
    // and one of kind 'P' takes it.
    if (record == 'b' || record == 'n' || record == 'p')
        return own != static_cast<char>(record - 'a' + 'A');
    return true;
}

// The search values of one construction, with sizes as whole millimetres so that they compare
// exactly. The table lookup and the key text both use it.
struct ConstructionKey {
    int32_t manufactNo;
    int32_t systemNo;
    char extKind;
    int32_t extTyp;
    char lKind;
    char wKind;
    char hKind;
    int32_t length;
    int32_t width;
    int32_t height;
};

// A construction of Ext_Kind 'E' is looked up with 'E' as its length kind, whatever L_Kind it
// holds itself.
ConstructionKey KeyOf(const TConstruction& c) {
    return ConstructionKey{c.Manufact_No,
                           c.System_No,
                           c.Ext_Kind,
                           c.Ext_Typ,
                           c.Ext_Kind == 'E' ? 'E' : c.L_Kind,
                           c.W_Kind,
                           c.H_Kind,
                           KeyMillimetres(c.Length),
                           KeyMillimetres(c.Width),
                           KeyMillimetres(c.Height)};
}

// The catalogue key text of one position, blanks removed; sizes of 0 leave
// their place empty.
std::string KeyText(const ConstructionKey& k, int32_t artManufactNo, const char* articleId,
                    int32_t recNo) {
    const auto size = [](int32_t mm) { return mm == 0 ? std::string() : std::to_string(mm); };
    const auto letter = [](char c) { return c == 0 ? std::string() : std::string(1, c); };
    // The separators stay even around empty parts, so each part keeps its place. Numbers 1 and 2,
    // kinds S, 0, F, W and H, sizes 2570, 0 and 2000, then article 1, "12 34" and record 7 give
    // "1_2_S_0_F_W_H_2570__2000_1_1234_7".
    std::string text = std::to_string(k.manufactNo) + '_' + std::to_string(k.systemNo) + '_' +
                       letter(k.extKind) + '_' + std::to_string(k.extTyp) + '_' + letter(k.lKind) +
                       '_' + letter(k.wKind) + '_' + letter(k.hKind) + '_' + size(k.length) + '_' +
                       size(k.width) + '_' + size(k.height) + '_' + std::to_string(artManufactNo) +
                       '_' + articleId + '_' + std::to_string(recNo);
    std::erase(text, ' ');
    return text;
}

// Receives one Construc record. ReadConstruction uses the same object for every read, so its
// contents last only until the next one.
struct ConstrucRecord {
    int32_t artManufactNo = 0;
    char articleId[CAT_TEXT_SIZE] = {};
    int32_t recNo = 0;
    float x = 0, y = 0, z = 0, xTurn = 0, yTurn = 0, zTurn = 0;
    char neighbour = ' ';
};

int32_t ReadConstruc(int32_t mode, const ConstructionKey& k, ConstrucRecord& r) {
    return DBConstruc_GetRec(mode, &k.manufactNo, &k.systemNo, &k.extKind, &k.extTyp, &k.lKind,
                             &k.wKind, &k.hKind, &k.length, &k.width, &k.height, &r.artManufactNo,
                             r.articleId, &r.recNo, &r.x, &r.y, &r.z, &r.xTurn, &r.yTurn, &r.zTurn,
                             &r.neighbour);
}

// The articles a Construc record stands for, entered into the article list;
// positions for them are appended to `construction` when `addPositions`.
void ReadRelations(CVELMDoc& doc, TConstruction& construction, const ConstrucRecord& record,
                   const std::string& keyText, std::optional<int32_t> wrenchSize,
                   bool addPositions) {
    int32_t manufactNo = record.artManufactNo;
    char relKind = 0;
    int32_t relValue = 0;
    int32_t relManufactNo = 0;
    char relId[CAT_TEXT_SIZE] = {};
    int32_t rc = DBArt_Rel_GetRec(CAT_MODE_RELATIONS, &manufactNo, record.articleId,
                                  &construction.Ext_No, &relKind, &relValue, &construction.Ext_Kind,
                                  &construction.Ext_Typ, &relManufactNo, relId);
    while (rc == CAT_OK) {
        // A wrench-size relation applies only to the wrench of the stripes;
        // without stripe settings there is none, and it never applies.
        const bool applies = relKind != 'W' || (wrenchSize && relValue == *wrenchSize);
        if (applies) {
            const std::string key = TArticle::MakeKey(relManufactNo, relId);
            // Several constructions can lead to the same article, so it is entered only when the
            // key is new.
            if (doc.m_Articles.Lookup(key) == nullptr) {
                auto article = std::make_unique<TArticle>(relManufactNo, relId);
                // A relation without an article id borrows the id of the Construc record as a
                // name, which LoadArticles replaces if it finds the article.
                if (relId[0] == '\0') article->Article_Name = record.articleId;
                doc.m_Articles.Add(std::move(article));
            }
            // The article above is entered in either case, so a construction that came with its
            // positions still gets its articles into the list.
            if (addPositions) {
                TArticlePosition position;
                position.Name = key;
                position.X_Rel = record.x;
                position.Y_Rel = record.y;
                position.Z_Rel = record.z;
                position.X_Turn_Rel = record.xTurn;
                position.Y_Turn_Rel = record.yTurn;
                position.Z_Turn_Rel = record.zTurn;
                position.KeyText = keyText;
                construction.ArticlePosition.Add(position);
            }
        }
        // FindNext only moves on; the fields are filled by the read that follows. Any result other
        // than CAT_OK ends the loop, whether it is the end of the records or an error.
        if (DBArt_Rel_FindNext() != CAT_OK) break;
        rc = DBArt_Rel_GetRec(CAT_MODE_CURRENT, &manufactNo, record.articleId, &construction.Ext_No,
                              &relKind, &relValue, &construction.Ext_Kind, &construction.Ext_Typ,
                              &relManufactNo, relId);
    }
}

void ReadConstruction(CVELMDoc& doc, TConstruction& construction, std::optional<int32_t> wrenchSize,
                      bool keyTexts) {
    // Taken once before the loop, because ReadRelations appends positions. Asked anew for each
    // record, it would turn false after the first positions and the later records would add none.
    const bool empty = construction.ArticlePosition.IsEmpty();
    const ConstructionKey key = KeyOf(construction);
    ConstrucRecord record;
    int32_t rc = ReadConstruc(CAT_MODE_CONSTRUCTION, key, record);
    while (rc == CAT_OK) {
        // The key text names the record just delivered.
        const std::string text =
            keyTexts ? KeyText(key, record.artManufactNo, record.articleId, record.recNo) : "";
        if (NeighbourApplies(construction.Neighbour_Kind, record.neighbour)) {
            ReadRelations(doc, construction, record, text, wrenchSize, empty);
        }
        if (DBConstruc_FindNext() != CAT_OK) break;
        rc = ReadConstruc(CAT_MODE_CURRENT, key, record);
    }
}

// Opens a table for one call: CAT_ALREADY_OPEN means another reader holds
// it open; it is read but left for that reader to close.
struct TableUse {
    int32_t result;
    bool Usable() const { return result == CAT_OK || result == CAT_ALREADY_OPEN; }
    bool MustClose() const { return result == CAT_OK; }
};

}  // namespace costing_catalogue

bool CollectConstructions(CVELMDoc& doc) {
    for (int i = 0; i < doc.m_Stripes.GetSize(); ++i) {
        const TStripe* stripe = doc.m_Stripes.GetAt(i);
        if (stripe == nullptr || !stripe->Scaffold) continue;
        for (const auto& depth : stripe->Scaffold->Depths) {
            if (!depth) continue;
            for (const auto& column : depth->Columns) {
                if (!column) continue;
                for (const auto& level : column->Levels) {
                    if (!level) continue;
                    for (const auto& component : level->Components) {
                        if (!component) continue;
                        // Equal components share one construction, so its catalogue records are
                        // read once and not per placed piece.
                        doc.m_Constructions.FindOrInsert(
                            MakeConstructionKey(*column, *level, *component));
                    }
                }
            }
        }
    }
    return true;
}

bool LoadConstructions(CVELMDoc& doc, int count) {
    const std::string path = Catalogue().database.string();
    using costing_catalogue::TableUse;
    const TableUse construc{DBConstruc_Init(path.c_str(), "Construc")};
    if (!construc.Usable()) {
        TranslatedMessageBox(244, "DBConstruc_Init: table - 'Construc'");
        return false;
    }
    const TableUse relations{DBArt_Rel_Init(path.c_str(), "Art_Rel")};
    if (!relations.Usable()) {
        // Construc is already open at this point and must be closed here if this call opened it.
        if (construc.MustClose()) DBConstruc_Done();
        TranslatedMessageBox(245, "DBArt_Rel_Init: table - 'Art_Rel'");
        return false;
    }
    std::optional<int32_t> wrenchSize;
    // The wrench size of stripe 1 is applied to the constructions of all stripes.
    if (const TStripeSettings* settings = doc.GetStripeSettings(1))
        wrenchSize = settings->Wrench_Size;
    // The callback is tested first because calling an empty std::function throws.
    const bool keyTexts = Catalogue().keyTexts && Catalogue().keyTexts();
    // A count beyond the end of the list is cut to the list's size.
    const int n = std::min(count, doc.m_Constructions.GetSize());
    for (int i = 0; i < n; ++i) {
        TConstruction* construction = doc.m_Constructions.GetAt(i);
        // A construction with a display list is already compiled and is not read again.
        if (construction == nullptr || construction->DisplayList != 0) continue;
        costing_catalogue::ReadConstruction(doc, *construction, wrenchSize, keyTexts);
    }
    if (construc.MustClose()) DBConstruc_Done();
    if (relations.MustClose()) DBArt_Rel_Done();
    return true;
}

bool LoadArticles(CVELMDoc& doc) {
    const std::optional<std::string> table = LanguageTableName("Art_", doc.Project_Country_KZ);
    const std::string shown = table ? *table : "Art_" + doc.Project_Country_KZ;
    const std::string path = Catalogue().database.string();
    // A refused language never reaches the library. CAT_BAD_NAME stands in as the result, so the
    // failure takes the same path as a table that does not open, and nothing is closed.
    const costing_catalogue::TableUse use{table ? DBArt_X_Init(path.c_str(), table->c_str())
                                                : int32_t{CAT_BAD_NAME}};
    if (!use.Usable()) {
        TranslatedMessageBox(208, "error openning table '%s'", FormatText("DB table - %s", shown));
        return false;
    }
    for (const auto& article : doc.m_Articles.Articles()) {
        // Articles read by an earlier call are skipped, so repeated calls only ask for what is
        // still open.
        if (!article || article->ValuesRead) continue;
        int32_t manufactNo = article->Manufact_No;
        char name[CAT_TEXT_SIZE] = {};
        float weight = 0.0f;
        float time = 0.0f;
        float price = 0.0f;
        // The values go into locals first, so an article that is not found keeps what it had.
        if (DBArt_X_GetRec(CAT_MODE_EXACT, &manufactNo, article->Article_ID.c_str(), name, &weight,
                           &time, &price) != CAT_OK) {
            continue;
        }
        article->ValuesRead = true;
        article->Weight = weight;
        article->Time = time;
        // Whole units and rounded ten-thousandths, as the currency holds them;
        // a price that is no number, or beyond any price, counts as none.
        if (!std::isfinite(price) || std::fabs(price) > 1e12f) price = 0.0f;
        // 12.35 splits into 12 and 3500 and is stored as 123500. Floor keeps the fraction positive
        // for negative prices too: -1.25 becomes -2 and 7500, which adds up to -12500.
        const double units = std::floor(static_cast<double>(price));
        const double fraction = std::trunc((static_cast<double>(price) - units) * 10000.0 + 0.5);
        article->Price = platform::Currency::FromRaw(static_cast<int64_t>(units) * 10000 +
                                                     static_cast<int64_t>(fraction));
        article->Article_Name = name;
    }
    if (use.MustClose()) DBArt_X_Done();
    return true;
}
