/*
 * Wraps a GTK text view as a plain, single-font edit control inside a native child slot. The view
 * sits in a scrolled window that shows no scrollbars. Text, selection and caret scrolling go
 * through the view's buffer, and the font goes through a CSS provider of the view's own. Changes
 * the user makes reach the backend sink through the buffer's changed signal, while SetText raises
 * m_settingText around its own change so that change is not reported.
 */
#include "platform/gtk/internal/GtkEditChild.h"

#include "platform/base/Utf8.h"
#include "platform/gtk/internal/GtkBackend.h"

#include <algorithm>

namespace platform {

namespace {

// A CSS string literal: quotes and backslashes escaped, no line breaks.
std::string CssString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        // Example: a"b\c becomes "a\"b\\c", and any line break is dropped.
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n' || c == '\r')
            continue;
        out += c;
    }
    return out + "\"";
}

} // namespace

GtkEditChild::GtkEditChild(GtkBackend& backend, NativeId id, GtkWidget* fixed,
                           const BackendRect& rect)
    : GtkNativeChild(backend, id)
{
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // The external policy hides both scrollbars but still lets the view scroll, as ScrollCaret
    // needs.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_EXTERNAL,
                                   GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_NONE);
    m_view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_view), GTK_WRAP_NONE);
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(m_view), FALSE);
    // The edit it stands in for takes no drops: a file dropped here goes to
    // the window under it.
    gtk_drag_dest_unset(m_view);
    gtk_container_add(GTK_CONTAINER(scroller), m_view);
    m_buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_view));
    // The extra reference keeps the buffer alive for the destructor, which disconnects its handler
    // and then releases it.
    g_object_ref(m_buffer);
    g_signal_connect(m_buffer, "changed", G_CALLBACK(OnChanged), this);
    m_css = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_view), GTK_STYLE_PROVIDER(m_css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Attach(fixed, scroller, m_view, rect);
}

GtkEditChild::~GtkEditChild()
{
    g_signal_handlers_disconnect_by_data(m_buffer, this);
    g_object_unref(m_buffer);
    g_object_unref(m_css);
}

std::string GtkEditChild::Text() const
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(m_buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(m_buffer, &start, &end, FALSE);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

void GtkEditChild::SetText(const std::string& utf8)
{
    // Invalid UTF-8 would make GTK refuse the whole text; each invalid byte
    // shows as U+FFFD instead.
    const std::string valid = utf8::MakeValid(utf8);
    m_settingText = true;
    gtk_text_buffer_set_text(m_buffer, valid.c_str(), -1);
    m_settingText = false;
}

void GtkEditChild::SetSelection(int start, int end)
{
    // Offsets count characters, not bytes. Example with 10 characters: (3, -1) selects 3..10, and
    // (-5, 4) selects 0..4.
    const int count = gtk_text_buffer_get_char_count(m_buffer);
    if (end < 0 || end > count)
        end = count;
    start = std::clamp(start, 0, count);
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(m_buffer, &a, start);
    gtk_text_buffer_get_iter_at_offset(m_buffer, &b, end);
    // The insertion point sits at the end, as after a drag to the right.
    gtk_text_buffer_select_range(m_buffer, &b, &a);
}

void GtkEditChild::SetFont(const std::string& family, int pixelHeight)
{
    std::string css = "textview { font-family: " + CssString(family) +
                      "; font-size: " + std::to_string(std::max(1, pixelHeight)) + "px; }";
    gtk_css_provider_load_from_data(m_css, css.c_str(), -1, nullptr);
}

void GtkEditChild::ScrollCaret()
{
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(m_view), gtk_text_buffer_get_insert(m_buffer));
}

void GtkEditChild::OnChanged(GtkTextBuffer*, gpointer self)
{
    auto* e = static_cast<GtkEditChild*>(self);
    if (e->m_settingText)
        return;
    if (BackendSink* sink = e->m_backend.Sink())
        sink->OnNativeEditChanged(e->m_id);
}

} // namespace platform
