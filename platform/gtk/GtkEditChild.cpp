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
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_EXTERNAL,
                                   GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_NONE);
    view_ = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_NONE);
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(view_), FALSE);
    gtk_container_add(GTK_CONTAINER(scroller), view_);
    buffer_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
    g_object_ref(buffer_);
    g_signal_connect(buffer_, "changed", G_CALLBACK(OnChanged), this);
    css_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(view_), GTK_STYLE_PROVIDER(css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Attach(fixed, scroller, view_, rect);
}

GtkEditChild::~GtkEditChild()
{
    g_signal_handlers_disconnect_by_data(buffer_, this);
    g_object_unref(buffer_);
    g_object_unref(css_);
}

std::string GtkEditChild::Text() const
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer_, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer_, &start, &end, FALSE);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

void GtkEditChild::SetText(const std::string& utf8)
{
    // Invalid UTF-8 would make GTK refuse the whole text; each invalid byte
    // shows as U+FFFD instead.
    const std::string valid = utf8::MakeValid(utf8);
    settingText_ = true;
    gtk_text_buffer_set_text(buffer_, valid.c_str(), -1);
    settingText_ = false;
}

void GtkEditChild::SetSelection(int start, int end)
{
    const int count = gtk_text_buffer_get_char_count(buffer_);
    if (end < 0 || end > count)
        end = count;
    start = std::clamp(start, 0, count);
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer_, &a, start);
    gtk_text_buffer_get_iter_at_offset(buffer_, &b, end);
    // The insertion point sits at the end, as after a drag to the right.
    gtk_text_buffer_select_range(buffer_, &b, &a);
}

void GtkEditChild::SetFont(const std::string& family, int pixelHeight)
{
    std::string css = "textview { font-family: " + CssString(family) +
                      "; font-size: " + std::to_string(std::max(1, pixelHeight)) + "px; }";
    gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
}

void GtkEditChild::ScrollCaret()
{
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view_), gtk_text_buffer_get_insert(buffer_));
}

void GtkEditChild::OnChanged(GtkTextBuffer*, gpointer self)
{
    auto* e = static_cast<GtkEditChild*>(self);
    if (e->settingText_)
        return;
    if (BackendSink* sink = e->backend_.Sink())
        sink->OnNativeEditChanged(e->id_);
}

} // namespace platform
