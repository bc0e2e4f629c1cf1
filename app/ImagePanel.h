#pragma once

#include "controls/BufferedWnd.h"
#include "core/CxImage.h"
#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"
#include "platform/afx/Wnd.h"

#include <memory>
#include <string>

// Name: the panel that shows the image.
// The thumbnail at the top right of the main window. It owns the loaded
// picture (others borrow it) and shows it fitted and centred, redrawing
// itself every 300 ms so that it follows changes without being told.
class CImagePanel : public CBufferedWnd<CWnd>
{
public:
    CImagePanel() = default;

    BOOL Create(const RECT& rect, CWnd* parent);
    // Replaces the picture by the file's; a file that cannot be decoded is
    // reported in a message box and leaves no picture (imagePath is kept).
    void LoadPicture(std::string path);
    // Reloads imagePath and keeps (left, top)-(right, bottom), rows counted
    // from the top, so crops never accumulate.
    void CropPicture(int left, int top, int right, int bottom);
    void SetImageName(const std::string& name) { imageName = name; }
    void Render() override;

    // The loaded picture, or null before the first load and after a failed one.
    CxImage* GetPicture() const { return m_picture.get(); }

    std::string imagePath;
    std::string imageName;

    static constexpr UINT_PTR kRedrawTimer = 1;
    static constexpr UINT kRedrawPeriodMs = 300;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // Decodes imagePath into the picture, or reports why it cannot.
    bool ReadPicture();

    std::unique_ptr<CxImage> m_picture;
};
