// The clipboard: formats set between OpenClipboard and CloseClipboard go to
// the display together, as one piece of data in several forms.

#include "internal/WindowSystem.h"

#include <vector>

namespace {

// Registered format ids start here: a name's id is kFirstRegistered plus its index in
// RegisteredFormats, so the first name registered gets 0xC000 and the second 0xC001.
constexpr UINT kFirstRegistered = 0xC000;
constexpr char kPlainText[] = "text/plain;charset=utf-8";

// State for one open clipboard. `changed` records whether anything was emptied or added, so that
// closing without a change leaves the display's clipboard alone.
struct ClipboardState
{
    bool open = false;
    bool changed = false;
    std::vector<platform::ClipboardItem> items;
};

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

std::vector<std::string>& RegisteredFormats()
{
    static std::vector<std::string> names;
    return names;
}

// The MIME type of a format, or empty for one never registered.
std::string MimeTypeOf(UINT format)
{
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return kPlainText;
    const std::vector<std::string>& names = RegisteredFormats();
    // With two names registered, 0xC002 gives index 2, which is not below size 2, so it yields
    // empty. Any other format below 0xC000 also yields empty.
    if (format < kFirstRegistered || format - kFirstRegistered >= names.size())
        return {};
    return names[format - kFirstRegistered];
}

} // namespace

UINT RegisterClipboardFormat(const char* name)
{
    // Returns 0 for a null or empty name; 0 lies below kFirstRegistered and so never maps to a
    // registered name.
    if (name == nullptr || *name == '\0')
        return 0;
    std::vector<std::string>& names = RegisteredFormats();
    // Registering the same name again returns its existing id, so each name keeps one id.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return kFirstRegistered + static_cast<UINT>(i);
    }
    names.emplace_back(name);
    return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

BOOL OpenClipboard(HWND)
{
    ClipboardState& s = State();
    if (s.open)
        return FALSE;
    // Opening resets the whole state, so items from an earlier session never carry over. A second
    // open before a close fails and leaves the state untouched.
    s = ClipboardState{};
    s.open = true;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    s.items.clear();
    s.changed = true;
    return TRUE;
}

BOOL SetClipboardData(UINT format, std::string bytes)
{
    ClipboardState& s = State();
    const std::string mime = MimeTypeOf(format);
    if (!s.open || mime.empty())
        return FALSE;
    // CF_TEXT and CF_UNICODETEXT are the same UTF-8 text here.
    for (platform::ClipboardItem& item : s.items) {
        // An item with the same MIME type is overwritten in place, so each type appears at most
        // once. Setting CF_TEXT and then CF_UNICODETEXT leaves a single text item.
        if (item.mimeType == mime) {
            item.bytes = std::move(bytes);
            return TRUE;
        }
    }
    s.items.push_back({mime, std::move(bytes)});
    s.changed = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    using namespace platform;
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    // The clipboard counts as closed before the display is called, so a failing backend still
    // leaves it closed.
    s.open = false;
    if (!s.changed)
        return TRUE;
    WindowSystem* ws = WindowSystem::Running();
    // FALSE when no window system is running or the backend refuses; the items stay here until the
    // next OpenClipboard resets them.
    return ws != nullptr && ws->GetBackend().SetClipboard(s.items);
}
