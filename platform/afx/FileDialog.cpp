/*
 * Turns CFileDialog's settings into a FileDialogRequest and runs the platform's native dialog. It
 * then reads back the chosen paths and filter. The filter text is split into label and pattern
 * pairs, and extensions are normalised. When saving, a bare file name gets the extension of the
 * chosen filter, or else the default extension. The getters derive the name, the title and the
 * extension from the first chosen path.
 */
#include "platform/afx/FileDialog.h"

#include "platform/afx/internal/NativeDialogOwner.h"
#include "platform/winsys/FrameworkSupport.h"

namespace {

// The text is split on '|' and then taken as label and pattern pairs. For example,
// "Text|*.txt;*.md|All|*.*||" gives the pieces Text, "*.txt;*.md", All, "*.*" and "". The result
// is two filters, and the lone trailing piece is dropped.
std::vector<std::pair<std::string, std::vector<std::string>>> ParseFilter(const std::string& f)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : f) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // A pair of empty pieces, as in "||" followed by more text, ends the list, and nothing
        // after it is read.
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        std::vector<std::string> patterns;
        std::string p;
        // The added ';' flushes the last pattern. Empty patterns from ";;" are skipped.
        for (char c : parts[i + 1] + ";") {
            if (c == ';') {
                if (!p.empty())
                    patterns.push_back(p);
                p.clear();
            } else {
                p += c;
            }
        }
        out.emplace_back(parts[i], patterns);
    }
    return out;
}

// "*.html", ".html" and "html" all mean the extension "html".
std::string CleanExtension(std::string e)
{
    // Leading '*' and '.' are stripped, so "*.*" becomes empty and "*.tar.gz" becomes "tar.gz".
    // Anything that is still a wildcard, or that contains a '/', yields an empty string.
    while (!e.empty() && (e.front() == '*' || e.front() == '.'))
        e.erase(e.begin());
    return e.find_first_of("*?/") == std::string::npos ? e : std::string();
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_open(openFileDialog != FALSE), m_defaultExtension(defaultExtension ? defaultExtension : ""),
      m_fileName(fileName ? fileName : ""), m_filter(filter ? filter : ""), m_parent(parent)
{
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    using namespace platform;
    FileDialogRequest req;
    req.save = !m_open;
    req.allowMultiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    req.overwritePrompt = (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
    req.title = m_ofn.lpstrTitle;
    req.initialFolder = m_ofn.lpstrInitialDir;
    req.initialName = m_fileName;
    req.defaultExtension = CleanExtension(m_defaultExtension);
    req.filters = ParseFilter(m_filter);
    // nFilterIndex is one-based and the request is zero-based. A value of 0 is treated as the
    // first filter.
    req.filterIndex = m_ofn.nFilterIndex > 0 ? static_cast<int>(m_ofn.nFilterIndex) - 1 : 0;
    int chosenFilter = req.filterIndex;
    // The backend writes the filter the user ended on through this pointer.
    req.chosenFilter = &chosenFilter;
    std::optional<std::vector<std::string>> answer;
    RunNativeModal(NativeDialogOwner(m_parent), [&](Backend& backend, NativeId owner) {
        req.owner = owner;
        answer = backend.RunFileDialog(req);
    });
    m_paths.clear();
    // Cancelling or choosing nothing leaves m_paths empty, so every getter returns an empty
    // string.
    if (!answer || answer->empty())
        return IDCANCEL;
    m_paths = *answer;
    // The chosen filter is stored back only when it names a real filter.
    if (chosenFilter >= 0 && chosenFilter < static_cast<int>(req.filters.size()))
        m_ofn.nFilterIndex = static_cast<DWORD>(chosenFilter) + 1;
    // A name typed without an extension gets the chosen filter's when saving,
    // or else the default one.
    std::string extension = req.defaultExtension;
    if (chosenFilter >= 0 && chosenFilter < static_cast<int>(req.filters.size()) &&
        !req.filters[static_cast<size_t>(chosenFilter)].second.empty()) {
        const std::string first =
            CleanExtension(req.filters[static_cast<size_t>(chosenFilter)].second.front());
        if (!first.empty())
            extension = first;
    }
    if (req.save && !extension.empty()) {
        for (std::string& p : m_paths) {
            // Only the last path component is checked for a dot. For example,
            // "/home/u/v1.2/report" with the filter "*.txt" becomes "/home/u/v1.2/report.txt".
            if (BaseName(p).find('.') == std::string::npos)
                p += "." + extension;
        }
    }
    return IDOK;
}

std::string CFileDialog::GetPathName() const
{
    return m_paths.empty() ? std::string() : m_paths.front();
}

std::string CFileDialog::GetFileName() const
{
    return BaseName(GetPathName());
}

std::string CFileDialog::GetFileTitle() const
{
    return FileTitleOf(GetPathName());
}

std::string CFileDialog::FileTitleOf(const std::string& path)
{
    const std::string name = BaseName(path);
    const size_t dot = name.find_last_of('.');
    // A dot at index 0 does not split the name, so ".bashrc" keeps its whole name. "a.tar.gz"
    // gives "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CFileDialog::GetFileExt() const
{
    std::string name = GetFileName();
    size_t dot = name.find_last_of('.');
    // The extension is the text after the last dot, so "a.tar.gz" gives "gz" and ".bashrc" gives
    // "".
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}
