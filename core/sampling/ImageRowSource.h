#pragma once

#include "core/picture/CxImage.h"
#include "core/sampling/CellAverager.h"
#include "core/sampling/RowSource.h"

// Samples a picture that is already decoded in full: at the grid's points,
// or averaged over each cell as a streamed file is. Alpha is not looked at.
class CImageRowSource : public CRowSource
{
public:
    explicit CImageRowSource(const CxImage& image, SampleMode mode = SampleMode::Point)
        : m_image(image), m_mode(mode)
    {
    }

    DWORD GetWidth() const override { return m_image.GetWidth(); }
    DWORD GetHeight() const override { return m_image.GetHeight(); }
    bool Sample(std::span<const DWORD> rows, std::span<const DWORD> columns, std::vector<BYTE>& bgr,
                std::string& error) override;

private:
    void SampleAreas(std::span<const DWORD> rows, std::span<const DWORD> columns,
                     std::vector<BYTE>& bgr) const;

    const CxImage& m_image;
    SampleMode m_mode;
};
