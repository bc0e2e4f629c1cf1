/*
 * Declares the GDI+ status codes and a Color that packs alpha, red, green and blue into one 32-bit
 * value, with alpha in the top byte. The constructors without alpha, SetFromCOLORREF and the
 * default all give an opaque colour, the default being opaque black. ToCOLORREF keeps only red,
 * green and blue, so alpha is lost on the way to GDI.
 */
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

namespace Gdiplus {

using UINT32 = std::uint32_t;
using ULONG_PTR = std::uintptr_t;
using ARGB = std::uint32_t; // 0xAARRGGBB

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

// A colour with straight (not premultiplied) alpha.
class Color
{
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    explicit Color(ARGB argb) : m_argb(argb) {}

    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    ARGB GetValue() const { return m_argb; }
    void SetFromCOLORREF(COLORREF c)
    {
        m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c));
    }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }

    // For example, a = 128, r = 255, g = 0, b = 0 gives 0x80FF0000. The getters read the bytes
    // back by shifting.
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) |
               (static_cast<ARGB>(g) << 8) | b;
    }

private:
    ARGB m_argb = 0xFF000000;
};

} // namespace Gdiplus
