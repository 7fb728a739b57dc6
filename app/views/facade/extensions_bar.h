// The extensions panel of the facade editor: the kind, extension and width
// lists read from the catalogue, the field part (inner console, main field,
// outer console), the Empty and Mirror switches, and the operations the
// facade view starts on the selected fields of the shown wall's scaffold:
// applying an extension, changing field lengths, inserting fields and
// inserting or deleting layers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model/scaffold/owning_array.h"
#include "app/model/scaffold/stripe_settings.h"
#include "app/views/bars/form_bar.h"
#include "platform/ui/form_view.h"

class CExtensionKindCombo;
class CVELMDoc;
class TColumn;
class TDepth;
class TLevel;
struct TCompRec;
class TScaffold;
class TStripeSettings;
class c_SideView;

// A width row of the catalogue: the measure and its width kind letter.
struct c_MeasurementE : TMeasurement {
    c_MeasurementE(int32_t measurement, int32_t anchorGrid, int32_t priority, int32_t serviceNo,
                   char wKind)
        : TMeasurement(measurement, anchorGrid, serviceNo, priority), W_Kind(wKind) {}
    char W_Kind;
};

class c_ExtentionsBar : public platform::FormView {
public:
    enum : int {
        kDialogId = 192,
        kInner = 1442,
        kMain = 1443,
        kOuter = 1444,
        kPartGroup = 1484,
        kExtensionLabel = 1493,
        kWidthLabel = 1480,
        kKinds = 1482,
        kExtensions = 1483,
        kWidths = 1481,
        kEmpty = 1431,
        kSet = 1435,
        kRightGroup = 1486,
        kMirror = 1432,
    };
    static platform::DialogTemplate Template();

    c_ExtentionsBar();
    ~c_ExtentionsBar() override;

    void DoDataExchange(platform::DataExchange& dx) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnInitialUpdate() override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    void OnDestroy() override;

    // Operations of the facade view.
    void OnFieldsSelected();
    void ApplyKindByLetter(char letter);
    TExtension* CurrentExtension() const;
    void ApplyExtension(const TExtension* extension);
    int CheckLayerSelection(bool* gSelected) const;
    bool ChangeFieldLength(const std::vector<int>& columns, float length, char anchor);
    bool InsertFields(int column, int count, float length, char anchor);
    bool InsertDeleteLayers(int level, int count, bool remove);

    // The construction catalogue holds a construction of that key.
    bool ConstructionExists(int32_t manufactNo, int32_t systemNo, int32_t extTyp, char extKind,
                            char lKind, char wKind, char hKind, float length, float width,
                            float height);
    int32_t ServiceNoForWidth(char kind, float width) const;

    int m_fieldPart = 1;
    int m_empty = 0;
    int m_mirror = 0;
    std::string m_widthLabel;
    const TE_Knd_XX_Entry* CurrentKind() const { return m_kind; }
    const c_MeasurementE* CurrentWidth() const { return m_width; }
    // The first selected level of the shown wall's scaffold since the last
    // field selection, looked up in the grid on every call; null when the
    // bar follows no selection or no selected level is left.
    TLevel* CurrentLevel() const;
    // The message boxes for an unreadable construction table during one
    // operation (one box at most).
    int ConstructionFailures() const { return m_constructionFailures; }
    // The kinds' owner-drawn list (null before the bar has its controls).
    const CExtensionKindCombo* KindCombo() const { return m_kindCombo.get(); }

private:
    // A level of the scaffold grid with its indices.
    struct LevelPlace {
        int stripe;
        int depth;
        int column;
        int index;
        const TColumn& col;
        TLevel& level;
    };
    // The working values of one level during ApplyExtension: its new height
    // kind, width kind, height and width, and the service number of a new
    // main-field width (0: none).
    struct LevelTarget {
        char hKind;
        char wKind;
        float height;
        float width;
        int32_t service;
    };
    // Whether the extension's kind fits a level of that column.
    static bool LevelFits(const TExtension& e, const TColumn& c, const TLevel& l);
    // The current width for the main field: the working values and what the
    // level takes at once (a new width of its width kind, a mirror's sign);
    // true when the level changed.
    bool MainFieldWidth(TLevel& l, const TDepth& d, const TLF_Kind& gh, LevelTarget& t) const;
    bool RecordFits(const TLevel& l, const TColumn& c, const TCompRec& r, const LevelTarget& t,
                    float width);
    bool ApplyToLevel(const TExtension& e, const LevelPlace& at, const TDepth& d,
                      const TLF_Kind& gh, std::vector<TCompRec>& list);
    // The level's components with the extension put on, changed or taken
    // off, into `list`; the level's own components are deleted.
    void RebuildLevel(const TExtension& e, const LevelPlace& at, const LevelTarget& t,
                      std::vector<TCompRec>& list);
    void AddExtensionRecord(const TExtension& e, const LevelPlace& at, const LevelTarget& t,
                            std::vector<TCompRec>& list);
    // A level whose construction the catalogue lacks at its new width: its
    // components with the width's service number, those the catalogue holds
    // at that width, into `list`; the level's own components are deleted.
    void MigrateLevel(const LevelPlace& at, const LevelTarget& t, std::vector<TCompRec>& list);

    c_Resizer m_resizer;  // the base layout, taken at creation
    CVELMDoc* Doc() const;
    c_SideView* FacadeView() const;
    int StripeNo() const;
    TScaffold* Scaffold() const;
    TStripeSettings* Settings() const;
    std::string Table(const char* prefix) const;
    std::string CataloguePath() const;
    bool CatalogueOff() const;
    void ClearList(int id);
    void FillKinds();
    void KindChanged();
    void FillWidths();
    void WidthChanged();
    void FillExtensions();
    void FieldPartChanged();
    void PreselectWidth();
    void PreselectExtension();
    int SelectKindByLetter(char letter);
    void FocusView();
    // Shows which kinds apply to the selected fields.
    void RefreshKindColours();
    void TableError(const std::string& table);

    CVELMDoc* m_doc = nullptr;
    c_SideView* m_view = nullptr;
    TE_Knd_XX_Entry* m_kind = nullptr;
    char m_levelKind = 'X';
    char m_lengthKind = 'S';
    // Whether the bar follows the facade view's field selection (set by
    // OnFieldsSelected, cleared by a change of wall and by undo).  No level
    // pointer is kept: deleting fields or layers, inserting layers and
    // rigging anew free the grid's levels.
    bool m_followsSelection = false;
    c_MeasurementE* m_width = nullptr;
    std::vector<std::unique_ptr<c_MeasurementE>> m_mainWidths;
    // Item data of the three lists.
    std::vector<std::unique_ptr<TE_Knd_XX_Entry>> m_kindRows;
    std::unique_ptr<CExtensionKindCombo> m_kindCombo;
    std::vector<std::unique_ptr<TExtension>> m_extensionRows;
    std::vector<std::unique_ptr<c_MeasurementE>> m_widthRows;
    int m_constructionFailures = 0;
    bool m_constructionTableBad = false;
    bool m_writing = false;
};

// The cycle counter of the kind letters, one for the whole program.
extern int g_ExtensionKindCycle;
