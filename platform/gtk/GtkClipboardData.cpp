/*
 * Puts a list of typed items on the GTK clipboard and serves them on request. Set copies the items
 * into a heap vector that GTK holds as owner data. Each item's index is the info value of its
 * targets: OnGet uses it to find the bytes, and OnClear deletes the vector when GTK drops the
 * data. The destructor asks GTK to store the data so it can outlive the program.
 */
#include "platform/gtk/internal/GtkClipboardData.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace platform {

namespace {

using Items = std::vector<ClipboardItem>;

bool IsPlainText(const std::string& mime)
{
    // A prefix test, so "text/plain;charset=utf-8" also counts as plain text.
    return mime.rfind("text/plain", 0) == 0;
}

void OnGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owner)
{
    const Items& items = *static_cast<const Items*>(owner);
    // An info value beyond the list is ignored, and the request gets no data.
    if (info >= items.size())
        return;
    const ClipboardItem& item = items[info];
    if (IsPlainText(item.mimeType)) {
        // Converted to whatever text form was asked for.
        gtk_selection_data_set_text(data, item.bytes.data(), static_cast<gint>(item.bytes.size()));
        return;
    }
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar*>(item.bytes.data()),
                           static_cast<gint>(item.bytes.size()));
}

void OnClear(GtkClipboard*, gpointer owner)
{
    // Given to GTK in Set; it is done with it.
    std::unique_ptr<Items>(static_cast<Items*>(owner));
}

} // namespace

GtkClipboardData::~GtkClipboardData()
{
    if (m_owned)
        gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

bool GtkClipboardData::Set(const std::vector<ClipboardItem>& items)
{
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    // Every text target of a plain-text item shares that item's index, so any of them reaches the
    // same bytes.
    for (guint i = 0; i < items.size(); ++i) {
        if (IsPlainText(items[i].mimeType))
            gtk_target_list_add_text_targets(targets, i);
        else
            gtk_target_list_add(targets, gdk_atom_intern(items[i].mimeType.c_str(), FALSE), 0, i);
    }
    gint count = 0;
    GtkTargetEntry* entries = gtk_target_table_new_from_list(targets, &count);
    gtk_target_list_unref(targets);
    auto owned = std::make_unique<Items>(items);
    const bool ok = gtk_clipboard_set_with_data(clipboard, entries, static_cast<guint>(count),
                                                OnGet, OnClear, owned.get()) != FALSE;
    // On failure owned still holds the copy and frees it at the end of Set; on success ownership
    // passes to OnClear.
    if (ok) {
        owned.release(); // OnClear frees it
        gtk_clipboard_set_can_store(clipboard, entries, count);
        m_owned = true;
    }
    gtk_target_table_free(entries, count);
    return ok;
}

} // namespace platform
