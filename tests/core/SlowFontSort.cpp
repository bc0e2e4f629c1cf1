// Preloaded into the converter: fontconfig's font sorting, which pango runs on
// a thread of its own, takes a while, as it can on a loaded machine. Whatever
// that thread still holds when the program ends is then easy to see.

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <unistd.h>

extern "C" FcFontSet* FcFontSetSort(FcConfig* config, FcFontSet** sets, int nsets, FcPattern* p,
                                    FcBool trim, FcCharSet** csp, FcResult* result)
{
    using Sort =
        FcFontSet* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcBool, FcCharSet**, FcResult*);
    // The converter loads fontconfig with its text engine, privately, so the
    // real function is found in that copy rather than after this library.
    static const auto real = [] {
        void* found = dlsym(RTLD_NEXT, "FcFontSetSort");
        if (found == nullptr)
            if (void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD))
                found = dlsym(library, "FcFontSetSort");
        return reinterpret_cast<Sort>(found);
    }();
    usleep(300'000);
    return real(config, sets, nsets, p, trim, csp, result);
}
