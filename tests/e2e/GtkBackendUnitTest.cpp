// The GTK backend's pure translations: key symbols to virtual keys, filter
// patterns, save names and browser addresses. No display needed.

#include "platform/gtk/internal/GtkBrowserChild.h"
#include "platform/gtk/internal/GtkFileDialog.h"
#include "platform/gtk/internal/GtkKeyMap.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

using namespace platform;

// Table of GDK key symbols and the virtual key VirtualKeyFromKeyval must return for each. Both
// Enter symbols give the same code, the shifted ISO_Left_Tab gives the plain Tab code, a keypad
// arrow gives the same code as the main arrow, lowercase 'a' and uppercase 'Z' both give the
// uppercase letter, digits give their own character, and the dead key gives 0.
TEST(GtkKeyMap, MapsKeysTheProgramUses)
{
    const struct
    {
        unsigned keyval, vk;
    } cases[] = {
        {GDK_KEY_Return, 0x0D},
        {GDK_KEY_KP_Enter, 0x0D},
        {GDK_KEY_Escape, 0x1B},
        {GDK_KEY_Tab, 0x09},
        {GDK_KEY_ISO_Left_Tab, 0x09},
        {GDK_KEY_BackSpace, 0x08},
        {GDK_KEY_Left, 0x25},
        {GDK_KEY_Up, 0x26},
        {GDK_KEY_Right, 0x27},
        {GDK_KEY_Down, 0x28},
        {GDK_KEY_KP_Down, 0x28},
        {GDK_KEY_Page_Up, 0x21},
        {GDK_KEY_Page_Down, 0x22},
        {GDK_KEY_Home, 0x24},
        {GDK_KEY_End, 0x23},
        {GDK_KEY_Delete, 0x2E},
        {GDK_KEY_space, 0x20},
        {GDK_KEY_F1, 0x70},
        {GDK_KEY_F12, 0x7B},
        {GDK_KEY_a, 'A'},
        {GDK_KEY_Z, 'Z'},
        {GDK_KEY_0, '0'},
        {GDK_KEY_9, '9'},
        {GDK_KEY_KP_5, 0x65},
        {GDK_KEY_Shift_R, 0x10},
        {GDK_KEY_Control_L, 0x11},
        {GDK_KEY_Alt_L, 0x12},
        {GDK_KEY_minus, 0xBD},
        {GDK_KEY_period, 0xBE},
        {GDK_KEY_dead_acute, 0},
    };
    // The table rows have no names, so the keyval is streamed in hex into each failure message to
    // show which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromKeyval(c.keyval), c.vk) << "keyval 0x" << std::hex << c.keyval;
}

TEST(GtkFileDialog, PatternsMatchRegardlessOfCase)
{
    // Each letter of the extension becomes a bracket pair of its lower and upper case, and the
    // catch-all "*.*" becomes a bare "*".
    EXPECT_EQ(GtkFileDialog::CaseInsensitivePattern("*.jpg"), "*.[jJ][pP][gG]");
    EXPECT_EQ(GtkFileDialog::CaseInsensitivePattern("*.*"), "*");

    // And GTK's own filter agrees.
    GtkFileFilter* filter = gtk_file_filter_new();
    // gtk_file_filter_new returns a floating reference; sinking it gives the test an ordinary
    // reference, which the g_object_unref at the end releases.
    g_object_ref_sink(filter);
    for (const char* p : {"*.jpg", "*.jpeg", "*.png"})
        gtk_file_filter_add_pattern(filter, GtkFileDialog::CaseInsensitivePattern(p).c_str());
    // Asks GTK's filter about a name the way a chooser does for a plain file: the info carries
    // only a display name, and contains tells GTK that this is the only field filled in.
    auto matches = [&](const char* name) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        return gtk_file_filter_filter(filter, &info) != 0;
    };
    EXPECT_TRUE(matches("holiday.JPG"));
    EXPECT_TRUE(matches("holiday.Jpeg"));
    EXPECT_TRUE(matches("a.png"));
    EXPECT_FALSE(matches("a.gif"));
    // A name that is only the extension fails, because every pattern needs "." before the letters.
    EXPECT_FALSE(matches("jpg"));
    g_object_unref(filter);
}

// WithDefaultExtension appends "." plus the extension only when the last path component has no
// extension of its own. Any existing extension is kept, even one that differs. A dot in a folder
// name does not count. A name that only starts with a dot counts as bare. An empty extension
// leaves the path unchanged.
TEST(GtkFileDialog, DefaultExtensionOnlyForBareNames)
{
    const struct
    {
        const char *path, *ext, *want;
    } cases[] = {
        {"/home/u/page", "html", "/home/u/page.html"},
        {"/home/u/page.htm", "html", "/home/u/page.htm"},
        {"/home/u/page.txt", "html", "/home/u/page.txt"},
        {"/home/u/my.dir/page", "html", "/home/u/my.dir/page.html"},
        {"/home/u/.hidden", "html", "/home/u/.hidden.html"},
        {"/home/u/page", "", "/home/u/page"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GtkFileDialog::WithDefaultExtension(c.path, c.ext), c.want) << c.path;
}

TEST(GtkBrowserChild, PlainPathsBecomeEncodedFileAddresses)
{
    // AddressFor turns an absolute path into a file address, percent-encoding space, '#', '%' and
    // each byte of a UTF-8 character. Addresses that already have a scheme pass through unchanged,
    // and an empty string gives about:blank.
    EXPECT_EQ(GtkBrowserChild::AddressFor("/tmp/Data/sample.html"), "file:///tmp/Data/sample.html");
    EXPECT_EQ(GtkBrowserChild::AddressFor("/tmp/my pages#1/100%.html"),
              "file:///tmp/my%20pages%231/100%25.html");
    EXPECT_EQ(GtkBrowserChild::AddressFor("/tmp/caf\xC3\xA9.html"), "file:///tmp/caf%C3%A9.html");
    EXPECT_EQ(GtkBrowserChild::AddressFor("https://example.org/x"), "https://example.org/x");
    EXPECT_EQ(GtkBrowserChild::AddressFor("file:///tmp/a.html"), "file:///tmp/a.html");
    EXPECT_EQ(GtkBrowserChild::AddressFor(""), "about:blank");
    // A relative path is taken from the working folder.
    gchar* cwd = g_get_current_dir();
    // The expected address is built by GLib's g_filename_to_uri from the current folder, so the
    // check holds wherever the test runs; both GLib strings are released with g_free.
    gchar* uri = g_filename_to_uri((std::string(cwd) + "/rel.html").c_str(), nullptr, nullptr);
    EXPECT_EQ(GtkBrowserChild::AddressFor("rel.html"), uri);
    g_free(uri);
    g_free(cwd);
}
