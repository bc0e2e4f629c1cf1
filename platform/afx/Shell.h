#pragma once

// The shell: where the program lives, whether a path exists, and opening a
// document or web address in the user's own program for it.

#include "platform/winsys/WindowApi.h"

#include <string>

// Full path of the running executable; empty when it cannot be told.
std::string GetModuleFileName();
BOOL PathFileExists(const char* path);
inline BOOL PathFileExists(const std::string& path)
{
    return PathFileExists(path.c_str());
}

// The user's pictures folder as the desktop names it (XDG_PICTURES_DIR in
// the user's user-dirs.dirs), when it exists; else the home folder. Empty
// only when neither can be told.
std::string GetUserPicturesFolder();

// Only the "open" verb (or none) is known. A web address (http, https,
// mailto, file) or an existing local file is handed to the desktop's default
// program; nothing is ever run through a command line. Returns a value
// above 32 on success, as the platform does, else an error value.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_NOASSOC = 31;
INT_PTR ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                     const char* directory, int show);
// A local path as a file URL, with reserved bytes escaped.
std::string FileUrlFromPath(const std::string& absolutePath);
