// The grid settings of one editor view: the automatic grid or a fixed
// spacing in x and y (the same or each its own), optionally kept as the
// project's default for new views.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

inline constexpr int kGridDialogId = 165;

class c_GridDialog : public platform::Dialog {
public:
    static constexpr int kFreeGrid = 1442;
    static constexpr int kFixedGrid = 1443;
    static constexpr int kSpacingX = 1401;
    static constexpr int kSpacingY = 1402;
    static constexpr int kProjectDefault = 1431;
    static constexpr int kSameSpacing = 1432;

    c_GridDialog(double spacingX, double spacingY, platform::Window* parent = nullptr);

    double m_spacingX;
    double m_spacingY;
    int m_posX = -1;  // -1: no position
    int m_posY = -1;
    int m_fixedGrid = 0;  // 0 automatic, 1 fixed
    std::string m_textX;
    std::string m_textY;
    int m_projectDefault = 1;
    int m_sameSpacing = 1;

    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnFreeGrid();
    void OnFixedGrid();
    void OnSameSpacing();

private:
    void Enable(int id, bool on);
};

// Registers the dialog's template (once).
void RegisterGridDialogTemplate();
