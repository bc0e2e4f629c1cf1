#pragma once

// The product's fixed facts, shared by the page footer, the window's link
// area and the command-line converter.
inline constexpr const char kProductName[] = "Varnolite";
inline constexpr const char kProductVersion[] = "1.2.4";
// The product web address (at most 22 characters: the link is stored in two 22-entry tables).
inline constexpr const char kProductWebAddress[] = "https://varnolite.org/";
// The desktop's name for the program: its .desktop, metainfo and icon files
// are named after it (the build reads it from here).
inline constexpr const char kApplicationId[] = "org.varnolite.Varnolite";
