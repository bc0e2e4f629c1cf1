#pragma once

#include "controls/ControlMessages.h"
#include "platform/afx/Button.h"

#include <string>

// Name: the colour picker's class name, kept as given ("Vel" is part of that
// name and says nothing more).
// An owner-drawn push button that holds one colour and shows it as a swatch
// on its skin. A click drops the colour grid down below it; an accepted
// colour becomes the picker's and the parent hears WM_COLOUR_CHANGED.
class CVelColourPicker : public CButton
{
    DECLARE_DYNCREATE(CVelColourPicker)

public:
    CVelColourPicker();

    void SetCurrentColour(COLORREF colour);
    COLORREF CurrentColour() const { return m_colour; }
    // Texts of the popup's entries above and below the grid; an empty text
    // leaves the entry out.
    void SetAutoEntryText(const char* text) { m_topText = text ? text : ""; }
    void SetDialogEntryText(const char* text) { m_customText = text ? text : ""; }

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClicked();
    afx_msg LRESULT OnColourHover(WPARAM colour, LPARAM);
    afx_msg LRESULT OnColourAccept(WPARAM colour, LPARAM);
    afx_msg LRESULT OnColourCancel(WPARAM colour, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // At least as large as a scroll bar's thumb with its edges.
    void SizeToContent();
    void SendToParent(UINT message, COLORREF colour);

    COLORREF m_colour;
    std::string m_topText = "Automatic";
    std::string m_customText = "More Colours...";
};
