#pragma once

#include "controls/ControlMessages.h"
#include "platform/afx/Font.h"
#include "platform/afx/Palette.h"
#include "platform/afx/ToolTipCtrl.h"
#include "platform/afx/Wnd.h"

#include <array>
#include <string>

// Name: the window ("Wnd") of the grid of colours.
// The colour picker's drop-down: 40 named colours, eight to a row, with a
// text entry above the grid (the value kTopEntryColour) and one below it
// (the desktop's colour chooser). The pointer and the arrow keys move a
// highlight; a release inside, Enter or Space accept, a release outside,
// Escape or switching to another program cancel. It reports to its owner
// and then destroys and deletes itself.
class CColourGridWnd : public CWnd
{
public:
    struct NamedColour
    {
        const char* name;
        COLORREF colour;
    };
    static const std::array<NamedColour, 40> kColours;
    // What the top entry stands for; a page uses only its low 24 bits.
    static constexpr COLORREF kTopEntryColour = 0xFF000000;

    // Entries besides the cells 0 ... 39.
    enum : int { kNoEntry = -1, kTopEntry = -2, kCustomEntry = -3 };

    // Opens a popup at (x, y) on the screen that reports to `owner`; an
    // empty text leaves its entry out. The popup owns itself from here on.
    // Null when its window cannot be made.
    static CColourGridWnd* Open(CPoint screen, COLORREF opening, CWnd* owner,
                                const std::string& topText, const std::string& customText);

    int Highlighted() const { return m_highlight; }
    int Chosen() const { return m_chosen; }
    COLORREF CurrentColour() const { return m_current; }
    // An entry's rectangle in client coordinates; empty for none.
    CRect CellRect(int entry) const;
    int CellAt(int row, int column) const;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* focusWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnActivateApp(BOOL active, DWORD threadId);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CColourGridWnd(COLORREF opening, CWnd* owner, const std::string& topText,
                   const std::string& customText);
    BOOL Create(CPoint screen);
    void SetWindowSize(CPoint screen);
    void FindChosenEntry();
    void CreateToolTips();
    void ChangeHighlight(int entry);
    void EndSelection(bool accept);
    // The entry an arrow key leads to from the highlighted one.
    int EntryAfterKey(UINT key) const;
    int RowOf(int entry) const;
    int ColumnOf(int entry) const;
    void DrawEntry(CDC& dc, int entry);
    void DrawCell(CDC& dc, int cell);
    void DrawTextEntry(CDC& dc, int entry);

    static constexpr int kCount = 40;
    static constexpr int kColumns = 8;
    static constexpr int kRows = (kCount + kColumns - 1) / kColumns;

    int m_cellSize = 18;
    int m_margin = 0;
    int m_highlight = kNoEntry;
    int m_chosen = kNoEntry;
    std::string m_topText;
    std::string m_customText;
    CRect m_customRect;
    CRect m_topRect;
    CRect m_windowRect;
    CFont m_font;
    CPalette m_palette;
    COLORREF m_opening = 0;
    COLORREF m_current = 0;
    CToolTipCtrl m_toolTip;
    HWND m_owner = nullptr;
    bool m_dialogOpen = false;
    bool m_ownsSelf = false;
};
