// Decodes a picture fully into a CxImage, as the desktop program does, and
// prints its size; the benchmark times it against djpeg.

#include "core/picture/CxImage.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnolite-bench-decode PICTURE\n");
        return 2;
    }
    CxImage img(argv[1], CXIMAGE_FORMAT_JPG);
    if (!img.IsValid()) {
        std::fprintf(stderr, "%s\n", img.GetLastError().c_str());
        return 1;
    }
    std::printf("%u x %u%s\n", img.GetWidth(), img.GetHeight(),
                img.AlphaIsValid() ? " + alpha" : "");
    return 0;
}
