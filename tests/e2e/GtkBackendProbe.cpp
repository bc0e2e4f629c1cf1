// Drives the GTK backend on its own, without the window system: one window
// with a gradient, a "button" that changes colour under hover and press (with
// pointer capture), a native edit and a browser. Every input the backend
// delivers is written to a log, one line per event, for the test script.
//
//   gtk_backend_probe --page FILE --log FILE [--x N --y N]
// Keys: F5 navigates to the page again, P opens a pop-up at (900, 100),
// M asks a yes/no question, S runs the save dialog in the page's folder,
// Escape quits.

#include "platform/gtk/GtkDisplay.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Client-area size in pixels. The pixel buffer, the gradient and every full-window Present are
// sized from these two values.
constexpr int kWidth = 640, kHeight = 480;
// Rectangles are in client coordinates and are tested with Inside; the caption strip lies just
// below the button.
constexpr BackendRect kButton{20, 20, 140, 60};
constexpr BackendRect kCaption{20, 70, 280, 100}; // drags the window
constexpr BackendRect kEdit{20, 300, 280, 460};
constexpr BackendRect kBrowser{300, 20, 620, 460};
// Colours use the same 0xRRGGBB layout the gradient is built with: blue when idle, green under the
// pointer, red while pressed with capture held.
constexpr std::uint32_t kButtonNormal = 0x0000C0, kButtonHot = 0x00C000, kButtonDown = 0xC00000;

