#pragma once

// The folder where Varnolite keeps the page template, the sample picture and
// the last page. It is "Data/" beside the executable, except:
// - an installed copy keeps it in $XDG_DATA_HOME/varnolite/Data/ (by default
//   ~/.local/share/varnolite/Data/). A copy is installed when its folder is
//   named "bin" and the install's desktop entry lies beside that folder, in
//   ../share/applications/ (wherever the prefix is);
// - where "Data/" beside the executable cannot be created or written, the
//   same user folder is used, and the program says so once on stderr.
// Folder paths returned here always end in '/'.

#include <string>
#include <string_view>

// The resource type of the embedded files (IDR_SAMPLE_PICTURE and
// IDR_PAGE_TEMPLATE in "res/ResourceIds.h").
inline constexpr const char kEmbeddedFileType[] = "VAZAZA_HTM";

// The data folder for this executable, created when missing with all its
// fixed contents. Called at start-up and by every conversion, so a folder
// deleted meanwhile comes back whole.
std::string GetDataFolder();

// Why the data folder is where it is.
enum class DataFolderPlace { BesideExecutable, Installed, FallBack };

// The same for an executable living in `executableDir`; says why in `place`.
std::string GetDataFolderFor(const std::string& executableDir, DataFolderPlace* place = nullptr);

// Whether the executable in `executableDir` is an installed copy (above).
bool IsInstalledCopy(const std::string& executableDir);

// Puts back what is missing of the folder's fixed contents: the folder,
// "images/", the page template and the sample picture. Files that are there
// are left alone.
void RestoreDataFolder(const std::string& folder);

// The folder holding the running executable, ending in '/'.
std::string GetExecutableDir();

// Creates `path`, and any missing folder above it, unless something of that
// name exists; true when a folder is there afterwards.
bool EnsureFolder(const std::string& path);

// The file that stands where `folder`, or a folder above it, must be; empty
// when there is none.
std::string FileInPlaceOfFolder(const std::string& folder);

// Writes the bytes of embedded resource `id` of `type` to `path`, replacing
// the file as a whole, unflushed: the program makes it again at every start.
// False when the resource is missing or the file cannot be written.
bool WriteEmbeddedFile(int id, const std::string& type, const std::string& path);

// Reads the page template: every line, its line end removed ("\r\n" or "\n"),
// followed by "\n". On failure `pageTemplate` is left empty and false returned.
bool ReadPageTemplate(const std::string& path, std::string& pageTemplate);

// The same reading applied to template bytes already in memory.
std::string PageTemplateFromText(std::string_view text);

// The embedded page template, read as above (empty if it is missing).
std::string EmbeddedPageTemplate();
