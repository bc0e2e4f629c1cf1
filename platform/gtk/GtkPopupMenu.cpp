#include "platform/gtk/internal/GtkPopupMenu.h"

#include <gtk/gtk.h>

namespace platform {

namespace {

struct RunState
{
    GMainLoop* loop = nullptr;
    unsigned chosen = 0;
};

constexpr char kIdKey[] = "varnolite-menu-id";

void OnActivate(GtkMenuItem* item, gpointer data)
{
    auto* state = static_cast<RunState*>(data);
    state->chosen = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kIdKey));
}

void OnDeactivate(GtkMenuShell*, gpointer data)
{
    // The item's activation follows in the same dispatch, before the loop returns.
    g_main_loop_quit(static_cast<RunState*>(data)->loop);
}

// A press at the point, standing in for the input that opened the menu:
// GTK takes its grab with the event's device and time.
GdkEvent* TriggerEvent(GdkWindow* window, int x, int y, std::uint32_t time)
{
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = time;
    event->button.x = x;
    event->button.y = y;
    event->button.button = 3;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    return event;
}

} // namespace

unsigned GtkPopupMenu::Run(GtkWindow* owner, int screenX, int screenY, std::uint32_t eventTime)
{
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    RunState state;
    state.loop = g_main_loop_new(nullptr, FALSE);
    for (const MenuEntry& e : m_entries) {
        GtkWidget* item = nullptr;
        if (e.separator) {
            item = gtk_separator_menu_item_new();
        } else if (e.radio || e.checked) {
            item = gtk_check_menu_item_new_with_label(e.text.c_str());
            gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), e.radio);
            // Set before the handler is connected: setting it activates the item.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), e.checked);
        } else {
            item = gtk_menu_item_new_with_label(e.text.c_str());
        }
        gtk_widget_set_sensitive(item, e.enabled);
        if (!e.separator) {
            g_object_set_data(G_OBJECT(item), kIdKey, GUINT_TO_POINTER(e.id));
            g_signal_connect(item, "activate", G_CALLBACK(OnActivate), &state);
        }
        gtk_widget_show(item);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    g_signal_connect(menu, "deactivate", G_CALLBACK(OnDeactivate), &state);

    GdkWindow* window = owner ? gtk_widget_get_window(GTK_WIDGET(owner)) : nullptr;
    if (window == nullptr)
        window = gdk_get_default_root_window();
    int originX = 0, originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    const GdkRectangle at{screenX - originX, screenY - originY, 1, 1};
    GdkEvent* trigger = TriggerEvent(window, at.x, at.y, eventTime);
    if (owner)
        gtk_menu_set_screen(GTK_MENU(menu), gtk_window_get_screen(owner));
    gtk_menu_popup_at_rect(GTK_MENU(menu), window, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    // A menu that could not take the pointer never shows and never closes.
    if (gtk_widget_get_visible(menu))
        g_main_loop_run(state.loop);
    g_main_loop_unref(state.loop);
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    return state.chosen;
}

} // namespace platform