bool Inside(const BackendRect& r, int x, int y)
{
    // Half-open test: a point on the right or bottom edge counts as outside, so a point at x ==
    // r.right misses.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Receives every backend callback, logs it, and owns all windows and pixel buffers. The
// constructor builds the interface, and main pumps events until m_running is cleared.
class Probe : public BackendSink
{
public:
    Probe(Backend& backend, std::FILE* log, std::string page, int x, int y)
        : m_backend(backend), m_log(log), m_page(std::move(page)), m_x(x), m_y(y)
    {
        // The save dialog starts in the page's directory: "/tmp/p.html" gives "/tmp", and a bare
        // name with no slash falls back to ".".
        const size_t slash = m_page.find_last_of('/');
        m_saveFolder = slash == std::string::npos ? "." : m_page.substr(0, slash);
        m_pixels.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                // Red rises from left to right and green from top to bottom over the full 0..255
                // range; at px = 639, r = 639*255/639 = 255. Blue stays at 0x80.
                const std::uint32_t r = static_cast<std::uint32_t>(px * 255 / (kWidth - 1));
                const std::uint32_t g = static_cast<std::uint32_t>(py * 255 / (kHeight - 1));
                m_pixels[static_cast<size_t>(py) * kWidth + px] = (r << 16) | (g << 8) | 0x80;
            }
        }
        // The sink is set before any window is created, so events from creation onward reach this
        // object.
        m_backend.SetSink(this);
        TopLevelParams params;
        params.screenRect = {m_x, m_y, m_x + kWidth, m_y + kHeight};
        params.title = "Varnolite backend probe";
        m_window = m_backend.CreateTopLevel(params);
        // The button is painted over the gradient and the whole buffer is presented before the
        // window is shown.
        PaintButton();
        Present({0, 0, kWidth, kHeight});
        m_backend.ShowTopLevel(m_window, true);
        m_edit = m_backend.CreateEdit(m_window, kEdit);
        m_backend.SetEditText(m_edit, "hello edit");
        m_backend.SetEditFont(m_edit, "DejaVu Sans", 14);
        m_browser = m_backend.CreateBrowser(m_window, kBrowser);
        // Browser creation may return 0. In that case the page is never loaded and F5 does
        // nothing.
        Log("browser %s", m_browser ? "created" : "unavailable");
        if (m_browser)
            m_backend.NavigateBrowser(m_browser, m_page);
        m_backend.AcceptDrops(m_window, true);
        m_backend.FocusTopLevel(m_window);
        // The test script reads these lines; "ready" comes last to mark that setup is done.
        Log("screen %dx%d", m_backend.ScreenWidth(), m_backend.ScreenHeight());
        Log("ready");
    }

    bool Running() const { return m_running; }

    void OnPointerMove(int sx, int sy, unsigned mods) override
    {
        // The backend reports screen coordinates. Subtracting the window origin, which
        // OnTopLevelMoved keeps current, gives client coordinates.
        Log("move %d %d mods=%u", sx - m_x, sy - m_y, mods);
        UpdateButton(sx - m_x, sy - m_y);
    }
    void OnPointerButton(PointerButton button, bool down, int sx, int sy, unsigned mods,
                         bool dbl) override
    {
        const char* name = button == PointerButton::Left    ? "left"
                           : button == PointerButton::Right ? "right"
                                                            : "middle";
        const int cx = sx - m_x, cy = sy - m_y;
        Log("button %s %s %d %d mods=%u%s", name, down ? "down" : "up", cx, cy, mods,
            dbl ? " double" : "");
        // Only the left button drives pop-up, capture and button logic; the other buttons are only
        // logged.
        if (button != PointerButton::Left)
            return;
        // While the grabbing pop-up is open, a left press is swallowed and the release closes it,
        // wherever the release happens.
        if (m_grabPopup) {
            if (!down) {
                m_backend.DestroyTopLevel(m_grabPopup);
                m_grabPopup = 0;
                Log("grabbing pop-up closed");
            }
            return;
        }
        // A press on the button captures the pointer so its release still arrives off the button.
        // A press on the caption starts a window move, and any other press takes focus back. A
        // release ends capture and counts as a click only if it is still over the button.
        if (down && Inside(kButton, cx, cy)) {
            m_captured = true;
            m_backend.GrabPointer(m_window);
        } else if (down && Inside(kCaption, cx, cy)) {
            m_backend.BeginMoveDrag(m_window, sx, sy);
        } else if (down) {
            m_backend.FocusTopLevel(m_window); // keys back from a native child
        } else if (!down && m_captured) {
            m_captured = false;
            m_backend.UngrabPointer();
            if (Inside(kButton, cx, cy))
                Log("clicked");
        }
        // Runs after both press and release, so the colour follows the new capture state; for
        // example, a release outside the button returns it to blue.
        UpdateButton(cx, cy);
    }
    void OnPointerWheel(int delta, int sx, int sy, unsigned) override
    {
        Log("wheel %d %d %d", delta, sx - m_x, sy - m_y);
    }
    void OnPointerLeaveAll() override
    {
        Log("leave");
        // While capture is held, the button keeps its colour through a leave and waits for the
        // release.
        if (!m_captured)
            SetButtonColour(kButtonNormal);
    }
    void OnKey(unsigned vk, bool down, unsigned mods) override
    {
        Log("key 0x%02X %s mods=%u", vk, down ? "down" : "up", mods);
        // 0x1B is the Escape key and 0x74 the F5 key from the header's key list; letters are
        // compared as uppercase characters.
        if (down && vk == 0x1B)
            m_running = false;
        if (down && vk == 0x74 && m_browser)
            m_backend.NavigateBrowser(m_browser, m_page);
        // P opens a pop-up only while m_popup is still 0.
        if (down && vk == 'P' && !m_popup)
            OpenPopup();
        if (down && vk == 'G' && !m_grabPopup)
            OpenGrabbingPopup();
        if (down && vk == 'M') {
            const int answer =
                m_backend.RunMessageBox(m_window, "Replace the page?", "Probe",
                                       MessageBoxKind::Question, MessageBoxButtons::YesNo);
            // The backend's answer code is logged as a plain number.
            Log("message box %d", answer);
        }
        if (down && vk == 'S') {
            FileDialogRequest req;
            req.owner = m_window;
            req.save = true;
            req.overwritePrompt = true;
            req.defaultExtension = "html";
            req.initialFolder = m_saveFolder;
            req.initialName = "saved";
            req.filters = {{"Web pages", {"*.html", "*.htm"}}, {"All files", {"*.*"}}};
            // The result is tested like a pointer; when it is set, only the first returned path is
            // logged.
            auto result = m_backend.RunFileDialog(req);
            Log("save dialog %s", result ? result->front().c_str() : "cancelled");
        }
    }
    void OnText(const std::string& utf8) override { Log("text %s", utf8.c_str()); }
    void OnAppActivate(bool active) override { Log("activate %d", active ? 1 : 0); }
    void OnTopLevelFocus(NativeId, bool focused) override { Log("focus %d", focused ? 1 : 0); }
    void OnCloseRequest(NativeId) override
    {
        Log("close request");
        // Closing only stops the loop; teardown happens in main after the loop exits.
        m_running = false;
    }
    void OnTopLevelMoved(NativeId, int sx, int sy) override
    {
        // Keeping the origin current keeps the later screen-to-client conversions correct after
        // moves and move drags.
        m_x = sx;
        m_y = sy;
        Log("moved %d %d", sx, sy);
    }
    // Presents the whole buffer again; m_pixels always holds the current button colour.
    void OnExpose(NativeId) override { Present({0, 0, kWidth, kHeight}); }
    void OnNativeEditChanged(NativeId) override
    {
        Log("edit changed \"%s\"", m_backend.GetEditText(m_edit).c_str());
    }
    void OnFilesDropped(NativeId, int sx, int sy, const std::vector<std::string>& uris) override
    {
        std::string list;
        for (const std::string& uri : uris)
            list += " " + uri;
        Log("drop %d %d%s", sx - m_x, sy - m_y, list.c_str());
    }
    void OnNativeChildFocus(NativeId child, bool focused) override
    {
        // Any child other than the edit is reported as the browser, the only other native child
        // created.
        Log("child %s focus %d", child == m_edit ? "edit" : "browser", focused ? 1 : 0);
    }

