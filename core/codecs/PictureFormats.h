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
    // Null for a format whose decoder is a module of its own.
    CPictureDecoder::Result (*decode)(codec::Input& in, CPictureSink& sink,
                                      const CPictureDecoder::Options& options);
    bool streams; // rows reach the sink as they are decoded, not after the whole frame
    // Load Image's dialog gives this format's extensions entries of their own
    // (the formats it has always offered).
    bool ownDialogEntries;
    std::string_view packages; // the Debian packages it is built with
    // Its media types as the desktop's shared MIME database names them (the
    // desktop entry's MimeType list, so that "Open With" offers Varnolite).
    std::span<const std::string_view> mediaTypes;
    // The module its decoder is loaded from the first time a picture of the
    // format is read ("heic": varnolite-codec-heic.so); empty when it is
    // linked in.
    std::string_view module = {};
};

// How many first bytes the sniff functions look at.
inline constexpr std::size_t kPictureSniffBytes = 64;

std::span<const PictureFormat> PictureFormats();

// The format whose sniff function takes `head`, or null.
const PictureFormat* SniffPictureFormat(std::span<const unsigned char> head);

// Decodes with the format's decoder, loading its module first if it has one;
// a module that cannot be loaded is said in a sentence naming the format.
CPictureDecoder::Result DecodePictureFormat(const PictureFormat& format, codec::Input& in,
                                            CPictureSink& sink,
                                            const CPictureDecoder::Options& options);

// The file name of a format's module.
std::string CodecModuleFile(const PictureFormat& format);

// The names in a sentence: "JPEG, GIF or PNG".
std::string PictureFormatNames();

// Every format's media types, each followed by ';' as a desktop entry lists them.
std::string PictureMediaTypeList();

// Whether the file name ends in one of the table's extensions, in any case.
bool HasPictureExtension(std::string_view path);
