// Varnolite: turns a picture into a web page drawn with coloured text.

#include "app/ConvertApp.h"
#include "platform/base/StandardDescriptors.h"
#include "platform/gtk/GtkDisplay.h"
#include "platform/winsys/FrameworkSupport.h"

#include <cstdio>
#include <exception>

namespace {
CConvertApp theApp;
}

int main()
{
    EnsureStandardDescriptors();
    try {
        platform::StartWindowSystem(platform::CreateGtkBackend());
        return AfxWinMain();
    } catch (const std::exception& e) {
        // Without a display there is no window to show a message box in.
        std::fprintf(stderr, "varnolite: %s\n", e.what());
        return 1;
    }
}
