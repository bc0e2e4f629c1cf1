#pragma once

// The multi-line edit: a GtkTextView without wrapping in a frameless
// scrolled window that scrolls to follow the caret but shows no bars.

#include "platform/gtk/internal/GtkNativeChild.h"

#include <string>

namespace platform {

class GtkEditChild : public GtkNativeChild
{
public:
    GtkEditChild(GtkBackend& backend, NativeId id, GtkWidget* fixed, const BackendRect& rect);
    ~GtkEditChild() override;

    std::string Text() const;
    void SetText(const std::string& utf8);
    void SetSelection(int start, int end);
    void SetFont(const std::string& family, int pixelHeight);
    void ScrollCaret();

private:
    static void OnChanged(GtkTextBuffer*, gpointer self);

    GtkWidget* m_view = nullptr;
    GtkTextBuffer* m_buffer = nullptr;
    GtkCssProvider* m_css = nullptr;
    bool m_settingText = false;
};

} // namespace platform
