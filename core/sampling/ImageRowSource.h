#pragma once

#include "core/picture/CxImage.h"
#include "core/sampling/RowSource.h"

// Samples a picture that is already decoded in full.
class CImageRowSource : public CRowSource
{
public:
    explicit CImageRowSource(const CxImage& image) : m_image(image) {}

    DWORD GetWidth() const override { return m_image.GetWidth(); }
    DWORD GetHeight() const override { return m_image.GetHeight(); }
    bool Sample(std::span<const DWORD> rows, std::span<const DWORD> columns, std::vector<BYTE>& bgr,
                std::string& error) override;

private:
    const CxImage& m_image;
};
