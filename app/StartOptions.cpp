/*
 * Turns the program's arguments into one action. Help and version win as soon as they are met. An
 * unknown option, a second picture or an empty name ends parsing as Wrong, with a sentence. "--"
 * ends the options, so any later argument, even one starting with '-', is taken as a picture name.
 */
#include "app/StartOptions.h"

#include "core/ProductInfo.h"
#include "core/codecs/PictureFormats.h"

#include <string_view>

StartOptions StartOptions::Parse(std::span<const char* const> args)
{
    StartOptions options;
    bool optionsEnded = false;
    for (const char* arg : args) {
        const std::string_view a(arg);
        // After "--", "-h" and "--version" are picture names.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (a == "--help" || a == "-h")) {
            options.action = Action::Help;
            return options;
        }
        if (!optionsEnded && (a == "--version" || a == "-V")) {
            options.action = Action::Version;
            return options;
        }
        // The length check lets a lone "-" through as a name; "-x" is Wrong.
        if (!optionsEnded && a.size() > 1 && a.front() == '-') {
            options.action = Action::Wrong;
            options.error = "unknown option \"" + std::string(a) + "\"";
            return options;
        }
        // Checked before the empty case, so an empty argument after a name is reported as a second
        // picture.
        if (!options.picture.empty()) {
            options.action = Action::Wrong;
            options.error = "it shows one picture at a time, and was given \"" + options.picture +
                            "\" and \"" + std::string(a) + "\"";
            return options;
        }
        if (a.empty()) {
            options.action = Action::Wrong;
            options.error = "the picture's name is empty";
            return options;
        }
        options.picture = a;
    }
    return options;
}

std::string StartOptions::Usage()
{
    // The list of readable formats is spliced into the text at run time.
    return std::string("Usage: varnolite [PICTURE]\n"
                       "Opens the Varnolite window: a picture turned into a web page painted\n"
                       "with coloured text, shown as it is made. With PICTURE (") +
           PictureFormatNames() +
           "),\n"
           "that picture is loaded instead of the sample.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "varnolite-convert makes the same pages from the command line.\n"
           "Report bugs at " +
           kProductBugAddress + "\n";
}

std::string StartOptions::VersionLine()
{
    return std::string("varnolite ") + kProductVersion + "\n";
}
