// The 3-D settings sheet: lights, walls, ground, texture colours and scales
// of the 3-D view on four pages, edited on the program-wide view settings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/gl_settings.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/property_sheet.h"

// A record colour as the page shows it (one byte per channel) and back.
platform::ColorRef SceneColorToRef(const GL_Rgba& c);
GL_Rgba SceneRefToColor(platform::ColorRef c);

// One page: check boxes, colour rows (swatch, "Set ..." and "Random") and
// number fields, each bound to a value of the record.
class D_3DScenePage : public platform::PropertyPage {
public:
    struct Check {
        Check(int i, std::string t, std::function<int&(GL_Settings&)> f)
            : id(i), text(std::move(t)), field(std::move(f)) {}
        int id;
        std::string text;
        std::function<int&(GL_Settings&)> field;
        int value = 0;
    };
    struct ColourRow {
        ColourRow(int s, int set, int random, std::string l,
                  std::function<GL_Rgba&(GL_Settings&)> f)
            : swatch(s),
              setButton(set),
              randomButton(random),
              label(std::move(l)),
              field(std::move(f)) {}
        int swatch;
        int setButton;
        int randomButton;
        std::string label;
        std::function<GL_Rgba&(GL_Settings&)> field;
        platform::ColorRef value = 0;
        // The swatch's brush: the colour it paints with, none before
        // LoadSettings made it.
        std::optional<platform::ColorRef> brush;
    };
    struct Number {
        Number(int i, std::string l, std::function<float&(GL_Settings&)> f)
            : id(i), label(std::move(l)), field(std::move(f)) {}
        int id;
        std::string label;
        std::function<float&(GL_Settings&)> field;
        float value = 0.0f;
    };

    D_3DScenePage(int templateId, std::string caption, std::vector<Check> checks,
                  std::vector<ColourRow> colours, std::vector<Number> numbers);

    void Load(GL_Settings& record);
    void Store(GL_Settings& record) const;

    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnApply() override;

    // The swatch's colour query: the brush colour of a swatch id.
    std::optional<platform::ColorRef> SwatchBrush(int swatch) const;
    ColourRow* Row(int swatch);
    const std::vector<ColourRow>& Rows() const { return colours_; }
    int swatchRepaints = 0;

private:
    static platform::DialogTemplate MakeTemplate(int id, const std::string& caption,
                                                 const std::vector<Check>& checks,
                                                 const std::vector<ColourRow>& colours,
                                                 const std::vector<Number>& numbers);
    void OnSetColour(ColourRow& row);
    void OnRandomColour(ColourRow& row);
    void RepaintSwatch(const ColourRow& row);

    std::vector<Check> checks_;
    std::vector<ColourRow> colours_;
    std::vector<Number> numbers_;
};

class D_3DGround_Dlg : public D_3DScenePage {
public:
    D_3DGround_Dlg();
};
class D_3DScene_Dlg : public D_3DScenePage {
public:
    D_3DScene_Dlg();
};
class D_3DTexture_Dlg : public D_3DScenePage {
public:
    D_3DTexture_Dlg();
};
class D_3DWall_Dlg : public D_3DScenePage {
public:
    D_3DWall_Dlg();
};

class DScenePropSheet : public platform::PropertySheet {
public:
    DScenePropSheet(std::string caption, platform::Window* parent = nullptr, int firstPage = 0);

    void LoadSettings(GL_Settings& record);
    void StoreSettings(GL_Settings& record) const;
    bool OnInitDialog() override;
    // Apply: the pages' values into the global record, then every view of
    // the active document redraws.  The profile is not written.
    void OnApplyNow();

    D_3DGround_Dlg ground;
    D_3DScene_Dlg scene;
    D_3DTexture_Dlg texture;
    D_3DWall_Dlg wall;
};

// The main frame's command 32804: runs the sheet on the global record; true
// when the planner confirmed it (the caller saves the record then).
bool RunScenePropSheet();