private:
    // Writes one line per event and flushes it at once, so the log is up to date while the probe
    // is still running; the format attribute lets the compiler check the arguments.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(m_log, format, args);
        va_end(args);
        std::fputc('\n', m_log);
        std::fflush(m_log);
    }

    void UpdateButton(int cx, int cy)
    {
        const bool over = Inside(kButton, cx, cy);
        // Red only when captured and over the button; captured but dragged off shows blue, and
        // hovering without capture shows green.
        SetButtonColour(m_captured && over ? kButtonDown : over ? kButtonHot : kButtonNormal);
    }

    void SetButtonColour(std::uint32_t colour)
    {
        // Skipping unchanged colours keeps the log to one "button colour" line per real change and
        // avoids needless presents.
        if (colour == m_buttonColour)
            return;
        m_buttonColour = colour;
        PaintButton();
        Present(kButton);
        Log("button colour %06X", colour);
    }

    void PaintButton()
    {
        // Rewrites only the button rectangle, which SetButtonColour then presents alone.
        for (int y = kButton.top; y < kButton.bottom; ++y)
            for (int x = kButton.left; x < kButton.right; ++x)
                m_pixels[static_cast<size_t>(y) * kWidth + x] = m_buttonColour;
    }

    // A drop-down-like pop-up at an absolute place on the screen.
    // A pop-up that captures the pointer while it is being made, before it
    // is on the screen.
    void OpenGrabbingPopup()
    {
        // The 100x50 buffer matches the pop-up's screen rectangle, 900..1000 by 300..350.
        m_grabPixels.assign(100 * 50, 0x00A0FF);
        TopLevelParams params;
        params.screenRect = {900, 300, 1000, 350};
        params.popup = true;
        params.taskbar = false;
        params.owner = m_window;
        m_grabPopup = m_backend.CreateTopLevel(params);
        m_backend.Present(m_grabPopup, SurfaceView{m_grabPixels.data(), 100, 50}, {0, 0, 100, 50});
        m_backend.GrabPointer(m_grabPopup);
        m_backend.ShowTopLevel(m_grabPopup, true);
        Log("grabbing pop-up shown");
    }

    void OpenPopup()
    {
        // Same layout as the grabbing pop-up but orange, with no pointer grab, so the main window
        // keeps getting input.
        m_popupPixels.assign(100 * 50, 0xFFA000);
        TopLevelParams params;
        params.screenRect = {900, 100, 1000, 150};
        params.popup = true;
        params.taskbar = false;
        params.owner = m_window;
        m_popup = m_backend.CreateTopLevel(params);
        m_backend.Present(m_popup, SurfaceView{m_popupPixels.data(), 100, 50}, {0, 0, 100, 50});
        m_backend.ShowTopLevel(m_popup, true);
        Log("popup shown");
    }

    void Present(const BackendRect& dirty)
    {
        // The view points into m_pixels, which must stay kWidth*kHeight in size while the window
        // exists.
        m_backend.Present(m_window, SurfaceView{m_pixels.data(), kWidth, kHeight}, dirty);
    }

    Backend& m_backend;
    std::FILE* m_log;
    std::string m_page;
    std::string m_saveFolder;
    int m_x, m_y;
    std::vector<std::uint32_t> m_pixels;
    std::uint32_t m_buttonColour = kButtonNormal;
    std::vector<std::uint32_t> m_popupPixels;
    std::vector<std::uint32_t> m_grabPixels;
    // 0 means "not created"; the browser and pop-up checks rely on this.
    NativeId m_window = 0, m_edit = 0, m_browser = 0, m_popup = 0, m_grabPopup = 0;
    bool m_captured = false;
    bool m_running = true;
};

} // namespace

int main(int argc, char** argv)
{
    std::string page, logPath;
    int x = 100, y = 100;
    // Arguments are read in pairs: an unknown flag is skipped together with its value, and a
    // trailing lone argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--page"))
            page = argv[i + 1];
        else if (!std::strcmp(argv[i], "--log"))
            logPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--x"))
            x = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--y"))
            y = std::atoi(argv[i + 1]);
    }
    // Without --log, the event lines go to stdout.
    std::FILE* log = logPath.empty() ? stdout : std::fopen(logPath.c_str(), "w");
    if (!log) {
        std::fprintf(stderr, "gtk_backend_probe: cannot write %s\n", logPath.c_str());
        return 2;
    }
    std::unique_ptr<Backend> backend = CreateGtkBackend();
    {
        Probe probe(*backend, log, page, x, y);
        // Each pass lets the backend dispatch events to the probe's handlers; the loop ends once
        // Escape or a close request clears m_running.
        while (probe.Running())
            backend->WaitForEvents(-1);
        // The sink is cleared before the probe is destroyed at the closing brace, so the backend
        // no longer points at it.
        backend->SetSink(nullptr);
    }
    // The backend is destroyed only after the probe that held a reference to it, and the log is
    // closed last.
    backend.reset();
    if (log != stdout)
        std::fclose(log);
    return 0;
}
