#pragma once

#include "core/picture/PictureDecoder.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <span>
#include <stop_token>
#include <string>

// A decoded picture. Pixels are kept bottom row first, 24-bit blue-green-red
// with rows padded to four bytes like a device-independent bitmap, plus an
// 8-bit alpha plane (also bottom row first, unpadded) when the picture has
// transparency.
class CxImage
{
public:
    CxImage() = default;
    // Decodes the file; `imageType` is a hint (JPEG is always tried first and
    // the content decides). The object exists even when decoding failed:
    // ask IsValid and show GetLastError.
    CxImage(const std::string& path, DWORD imageType);
    CxImage(std::span<const unsigned char> bytes, DWORD imageType);

    CxImage(const CxImage& other);
    CxImage& operator=(const CxImage& other);
    CxImage(CxImage&&) noexcept = default;
    CxImage& operator=(CxImage&&) noexcept = default;

    bool Load(const std::string& path, DWORD imageType);
    // The same, winding up early once `stop` is requested; the picture is
    // then left invalid whatever the decoder made of the rest.
    bool Load(const std::string& path, DWORD imageType, std::stop_token stop);
    bool Decode(std::span<const unsigned char> bytes, DWORD imageType);

    bool IsValid() const { return m_bits != nullptr; }
    // Why the last decoding failed, as a sentence for the user; empty when it succeeded.
    const std::string& GetLastError() const { return m_error; }
    DWORD GetType() const { return m_type; }

    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }

    // Row y counts from the bottom. Outside the picture: all zero.
    // rgbReserved is the alpha (255 without an alpha plane) when `getAlpha`, else 0.
    RGBQUAD GetPixelColor(long x, long y, bool getAlpha = true) const;

    // Keeps the rectangle [left, right) x [top, bottom), rows counted from the
    // top; values are clamped to the picture and either order is accepted.
    // An empty rectangle leaves the picture as it is and returns false. With
    // `dest` the result goes there and this picture is untouched.
    bool Crop(long left, long top, long right, long bottom, CxImage* dest = nullptr);

    // Stretches the whole picture into `rect`. Defined by the drawing layer.
    bool Draw(HDC hdc, const RECT& rect, const RECT* clip = nullptr, bool smooth = false) const;

    // Raw pixels for drawing: GetHeight() rows of GetEffWidth() bytes, bottom row first.
    const BYTE* GetBits() const { return m_bits.get(); }
    DWORD GetEffWidth() const { return m_effWidth; }
    bool AlphaIsValid() const { return m_alpha != nullptr; }
    // GetHeight() rows of GetWidth() bytes, bottom row first; null without alpha.
    const BYTE* GetAlphaBits() const { return m_alpha.get(); }

private:
    class Sink;

    void Clear();
    bool TakeResult(CPictureDecoder::Result result, Sink& sink);

    DWORD m_width = 0;
    DWORD m_height = 0;
    DWORD m_effWidth = 0;
    DWORD m_type = CXIMAGE_FORMAT_UNKNOWN;
    std::unique_ptr<BYTE[]> m_bits;
    std::unique_ptr<BYTE[]> m_alpha;
    std::string m_error;
};
