/*
 * Creates fonts and attaches them to the CFont through CGdiObject::Attach, which fails if the
 * CFont already holds a handle.
 */
#include "platform/afx/Font.h"
#include "platform/afx/DC.h"

#include <cmath>
#include <cstring>

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    return Attach(::CreateFontIndirect(lf));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* face)
{
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline,
                               strikeOut, charSet, outPrecision, clipPrecision, quality,
                               pitchAndFamily, face));
}

BOOL CFont::CreatePointFont(int pointSize10, const char* face, CDC* dc)
{
    // The resolution comes from the given device context's vertical pixels per inch, or 96 without
    // one. A reading of zero or less also falls back to 96.
    const int dpi = dc != nullptr ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    LOGFONT lf;
    // The size is in tenths of a point, so it is divided by 720. For example, 120 at 96 per inch
    // gives -lround(16.0) = -16. The negative value asks for a character height.
    lf.lfHeight = -static_cast<LONG>(std::lround(pointSize10 * (dpi > 0 ? dpi : 96) / 720.0));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters of the face name are copied.
    if (face != nullptr)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}
