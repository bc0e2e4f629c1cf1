// Writes a copy of a text file with "@PICTURE_FORMATS@" replaced by the
// names of the formats Varnolite reads and "@PICTURE_MEDIA_TYPES@" by their
// media types, so that the manual page, the metainfo and the desktop entry
// list what the format table holds:
//   fill_formats TEMPLATE OUTPUT

#include "core/codecs/PictureFormats.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: fill_formats TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "fill_formats: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::pair<std::string, std::string> tokens[] = {
        {"@PICTURE_FORMATS@", PictureFormatNames()},
        {"@PICTURE_MEDIA_TYPES@", PictureMediaTypeList()},
    };
    for (const auto& [token, value] : tokens)
        for (size_t at = s.find(token); at != std::string::npos;
             at = s.find(token, at + value.size()))
            s.replace(at, token.size(), value);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << s;
    if (!out.flush()) {
        std::cerr << "fill_formats: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
