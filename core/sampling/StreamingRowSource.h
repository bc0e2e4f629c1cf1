#pragma once

#include "core/picture/CxImage.h"
#include "core/picture/PictureDecoder.h"
#include "core/sampling/CellAverager.h"
#include "core/sampling/RowSource.h"
#include "platform/base/Size.h"

#include <cstdio>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

class CPictureFrames;

// Samples a picture file (or a picture in memory) without ever holding it
// whole: Sample decodes the file once and keeps only the pixels asked for;
// JPEG rows that no sample falls on are skipped rather than decoded. Point
// samples are exactly those a fully decoded CxImage gives. Area samples
// average every pixel under a cell; a JPEG is then decoded only as large as
// the cells need.
class CStreamingRowSource : public CRowSource
{
public:
    explicit CStreamingRowSource(std::string path) : m_path(std::move(path)) {}
    // `bytes` must outlive this object.
    explicit CStreamingRowSource(std::span<const unsigned char> bytes)
        : m_bytes(bytes), m_inMemory(true)
    {
    }

    // A stream read once (standard input); it must outlive this object.
    // What the header took of it is kept and read again by Sample, after
    // `seen`, what was read of it before.
    explicit CStreamingRowSource(std::FILE* stream, std::vector<unsigned char> seen = {})
        : m_stream(stream), m_seen(std::move(seen))
    {
    }

    // The frame an animation is at: each pass samples the frame `frames`
    // has composed last, which must outlive this object.
    explicit CStreamingRowSource(CPictureFrames& frames) : m_frames(&frames) {}

    // Reads the header. False with a sentence in `error` when the picture
    // cannot be opened or is refused.
    bool Open(std::string& error);

    // Same rules as CxImage::Crop (counted from the top, clamped, either
    // order); an empty rectangle leaves the picture whole and returns false.
    bool Crop(long left, long top, long right, long bottom);

    // The memory reading the picture may take (kDefaultMemoryBudget unless told).
    void SetMemoryBudget(std::uint64_t bytes) { m_maxBytes = bytes; }

    // Point sampling unless told otherwise.
    void SetQuality(const SampleQuality& quality) { m_quality = quality; }

    // Once `stop` is requested, a pass winds up early and fails: its result
    // is no longer wanted.
    void SetStop(std::stop_token stop) { m_stop = std::move(stop); }

    // Also keeps, from the next pass that reads the picture's rows, its
    // thumbnail in a box of `boxWidth` x `boxHeight`: the whole picture
    // fitted (FitPictureSize), made of exactly the pixels CxImage::Draw takes
    // from the decoded picture for that rectangle. Drawn at its own size in
    // the same place, it shows what the decoded picture will, pixel for pixel.
    void KeepThumbnail(int boxWidth, int boxHeight);
    // The thumbnail once a pass has read all of it; null before (and when the
    // picture came smaller than its size, as area sampling may ask of JPEG).
    std::unique_ptr<CxImage> TakeThumbnail() { return std::move(m_thumbnail); }

    DWORD GetWidth() const override { return m_width; }
    DWORD GetHeight() const override { return m_height; }
    bool Sample(std::span<const DWORD> rows, std::span<const DWORD> columns, std::vector<BYTE>& bgr,
                std::string& error) override;
    bool SampleRows(std::span<const DWORD> rows, std::span<const DWORD> columns,
                    const RowHandler& onRow, std::string& error) override;

private:
    bool Run(std::span<const DWORD> rows, std::span<const DWORD> columns,
             const std::function<bool(size_t out, const BYTE* samples)>& deliver,
             std::string& error);
    bool RunArea(const std::vector<std::pair<DWORD, size_t>>& wanted,
                 std::vector<DWORD> fileColumns,
                 const std::function<bool(size_t out, const BYTE* samples)>& deliver,
                 std::string& error);
    CPictureDecoder::Result Decode(CPictureSink& sink, const CPictureDecoder::Options& options);
    CPictureDecoder::Result DecodeFrom(CPictureSink& sink, const CPictureDecoder::Options& options);
    // Whether the decoding went through on the picture Open saw.
    bool Decoded(const CPictureDecoder::Result& result, std::string& error) const;

    std::string m_path;
    std::span<const unsigned char> m_bytes;
    bool m_inMemory = false;
    std::FILE* m_stream = nullptr;
    CPictureFrames* m_frames = nullptr;
    std::vector<unsigned char> m_seen; // of m_stream, by Open
    DWORD m_fullWidth = 0;
    DWORD m_fullHeight = 0;
    DWORD m_left = 0; // crop, from the top-left corner
    DWORD m_top = 0;
    DWORD m_width = 0;
    DWORD m_height = 0;
    SampleQuality m_quality;
    CSize m_thumbnailSize; // none asked for while empty
    std::unique_ptr<CxImage> m_thumbnail;
    std::uint64_t m_maxBytes = kDefaultMemoryBudget;
    std::stop_token m_stop;
};
