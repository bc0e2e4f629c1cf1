// Varnolite: turns a picture into a web page drawn with coloured text.

#include "app/ConvertApp.h"
#include "app/StartOptions.h"
#include "platform/base/StandardDescriptors.h"
#include "platform/gtk/GtkDisplay.h"
#include "platform/winsys/FrameworkSupport.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <system_error>

namespace {
CConvertApp theApp;
}

int main(int argc, char** argv)
{
    EnsureStandardDescriptors();
    // Help and the version need no display.
    const StartOptions options = StartOptions::Parse(
        std::span<const char* const>(argv + 1, argc > 1 ? static_cast<size_t>(argc - 1) : 0));
    switch (options.action) {
    case StartOptions::Action::Help:
        std::fputs(StartOptions::Usage().c_str(), stdout);
        return 0;
    case StartOptions::Action::Version:
        std::fputs(StartOptions::VersionLine().c_str(), stdout);
        return 0;
    case StartOptions::Action::Wrong:
        std::fprintf(stderr, "varnolite: %s. Try \"varnolite --help\".\n", options.error.c_str());
        return 2;
    case StartOptions::Action::Run:
        break;
    }
    if (!options.picture.empty()) {
        // Absolute, so that its folder is known to the dialogs whatever the
        // working folder.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(options.picture, ec);
        theApp.SetStartPicture(ec ? options.picture : absolute.string());
    }
    try {
        platform::StartWindowSystem(platform::CreateGtkBackend());
        return AfxWinMain();
    } catch (const std::exception& e) {
        // Without a display there is no window to show a message box in.
        std::fprintf(stderr, "varnolite: %s\n", e.what());
        return 1;
    }
}
