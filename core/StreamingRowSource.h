#pragma once

#include "core/RowSource.h"

#include <span>
#include <string>

// Samples a picture file (or a picture in memory) without ever holding it
// whole: Sample decodes the file once and keeps only the pixels asked for;
// JPEG rows that no sample falls on are skipped rather than decoded. The
// samples are exactly those a fully decoded CxImage gives.
class CStreamingRowSource : public CRowSource
{
public:
    explicit CStreamingRowSource(std::string path) : path_(std::move(path)) {}
    // `bytes` must outlive this object.
    explicit CStreamingRowSource(std::span<const unsigned char> bytes)
        : bytes_(bytes), inMemory_(true)
    {
    }

    // Reads the header. False with a sentence in `error` when the picture
    // cannot be opened or is refused.
    bool Open(std::string& error);

    // Same rules as CxImage::Crop (counted from the top, clamped, either
    // order); an empty rectangle leaves the picture whole and returns false.
    bool Crop(long left, long top, long right, long bottom);

    DWORD GetWidth() const override { return width_; }
    DWORD GetHeight() const override { return height_; }
    bool Sample(std::span<const DWORD> rows, std::span<const DWORD> columns, std::vector<BYTE>& bgr,
                std::string& error) override;

private:
    std::string path_;
    std::span<const unsigned char> bytes_;
    bool inMemory_ = false;
    DWORD fullWidth_ = 0;
    DWORD fullHeight_ = 0;
    DWORD left_ = 0; // crop, from the top-left corner
    DWORD top_ = 0;
    DWORD width_ = 0;
    DWORD height_ = 0;
};
