#pragma once

// Parts of the program kept in modules of their own (the less common picture
// formats, the EXIF reader, the text engine), so that a run maps only the libraries it uses.
// A module is looked for only in places fixed relative to the program
// itself: beside it (a copy of the program with its modules) and in the
// module folder of the prefix it is installed in. Nothing the environment
// says (LD_LIBRARY_PATH, the loader's own search) can point elsewhere.

#include <string>
#include <string_view>

// Every module's entry gives this first: a module of another build is refused.
struct ModuleStamp
{
    const char* version; // the program's version
    int layout;          // bumped when any entry table changes
};

inline constexpr int kModuleLayout = 3;

struct LoadedModule
{
    const void* entry = nullptr; // what the module's entry function returned
    bool missing = false;        // no file of that name in either place
    std::string error;           // why there is no entry: a clause, in plain words
};

// Opens module `file` ("varnolite-text.so") once per process and calls its
// entry function `symbol`, which returns a table starting with a ModuleStamp.
// A module once opened stays: writers and decoders it made may outlive any use.
LoadedModule LoadModule(std::string_view file, const char* symbol);

// Where the installed program keeps its modules, as the user would look for it.
std::string ModuleFolder();

// Why `loaded` (module `file`) gave nothing, in a sentence for the user:
// "<task> needs varnolite's <module>, which is not installed beside the
// program: …".
std::string ModuleUnavailable(std::string_view task, std::string_view module, std::string_view file,
                              const LoadedModule& loaded);
