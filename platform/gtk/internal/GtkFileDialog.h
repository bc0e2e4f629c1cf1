#pragma once

// The open and save dialogs on GtkFileChooserDialog, with Windows-like
// filters (patterns match regardless of case, "*.*" matches every name),
// the default extension added to a bare save name, and the overwrite
// question asked about the name that will really be written.

#include "platform/winsys/Backend.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWindow GtkWindow;

namespace platform {

class GtkFileDialog
{
public:
    GtkFileDialog(const FileDialogRequest& request, GtkWindow* owner);

    // The chosen paths; nullopt when cancelled.
    std::optional<std::vector<std::string>> Run();

    // "*.jpg" -> "*.[jJ][pP][gG]", "*.*" -> "*".
    static std::string CaseInsensitivePattern(const std::string& pattern);
    // The name with ".ext" added when its last component has no extension.
    static std::string WithDefaultExtension(const std::string& path, const std::string& ext);

private:
    const FileDialogRequest& m_request;
    GtkWindow* m_owner;
};

} // namespace platform
