#pragma once

#include "platform/base/WinTypes.h"

#include <string>

// Receives a picture from CPictureDecoder row by row. Rows are numbered from
// the top, in the order picture files store them; the sink decides which rows
// it keeps and where their pixels go.
class CPictureSink
{
public:
    struct RowBuffers
    {
        BYTE* bgr = nullptr;   // 3 * width bytes, blue-green-red
        BYTE* alpha = nullptr; // width bytes, or null when the sink has no use for alpha
    };

    virtual ~CPictureSink() = default;

    // Called once the size is known and within the pixel budget. When
    // `rowsRevisited` is set the decoder writes each row several times
    // (interlaced PNG) and reads back what it wrote before, so the buffers of
    // a wanted row must keep their content until decoding ends.
    // Returning false stops decoding; `error` says why (may stay empty).
    virtual bool Begin(DWORD width, DWORD height, bool hasAlpha, bool rowsRevisited,
                       std::string& error) = 0;

    // Told before Begin when the colours of partly transparent pixels come
    // multiplied by their alpha, as some TIFF files store them (or as
    // libtiff gives them).
    virtual void SetPremultiplied(bool) {}

    // Whether row `top` is needed at all; unwanted rows may be skipped.
    virtual bool WantsRow(DWORD top) const = 0;

    // Whether any pixel of column `x` is needed. A picture stored on its side
    // (EXIF orientation) holds each column in one stored row, which is
    // skipped when its column is not wanted.
    virtual bool WantsColumn(DWORD) const { return true; }

    // Buffers for a wanted row.
    virtual RowBuffers Row(DWORD top) = 0;

    // Row `top` holds its final pixels.
    virtual void RowDone(DWORD top) = 0;
};
