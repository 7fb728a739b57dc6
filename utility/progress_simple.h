// A simple progress window for the host's long loops: one bar in percent,
// shown only for jobs above a threshold.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/dialog.h"

namespace fwutil {

class TProgressSimpleDlg : public platform::Dialog {
public:
    enum : int { IDC_PROGRESSBAR1 = 1101 };

    TProgressSimpleDlg();

    // Size = value, then the position starts again at 0.
    void SetSize(std::int32_t value);
    std::int32_t Size() const { return size_; }
    // The percentage of value in Size, rounded to the nearest integer
    // (halves to the even one); the bar moves only when that changes.
    // Throws common::Exception for a size of 0.
    void SetPos(std::int32_t value);
    std::int32_t Pos() const { return pos_; }
    std::int32_t Procent() const { return procent_; }
    // The bar's position.
    int Bar() const;

private:
    std::int32_t pos_ = 0;
    std::int32_t size_ = 0;
    std::int32_t procent_ = 0;
};

// The library's one progress window (none when not shown).
std::unique_ptr<TProgressSimpleDlg>& TheProgressSimple();

// ProgressSimpleStart: with threshold < size the window is made (or kept),
// gets the caption, is shown and takes the size; otherwise an open window
// is freed and nothing is shown.
void ProgressSimpleStart(std::string_view caption, std::int32_t size, std::int32_t threshold);
void ProgressSimpleStep(std::int32_t position);
void ProgressSimpleStop();

}  // namespace fwutil
