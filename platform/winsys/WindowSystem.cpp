// The window system: the running instance, its start and reset, and the
// window classes. The rest of the class is split by concern over
// WindowSystemTree.cpp (windows and geometry), WindowSystemLoop.cpp (messages
// and the loop), WindowSystemInput.cpp (pointer and keys), WindowSystemFocus.cpp
// (capture, focus, activation), WindowSystemTimers.cpp and WindowSystemPaint.cpp.

#include "platform/winsys/internal/WindowSystem.h"
#include "platform/winsys/internal/WindowSystemShared.h"

#include "platform/gdi/GdiSystem.h"

#include <cctype>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

std::unique_ptr<WindowSystem>& Instance()
{
    static std::unique_ptr<WindowSystem> instance;
    return instance;
}

} // namespace

std::string ClassKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

WindowSystem& WindowSystem::Get()
{
    auto& inst = Instance();
    if (!inst)
        throw std::logic_error("the window system was not started on a display");
    return *inst;
}

WindowSystem* WindowSystem::Running()
{
    return Instance().get();
}

void WindowSystem::Reset(std::unique_ptr<Backend> backend)
{
    auto& inst = Instance();
    if (inst)
        inst->DestroyAll(); // while it is still the one Get() returns
    inst.reset();
    inst = std::make_unique<WindowSystem>(std::move(backend));
}

void WindowSystem::DestroyAll()
{
    while (!m_desktop.children.empty()) {
        HWND h = m_desktop.children.front();
        if (!Destroy(h))
            m_desktop.children.erase(m_desktop.children.begin());
    }
    m_posted.clear();
    {
        const std::lock_guard<std::mutex> lock(m_foreignMutex);
        m_foreignPosted.clear();
        m_hasForeign = false;
    }
    m_input.clear();
    m_timers.clear();
}

WindowSystem::WindowSystem(std::unique_ptr<Backend> backend) : m_backend(std::move(backend))
{
    m_startMs = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
    m_backend->SetSink(this);
    SetScreenSize(m_backend->ScreenWidth(), m_backend->ScreenHeight());
    m_desktop.rect = RECT{0, 0, m_backend->ScreenWidth(), m_backend->ScreenHeight()};
    m_desktop.style = WS_VISIBLE;
    m_live.insert(&m_desktop);
    InitBuiltinClasses();
}

WindowSystem::~WindowSystem()
{
    // Windows left at shutdown still get their destruction messages.
    DestroyAll();
    // The desktop's wrapper asks whether its window is live as it goes, so it
    // must go while the set it asks still exists.
    m_desktop.temporary.reset();
    m_backend->SetSink(nullptr);
}

void WindowSystem::InitBuiltinClasses()
{
    HCURSOR arrow = SystemCursorHandle(SystemCursor::Arrow);
    auto add = [&](const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH brush) {
        WNDCLASS wc;
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.hCursor = cursor;
        wc.hbrBackground = brush;
        wc.lpszClassName = name;
        Register(wc);
    };
    auto sys = [](int index) {
        return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
    };
    add("AfxWnd", nullptr, CS_HREDRAW | CS_VREDRAW, arrow, nullptr);
    add(WC_BUTTON, ButtonProc, CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, arrow, nullptr);
    add(WC_EDIT, EditProc, CS_PARENTDC, SystemCursorHandle(SystemCursor::IBeam), nullptr);
    add(WC_LISTBOX, ListBoxProc, CS_PARENTDC, arrow, sys(COLOR_WINDOW));
    add(TRACKBAR_CLASS, TrackbarProc, CS_HREDRAW | CS_VREDRAW, arrow, nullptr);
    add(TOOLTIPS_CLASS, TooltipProc, CS_SAVEBITS, arrow, nullptr);
    add(WC_DIALOG, DialogProc, CS_SAVEBITS, arrow, sys(COLOR_BTNFACE));
}

const WindowClass* WindowSystem::FindClass(const std::string& name) const
{
    auto it = m_classes.find(ClassKey(name));
    return it == m_classes.end() ? nullptr : it->second.get();
}

ATOM WindowSystem::Register(const WNDCLASS& wc)
{
    if (wc.lpszClassName == nullptr || *wc.lpszClassName == '\0')
        return 0;
    std::string key = ClassKey(wc.lpszClassName);
    if (m_classes.count(key))
        return 0; // already registered, as the platform answers
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->wc = wc;
    cls->wc.lpszClassName = cls->name.c_str();
    if (cls->wc.lpfnWndProc == nullptr)
        cls->wc.lpfnWndProc = ::DefWindowProc;
    m_classes[key] = std::move(cls);
    return static_cast<ATOM>(m_classes.size());
}

bool WindowSystem::Unregister(const std::string& name)
{
    std::string key = ClassKey(name);
    auto it = m_classes.find(key);
    if (it == m_classes.end())
        return false;
    for (HWND h : m_live) {
        if (h->cls == it->second.get())
            return false; // still in use
    }
    m_classes.erase(it);
    return true;
}

} // namespace platform
