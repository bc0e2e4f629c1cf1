/*
 * Runs a modal GTK file chooser for open or save from a FileDialogRequest and returns the chosen
 * local paths, or no value on cancel. Run builds the dialog and applies the request's title, start
 * folder or name, and filters. It then loops on the dialog until an answer is accepted: a save
 * keeps one path, adds the extension implied by the chosen filter or the default one, and is
 * checked by its own overwrite prompt. Filter patterns are rewritten to match letters in either
 * case, and FitToScreen caps the dialog at the work area of its monitor.
 */
#include "platform/gtk/internal/GtkFileDialog.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace platform {

namespace {

bool ConfirmOverwrite(GtkWindow* parent, const std::string& path)
{
    gchar* base = g_path_get_basename(path.c_str());
    gchar* display = g_filename_display_name(base);
    GtkWidget* ask = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s already exists.\nDo you want to replace it?",
        display);
    g_free(display);
    g_free(base);
    gtk_window_set_title(GTK_WINDOW(ask), "Confirm Save As");
    gtk_dialog_set_default_response(GTK_DIALOG(ask), GTK_RESPONSE_NO);
    // Only Yes confirms; No, which is the default, or closing the prompt returns false.
    const bool yes = gtk_dialog_run(GTK_DIALOG(ask)) == GTK_RESPONSE_YES;
    gtk_widget_destroy(ask);
    return yes;
}

// The chooser opens at the size it last had, or at one of its own making,
// which a small screen may not hold: never larger than the work area of the
// monitor it opens on.
void FitToScreen(GtkWindow* dialog, GtkWindow* owner)
{
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(dialog));
    GdkWindow* near = owner ? gtk_widget_get_window(GTK_WIDGET(owner)) : nullptr;
    // The monitor falls back from the owner's to the primary one and then to the first; with none,
    // the dialog is left as it is.
    GdkMonitor* monitor = near ? gdk_display_get_monitor_at_window(display, near)
                               : gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    GdkGeometry limits{};
    limits.max_width = area.width;
    limits.max_height = area.height;
    gtk_window_set_geometry_hints(dialog, nullptr, &limits, GDK_HINT_MAX_SIZE);
    gint width = 0, height = 0;
    gtk_window_get_default_size(dialog, &width, &height);
    // Example: a 1200x900 default in a 1024x768 work area becomes 1024x768, while an unset default
    // of -1 stays -1.
    gtk_window_set_default_size(dialog, std::min(width, area.width), std::min(height, area.height));
}

} // namespace

GtkFileDialog::GtkFileDialog(const FileDialogRequest& request, GtkWindow* owner)
    : m_request(request), m_owner(owner)
{
}

std::string GtkFileDialog::CaseInsensitivePattern(const std::string& pattern)
{
    // *.* becomes *, so files with no extension match too; otherwise each ASCII letter becomes a
    // bracket pair, so *.txt gives *.[tT][xX][tT].
    if (pattern == "*.*")
        return "*";
    std::string out;
    for (unsigned char c : pattern) {
        if (g_ascii_isalpha(c)) {
            out += '[';
            out += static_cast<char>(g_ascii_tolower(c));
            out += static_cast<char>(g_ascii_toupper(c));
            out += ']';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string GtkFileDialog::WithDefaultExtension(const std::string& path, const std::string& ext)
{
    if (ext.empty())
        return path;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot names a hidden file; it is not an extension.
    if (name.empty() || name.find('.', 1) != std::string::npos)
        return path;
    return path + "." + ext;
}

std::optional<std::vector<std::string>> GtkFileDialog::Run()
{
    const bool save = m_request.save;
    std::string title = m_request.title;
    if (title.empty())
        title = save ? "Save As" : "Open";
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        title.c_str(), m_owner, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    FitToScreen(GTK_WINDOW(dialog), m_owner);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, !save && m_request.allowMultiple);
    // Asked below, about the name with its extension added.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);

    if (!m_request.initialFolder.empty())
        gtk_file_chooser_set_current_folder(chooser, m_request.initialFolder.c_str());
    if (!m_request.initialName.empty()) {
        // A name with a slash selects that file and its folder. A bare name is set only for a
        // save, since only the save chooser takes a typed name.
        if (m_request.initialName.find('/') != std::string::npos)
            gtk_file_chooser_set_filename(chooser, m_request.initialName.c_str());
        else if (save)
            gtk_file_chooser_set_current_name(chooser, m_request.initialName.c_str());
    }

    std::vector<GtkFileFilter*> filters;
    for (const auto& [label, patterns] : m_request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, label.c_str());
        for (const std::string& p : patterns)
            gtk_file_filter_add_pattern(filter, CaseInsensitivePattern(p).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
        filters.push_back(filter);
    }
    if (!filters.empty()) {
        // Example with three filters: a filterIndex of 5 selects the last one and -1 selects the
        // first.
        const size_t index = static_cast<size_t>(
            std::clamp(m_request.filterIndex, 0, static_cast<int>(filters.size()) - 1));
        gtk_file_chooser_set_filter(chooser, filters[index]);
    }

    std::optional<std::vector<std::string>> result;
    // Cancel or closing ends the loop with no result; an accept with no paths, or a declined
    // overwrite, shows the dialog again.
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        std::vector<std::string> paths;
        GSList* names = gtk_file_chooser_get_filenames(chooser);
        for (GSList* n = names; n; n = n->next)
            paths.emplace_back(static_cast<const char*>(n->data));
        g_slist_free_full(names, g_free);
        if (paths.empty())
            continue;
        // The filter chosen last decides the extension a bare name gets.
        std::string extension = m_request.defaultExtension;
        const auto chosen =
            std::find(filters.begin(), filters.end(), gtk_file_chooser_get_filter(chooser));
        if (chosen != filters.end()) {
            // filters was filled in the order of m_request.filters, so the same index also finds
            // the request's patterns.
            const size_t index = static_cast<size_t>(chosen - filters.begin());
            if (m_request.chosenFilter != nullptr)
                *m_request.chosenFilter = static_cast<int>(index);
            const auto& patterns = m_request.filters[index].second;
            // An extension comes only from a first pattern of the form *.ext with no further
            // wildcard: *.md gives md, while *.* or *.tar.* keep the default.
            if (!patterns.empty() && patterns.front().rfind("*.", 0) == 0 &&
                patterns.front().find_first_of("*?", 2) == std::string::npos)
                extension = patterns.front().substr(2);
        }
        if (save) {
            // A save answers with a single path, and the overwrite check runs on the name after
            // its extension has been added.
            paths.resize(1);
            paths[0] = WithDefaultExtension(paths[0], extension);
            if (m_request.overwritePrompt && g_file_test(paths[0].c_str(), G_FILE_TEST_EXISTS) &&
                !ConfirmOverwrite(GTK_WINDOW(dialog), paths[0]))
                continue;
        }
        result = std::move(paths);
        break;
    }
    gtk_widget_destroy(dialog);
    return result;
}

} // namespace platform
