/*
 * Makes messages harmless to print on a terminal and writes them to standard error after the
 * program name and, for a failure, the picture's name.
 */
#include "Messages.h"

#include "platform/base/Utf8.h"

#include <cstdio>

namespace cli {

std::string Printable(std::string_view message)
{
    std::string out;
    for (size_t i = 0; i < message.size();) {
        const utf8::Decoded d = utf8::DecodeAt(message, i);
        char escape[16];
        if (d.valid && d.codePoint == U'\n') {
            out += "\\n";
        } else if (d.valid && d.codePoint == U'\t') {
            out += "\\t";
        } else if (d.valid && d.codePoint == U'\r') {
            out += "\\r";
        } else if (!d.valid || d.codePoint < 0x20 || d.codePoint == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(message[i]));
            out += escape;
        } else if (d.codePoint >= 0x80 && d.codePoint < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(d.codePoint));
            out += escape;
        } else {
            out.append(message.substr(i, d.length));
        }
        i += d.length;
    }
    return out;
}

void Report(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, Printable(message).c_str());
}

void ReportFailure(const std::string& picture, const std::string& message)
{
    // "-" names the picture read from standard input.
    const std::string name = picture == "-" ? "standard input" : picture;
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, Printable(name).c_str(),
                 Printable(message).c_str());
}

} // namespace cli
