#pragma once

#include "controls/SkinButton.h"
#include "controls/SkinCheckButton.h"
#include "controls/SkinDialog.h"
#include "controls/SkinSlider.h"
#include "core/colour/ColourSettings.h"
#include "res/ResourceIds.h"

#include <array>
#include <optional>

// One setting of the look shown as a slider: its label (and the tip's), the
// slider's positions first ... last, the value being the position plus
// offset, and the member of the settings it stands for.
struct LookSlider
{
    const char* label;
    int first, last, offset;
    int (*get)(const ColourSettings& settings);
    void (*set)(ColourSettings& settings, int value);
};

inline constexpr std::array kLookSliders{
    LookSlider{"Tint", 0, 100, 0, [](const ColourSettings& s) { return s.tint; },
               [](ColourSettings& s, int v) { s.tint = v; }},
    LookSlider{"Brightness", 0, 200, -100,
               [](const ColourSettings& s) { return s.tone.brightness; },
               [](ColourSettings& s, int v) { s.tone.brightness = v; }},
    LookSlider{"Contrast", 0, 200, -100, [](const ColourSettings& s) { return s.tone.contrast; },
               [](ColourSettings& s, int v) { s.tone.contrast = v; }},
    LookSlider{"Saturation", 0, 200, 0, [](const ColourSettings& s) { return s.tone.saturation; },
               [](ColourSettings& s, int v) { s.tone.saturation = v; }},
};

// Name: the dialog ("Dlg") that adjusts the look of the art.
// A small modeless skinned dialog beside the main window: sliders for tint,
// brightness, contrast and saturation, check buttons for bold, same-width
// cells, skip spaces and invert, and Reset. Each change is sent to the owner
// at once (WM_LOOK_CHANGED), which converts. Escape and the cross close it,
// keeping what was set; it opens again where it was last left, beside the
// main window.
class CLookDlg : public CSkinDialog
{
public:
    static constexpr UINT IDD = IDD_LOOK;
    static constexpr UINT IDC_RESET = 10301;
    // The sliders, in kLookSliders' order.
    static constexpr UINT IDC_FIRST_SLIDER = 10310;
    static constexpr UINT IDC_BOLD = 10320;
    static constexpr UINT IDC_SAME_WIDTH = 10321;
    static constexpr UINT IDC_SKIP_SPACES = 10322;
    static constexpr UINT IDC_INVERT = 10323;
    static constexpr const char kTitle[] = "Adjust Look";
    // The gap between the main window and the dialog the first time.
    static constexpr int kGap = 8;

    CLookDlg();

    // Opens the dialog beside `owner` showing `look`, or, when it is open,
    // brings it forward.
    BOOL Open(CWnd* owner, const ColourSettings& look);
    bool IsOpen() const { return GetSafeHwnd() != nullptr; }
    // The look to show, when the style changes while the dialog is open.
    void SetLook(const ColourSettings& look);
    // What Reset goes back to: the look of the style in use.
    void SetResetLook(const ColourSettings& look) { m_resetLook = look; }
    // Puts the settings the dialog edits over `settings`, leaving the rest.
    void ApplyTo(ColourSettings& settings) const;

    BOOL DestroyWindow() override;

protected:
    BOOL OnInitDialog() override;
    // Enter does nothing; Escape (and a close request) closes, keeping the look.
    void OnOK() override {}
    void OnCancel() override;

    afx_msg void OnCloseButton();
    afx_msg void OnReset();
    afx_msg void OnCheckButton(UINT id);
    afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Each slider's name above it.
    void PaintFace(CDC& dc, const CRect& client) override;
    // The controls show m_look.
    void ShowLook();
    void NotifyOwner(UINT id);
    // Beside the owner the first time, then where it was left.
    void Place();

    CSkinButton m_resetButton;
    std::array<CSkinSlider, kLookSliders.size()> m_sliders;
    CSkinCheckButton m_bold;
    CSkinCheckButton m_sameWidth;
    CSkinCheckButton m_skipSpaces;
    CSkinCheckButton m_invert;

    ColourSettings m_look;
    ColourSettings m_resetLook;
    CWnd* m_owner = nullptr;
    // Where it was left, from the owner's top-left corner.
    std::optional<POINT> m_offset;
};
