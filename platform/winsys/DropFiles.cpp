/*
 * Turns a file drop from the display into a WM_DROPFILES message. OnFilesDropped keeps only URIs
 * that name local files, finds the deepest window under the point, and climbs to the nearest
 * ancestor with WS_EX_ACCEPTFILES. It then posts that window a handle: the address of a DropObject
 * that m_drops owns. DragQueryFile, DragQueryPoint and DragQueryFileString look the handle up in
 * m_drops until DragFinish erases it. AcceptFiles keeps the style bit and tells the display
 * whether the top-level as a whole takes drops.
 */
#include "platform/winsys/DropFiles.h"

#include "platform/base/RectApi.h"
#include "platform/winsys/internal/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

using rects::Contains;

// The value of one hex digit, or -1 for any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The local path a file URI names; "" for any other URI (the web, another
// host), which a drop of files cannot carry.
std::string PathFromFileUri(const std::string& uri)
{
    constexpr std::string_view kScheme = "file://";
    if (uri.size() <= kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), uri.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return {};
    std::string_view rest = std::string_view(uri).substr(kScheme.size());
    const size_t slash = rest.find('/');
    // With no slash after the host part there is no path.
    if (slash == std::string_view::npos)
        return {};
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return {};
    // The slash is kept as the start of the path.
    rest.remove_prefix(slash);
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Decodes %XX escapes, so "/a%20b" becomes "/a b". A '%' that is not followed by two hex
        // digits is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            break;
        } else {
            path += rest[i];
        }
    }
    // A NUL cannot be part of a path; such a URI names no file.
    if (path.find('\0') != std::string::npos)
        return {};
    return path;
}

} // namespace

void WindowSystem::OnFilesDropped(NativeId topLevel, int screenX, int screenY,
                                  const std::vector<std::string>& uris)
{
    HWND top = FindByNative(topLevel);
    // A drop on a native window that maps to no window here is ignored.
    if (top == nullptr)
        return;
    std::vector<std::string> paths;
    for (const std::string& uri : uris) {
        std::string path = PathFromFileUri(uri);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    // When no URI names a local file, no message is sent.
    if (paths.empty())
        return;
    // The deepest window under the point, found by geometry alone: nothing
    // is sent from inside the backend's call.
    const POINT screen{screenX, screenY};
    HWND under = top;
    for (;;) {
        const POINT o = ClientOriginOnScreen(under);
        const POINT client{screen.x - o.x, screen.y - o.y};
        // The descent stops once the point leaves a window's client area, for instance over its
        // frame.
        if (!Contains(ClientRect(under), client))
            break;
        HWND child = ChildAt(under, client, true);
        if (child == nullptr)
            break;
        under = child;
    }
    HWND target = under;
    // Climbs from the deepest window to the nearest window that takes files, itself included.
    while (target != nullptr && !(target->exStyle & WS_EX_ACCEPTFILES))
        target = target->parent;
    // The drop is refused when no window accepts files or when the target's top-level is disabled.
    if (target == nullptr || !IsEnabled(TopLevelOf(target)))
        return;
    auto drop = std::make_unique<DropObject>();
    drop->paths = std::move(paths);
    const POINT o = ClientOriginOnScreen(target);
    // The point is stored in the target's client coordinates; `inClient` records whether it falls
    // inside that client area.
    drop->point = POINT{screen.x - o.x, screen.y - o.y};
    drop->inClient = Contains(ClientRect(target), drop->point);
    // The handle is the DropObject's own address, and m_drops owns the object.
    HDROP handle = drop.get();
    m_drops.emplace(handle, std::move(drop));
    // If the post fails the object is freed at once; otherwise it lives until DragFinish.
    if (!Post(target, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0))
        m_drops.erase(handle);
}

void WindowSystem::AcceptFiles(HWND h, bool accept)
{
    if (accept)
        h->exStyle |= WS_EX_ACCEPTFILES;
    else
        h->exStyle &= ~WS_EX_ACCEPTFILES;
    HWND top = TopLevelOf(h);
    // The style bit is kept even when the top-level has no native window yet; the display is
    // simply not told.
    if (top == nullptr || !top->top || top->top->native == 0)
        return;
    // The display offers the whole top-level while any window in it takes files.
    bool any = false;
    // Checks every live window, so clearing the bit on one window still leaves drops offered while
    // another window in the same top-level takes them.
    for (HWND w : m_live)
        any = any || (TopLevelOf(w) == top && (w->exStyle & WS_EX_ACCEPTFILES));
    m_backend->AcceptDrops(top->top->native, any);
}

DropObject* WindowSystem::FindDrop(HDROP drop) const
{
    auto it = m_drops.find(drop);
    return it == m_drops.end() ? nullptr : it->second.get();
}

void WindowSystem::FinishDrop(HDROP drop)
{
    m_drops.erase(drop);
}

} // namespace platform

using platform::WindowSystem;

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    WindowSystem* ws = WindowSystem::Running();
    if (ws != nullptr && ws->IsLive(hwnd))
        ws->AcceptFiles(hwnd, accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    WindowSystem* ws = WindowSystem::Running();
    const DropObject* d = ws != nullptr ? ws->FindDrop(drop) : nullptr;
    if (d == nullptr)
        return 0;
    // 0xFFFFFFFF asks for the number of files.
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(d->paths.size());
    if (index >= d->paths.size())
        return 0;
    const std::string& path = d->paths[index];
    if (buffer == nullptr)
        return static_cast<UINT>(path.size());
    // A zero-size buffer gets nothing written, not even a terminator.
    if (size == 0)
        return 0;
    // Truncates to fit: with size 4 and path "/tmp/a", it copies "/tm" and a NUL and returns 3.
    const size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    WindowSystem* ws = WindowSystem::Running();
    const DropObject* d = ws != nullptr ? ws->FindDrop(drop) : nullptr;
    if (d == nullptr || point == nullptr)
        return FALSE;
    *point = d->point;
    // The point is written even when it lies outside the client area; the return value tells which
    // case applies.
    return d->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop)
{
    if (WindowSystem* ws = WindowSystem::Running())
        ws->FinishDrop(drop);
}

std::string DragQueryFileString(HDROP drop, UINT index)
{
    WindowSystem* ws = WindowSystem::Running();
    const DropObject* d = ws != nullptr ? ws->FindDrop(drop) : nullptr;
    if (d == nullptr || index >= d->paths.size())
        return {};
    // Returns a copy of the path, so it stays valid after DragFinish.
    return d->paths[index];
}
