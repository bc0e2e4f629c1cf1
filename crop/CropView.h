#pragma once

#include "controls/BufferedWnd.h"
#include "core/picture/CxImage.h"
#include "platform/afx/Wnd.h"

#include <array>

// Name: the view in which the crop is chosen.
// The picture fitted and centred, everything outside the selection dimmed,
// the selection framed and marked with handles. Dragging inside moves the
// selection, dragging a handle resizes it; it never leaves the picture. With
// the aspect locked only the corner handles work and the proportions hold.
class CCropView : public CBufferedWnd<CWnd>
{
public:
    CCropView() = default;
    ~CCropView() override;

    // The picture to show, borrowed, with its size; set before Create.
    void SetImage(const CxImage* image, DWORD width, DWORD height);
    // A visible child of `parent` at `rect`, with an arrow cursor.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Places the picture in the client area and makes the first selection.
    void FitImage();
    // Locks the selection to aw : ah and starts it afresh; 0 for either
    // unlocks and keeps the selection.
    void SetAspect(float aw, float ah);
    void Render() override;
    // The selection in picture pixels.
    void GetImageRect(int& left, int& top, int& right, int& bottom) const;

    // Where things are now, in client coordinates.
    const CRect& GetSelection() const { return m_selection; }
    const CRect& GetPictureRect() const { return m_imageRect; }
    bool IsAspectLocked() const { return m_aspectLocked; }

    // The eight handle squares around a selection: corners at even indices
    // from the top-left going down the left side, mid-edges at odd ones.
    static std::array<CRect, 8> LayOutHandles(const RECT& selection);
    // A selection in view pixels as picture pixels, for a picture iw x ih
    // shown at `imageRect`; the whole picture when that has no area.
    static CRect ViewToPicture(const RECT& selection, const RECT& imageRect, DWORD iw, DWORD ih);

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnDpiChangedAfterParent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    static bool IsCorner(int handle) { return handle % 2 == 0; }
    void SetPointerCursor(CPoint point) const;
    void MoveSelection(CPoint point);
    void ResizeSelection(CPoint point);
    // The picture at its shown size over the view's ground, made once per
    // fit so that a selection change does not scale the picture again.
    bool PrepareScaledPicture();
    void Draw(CDC& dc, int width, int height);

    const CxImage* m_image = nullptr;
    CRect m_selection;
    CRect m_imageRect;
    DWORD m_imageWidth = 0;
    DWORD m_imageHeight = 0;
    std::array<CRect, 8> m_handles{};
    CRect m_dragOrigin;
    bool m_resizing = false;
    int m_handle = 0;
    CPoint m_dragStart;
    bool m_moving = false;
    bool m_aspectLocked = false;
    float m_aspectWidth = 0.0f;
    float m_aspectHeight = 0.0f;

    CBackBuffer m_scaled;
    bool m_scaledValid = false;
};
