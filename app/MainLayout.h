#pragma once

// Where the right-hand column of the main window puts its controls and the
// labels above them: the window creates the controls there and its face
// draws the labels.

#include "app/ConvertDlg.h"
#include "core/ConversionSettings.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cstddef>

namespace layout {

// The right-hand column: each control's rectangle is the one above it moved down.
constexpr RECT Below(const RECT& above, int down, int height)
{
    return RECT{above.left, above.top + down, above.right, above.top + down + height};
}
constexpr RECT kFontComboRect = Below(CConvertDlg::kTextBoxRect, 52, 20);
// The sliders, in the order of kSliderSettings, each under the one before.
constexpr RECT SliderRect(size_t index)
{
    return Below(kFontComboRect, 40 + 35 * static_cast<int>(index), 13);
}
constexpr RECT kColourPickerRect = Below(SliderRect(kSliderSettings.size() - 1), 42, 20);

// A label sits above its control: same left edge, 20 pixels shorter, `height` high.
constexpr RECT LabelAbove(const RECT& control, int height)
{
    return RECT{control.left, control.top - height, control.right - 20, control.top};
}

struct Label
{
    const char* text;
    RECT rect;
};
constexpr auto kLabels = [] {
    std::array<Label, kSliderSettings.size() + 3> labels{{
        {"Text", LabelAbove(CConvertDlg::kTextBoxRect, 18)},
        {"Font", LabelAbove(kFontComboRect, 14)},
    }};
    for (size_t i = 0; i < kSliderSettings.size(); ++i)
        labels[i + 2] = {kSliderSettings[i].label, LabelAbove(SliderRect(i), 14)};
    labels.back() = {"Background Color", LabelAbove(kColourPickerRect, 14)};
    return labels;
}();

} // namespace layout
