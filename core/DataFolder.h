#pragma once

// The folder where Varnolite keeps the page template, the sample picture and
// the last page. It is "Data/" beside the executable; where that cannot be
// created or written (an installed copy under /usr) it is
// $XDG_DATA_HOME/varnolite/Data/ (by default ~/.local/share/varnolite/Data/).
// Folder paths returned here always end in '/'.

#include <string>
#include <string_view>

// The resource type of the embedded files (IDR_SAMPLE_PICTURE and
// IDR_PAGE_TEMPLATE in "res/ResourceIds.h").
inline constexpr const char kEmbeddedFileType[] = "VAZAZA_HTM";

// The data folder for this executable, created when missing. Called at
// start-up and by every conversion, so a folder deleted meanwhile comes back.
std::string GetDataFolder();

// The same for an executable living in `executableDir`.
std::string GetDataFolderFor(const std::string& executableDir);

// The folder holding the running executable, ending in '/'.
std::string GetExecutableDir();

// Creates `path` (one level) unless something of that name exists; true when
// a folder is there afterwards.
bool EnsureFolder(const std::string& path);

// Writes the bytes of embedded resource `id` of `type` to `path`, replacing
// the file as a whole. False when the resource is missing or the file cannot
// be written.
bool WriteEmbeddedFile(int id, const std::string& type, const std::string& path);

// Reads the page template: every line, its line end removed ("\r\n" or "\n"),
// followed by "\n". On failure `pageTemplate` is left empty and false returned.
bool ReadPageTemplate(const std::string& path, std::string& pageTemplate);

// The same reading applied to template bytes already in memory.
std::string PageTemplateFromText(std::string_view text);

// The embedded page template, read as above (empty if it is missing).
std::string EmbeddedPageTemplate();
