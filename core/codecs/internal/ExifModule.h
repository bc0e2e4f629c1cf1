#pragma once

// The EXIF reader (libexif) is a module of its own: it is the largest
// library a JPEG needs, and most pictures converted hold no EXIF block, so
// only a run that meets one maps it.

#include "core/modules/ModuleLoader.h"

#include <cstddef>

struct ExifModule
{
    ModuleStamp stamp;
    // The orientation tag (1..8) of an EXIF block, with or without its
    // "Exif\0\0" header; 1 when it has none.
    int (*orientation)(const unsigned char* exif, size_t size);
};

inline constexpr char kExifModuleFile[] = "varnolite-exif.so";
inline constexpr char kExifModuleSymbol[] = "varnolite_exif_module";
