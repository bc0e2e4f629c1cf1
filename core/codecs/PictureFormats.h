#pragma once

#include "core/picture/PictureDecoder.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace codec {
struct Input;
}

// One row per picture format Varnolite reads. Every list of formats the
// programs show (the Open dialog, the drop check, messages, help, manual,
// README, metainfo) is made from this table.
struct PictureFormat
{
    std::string_view name; // as people call it: "JPEG"
    // Lower case, without the dot; the first is the usual one.
    std::span<const std::string_view> extensions;
    // Whether `head`, the file's first bytes (up to kPictureSniffBytes, fewer
    // when the file is shorter), starts a picture of this format.
    bool (*sniff)(std::span<const unsigned char> head);
    CPictureDecoder::Result (*decode)(codec::Input& in, CPictureSink& sink,
                                      const CPictureDecoder::Options& options);
    bool streams; // rows reach the sink as they are decoded, not after the whole frame
    // Load Image's dialog gives this format's extensions entries of their own
    // (the formats it has always offered).
    bool ownDialogEntries;
    std::string_view packages; // the Debian packages it is built with
};

// How many first bytes the sniff functions look at.
inline constexpr std::size_t kPictureSniffBytes = 64;

std::span<const PictureFormat> PictureFormats();

// The format whose sniff function takes `head`, or null.
const PictureFormat* SniffPictureFormat(std::span<const unsigned char> head);

// The names in a sentence: "JPEG, GIF or PNG".
std::string PictureFormatNames();

// Whether the file name ends in one of the table's extensions, in any case.
bool HasPictureExtension(std::string_view path);
