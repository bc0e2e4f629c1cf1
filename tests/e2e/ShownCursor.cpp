// Prints the cursor the X server shows now: its name (empty for a cursor
// made from an image without one), size and a hash of its pixels.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "shown_cursor: cannot open the display\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "shown_cursor: the server gives no cursor image\n");
        XCloseDisplay(display);
        return 1;
    }
    std::uint64_t hash = 1469598103934665603ULL;
    for (int i = 0; i < image->width * image->height; ++i) {
        hash ^= static_cast<std::uint32_t>(image->pixels[i]);
        hash *= 1099511628211ULL;
    }
    std::printf("name=%s size=%dx%d hash=%016llx\n", image->name != nullptr ? image->name : "",
                image->width, image->height, static_cast<unsigned long long>(hash));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
