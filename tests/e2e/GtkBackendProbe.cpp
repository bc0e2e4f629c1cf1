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

constexpr int kWidth = 640, kHeight = 480;
constexpr BackendRect kButton{20, 20, 140, 60};
constexpr BackendRect kCaption{20, 70, 280, 100}; // drags the window
constexpr BackendRect kEdit{20, 300, 280, 460};
constexpr BackendRect kBrowser{300, 20, 620, 460};
constexpr std::uint32_t kButtonNormal = 0x0000C0, kButtonHot = 0x00C000, kButtonDown = 0xC00000;

bool Inside(const BackendRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class Probe : public BackendSink
{
public:
    Probe(Backend& backend, std::FILE* log, std::string page, int x, int y)
        : backend_(backend), log_(log), page_(std::move(page)), x_(x), y_(y)
    {
        const size_t slash = page_.find_last_of('/');
        saveFolder_ = slash == std::string::npos ? "." : page_.substr(0, slash);
        pixels_.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const std::uint32_t r = static_cast<std::uint32_t>(px * 255 / (kWidth - 1));
                const std::uint32_t g = static_cast<std::uint32_t>(py * 255 / (kHeight - 1));
                pixels_[static_cast<size_t>(py) * kWidth + px] = (r << 16) | (g << 8) | 0x80;
            }
        }
        backend_.SetSink(this);
        TopLevelParams params;
        params.screenRect = {x_, y_, x_ + kWidth, y_ + kHeight};
        params.title = "Varnolite backend probe";
        window_ = backend_.CreateTopLevel(params);
        PaintButton();
        Present({0, 0, kWidth, kHeight});
        backend_.ShowTopLevel(window_, true);
        edit_ = backend_.CreateEdit(window_, kEdit);
        backend_.SetEditText(edit_, "hello edit");
        backend_.SetEditFont(edit_, "DejaVu Sans", 14);
        browser_ = backend_.CreateBrowser(window_, kBrowser);
        Log("browser %s", browser_ ? "created" : "unavailable");
        if (browser_)
            backend_.NavigateBrowser(browser_, page_);
        backend_.AcceptDrops(window_, true);
        backend_.FocusTopLevel(window_);
        Log("screen %dx%d", backend_.ScreenWidth(), backend_.ScreenHeight());
        Log("ready");
    }

    bool Running() const { return running_; }

    void OnPointerMove(int sx, int sy, unsigned mods) override
    {
        Log("move %d %d mods=%u", sx - x_, sy - y_, mods);
        UpdateButton(sx - x_, sy - y_);
    }
    void OnPointerButton(PointerButton button, bool down, int sx, int sy, unsigned mods,
                         bool dbl) override
    {
        const char* name = button == PointerButton::Left    ? "left"
                           : button == PointerButton::Right ? "right"
                                                            : "middle";
        const int cx = sx - x_, cy = sy - y_;
        Log("button %s %s %d %d mods=%u%s", name, down ? "down" : "up", cx, cy, mods,
            dbl ? " double" : "");
        if (button != PointerButton::Left)
            return;
        if (grabPopup_) {
            if (!down) {
                backend_.DestroyTopLevel(grabPopup_);
                grabPopup_ = 0;
                Log("grabbing pop-up closed");
            }
            return;
        }
        if (down && Inside(kButton, cx, cy)) {
            captured_ = true;
            backend_.GrabPointer(window_);
        } else if (down && Inside(kCaption, cx, cy)) {
            backend_.BeginMoveDrag(window_, sx, sy);
        } else if (down) {
            backend_.FocusTopLevel(window_); // keys back from a native child
        } else if (!down && captured_) {
            captured_ = false;
            backend_.UngrabPointer();
            if (Inside(kButton, cx, cy))
                Log("clicked");
        }
        UpdateButton(cx, cy);
    }
    void OnPointerWheel(int delta, int sx, int sy, unsigned) override
    {
        Log("wheel %d %d %d", delta, sx - x_, sy - y_);
    }
    void OnPointerLeaveAll() override
    {
        Log("leave");
        if (!captured_)
            SetButtonColour(kButtonNormal);
    }
    void OnKey(unsigned vk, bool down, unsigned mods) override
    {
        Log("key 0x%02X %s mods=%u", vk, down ? "down" : "up", mods);
        if (down && vk == 0x1B)
            running_ = false;
        if (down && vk == 0x74 && browser_)
            backend_.NavigateBrowser(browser_, page_);
        if (down && vk == 'P' && !popup_)
            OpenPopup();
        if (down && vk == 'G' && !grabPopup_)
            OpenGrabbingPopup();
        if (down && vk == 'M') {
            const int answer =
                backend_.RunMessageBox(window_, "Replace the page?", "Probe",
                                       MessageBoxKind::Question, MessageBoxButtons::YesNo);
            Log("message box %d", answer);
        }
        if (down && vk == 'S') {
            FileDialogRequest req;
            req.owner = window_;
            req.save = true;
            req.overwritePrompt = true;
            req.defaultExtension = "html";
            req.initialFolder = saveFolder_;
            req.initialName = "saved";
            req.filters = {{"Web pages", {"*.html", "*.htm"}}, {"All files", {"*.*"}}};
            auto result = backend_.RunFileDialog(req);
            Log("save dialog %s", result ? result->front().c_str() : "cancelled");
        }
    }
    void OnText(const std::string& utf8) override { Log("text %s", utf8.c_str()); }
    void OnAppActivate(bool active) override { Log("activate %d", active ? 1 : 0); }
    void OnTopLevelFocus(NativeId, bool focused) override { Log("focus %d", focused ? 1 : 0); }
    void OnCloseRequest(NativeId) override
    {
        Log("close request");
        running_ = false;
    }
    void OnTopLevelMoved(NativeId, int sx, int sy) override
    {
        x_ = sx;
        y_ = sy;
        Log("moved %d %d", sx, sy);
    }
    void OnExpose(NativeId) override { Present({0, 0, kWidth, kHeight}); }
    void OnNativeEditChanged(NativeId) override
    {
        Log("edit changed \"%s\"", backend_.GetEditText(edit_).c_str());
    }
    void OnFilesDropped(NativeId, int sx, int sy, const std::vector<std::string>& uris) override
    {
        std::string list;
        for (const std::string& uri : uris)
            list += " " + uri;
        Log("drop %d %d%s", sx - x_, sy - y_, list.c_str());
    }
    void OnNativeChildFocus(NativeId child, bool focused) override
    {
        Log("child %s focus %d", child == edit_ ? "edit" : "browser", focused ? 1 : 0);
    }

private:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(log_, format, args);
        va_end(args);
        std::fputc('\n', log_);
        std::fflush(log_);
    }

    void UpdateButton(int cx, int cy)
    {
        const bool over = Inside(kButton, cx, cy);
        SetButtonColour(captured_ && over ? kButtonDown : over ? kButtonHot : kButtonNormal);
    }

    void SetButtonColour(std::uint32_t colour)
    {
        if (colour == buttonColour_)
            return;
        buttonColour_ = colour;
        PaintButton();
        Present(kButton);
        Log("button colour %06X", colour);
    }

    void PaintButton()
    {
        for (int y = kButton.top; y < kButton.bottom; ++y)
            for (int x = kButton.left; x < kButton.right; ++x)
                pixels_[static_cast<size_t>(y) * kWidth + x] = buttonColour_;
    }

    // A drop-down-like pop-up at an absolute place on the screen.
    // A pop-up that captures the pointer while it is being made, before it
    // is on the screen.
    void OpenGrabbingPopup()
    {
        grabPixels_.assign(100 * 50, 0x00A0FF);
        TopLevelParams params;
        params.screenRect = {900, 300, 1000, 350};
        params.popup = true;
        params.taskbar = false;
        params.owner = window_;
        grabPopup_ = backend_.CreateTopLevel(params);
        backend_.Present(grabPopup_, SurfaceView{grabPixels_.data(), 100, 50}, {0, 0, 100, 50});
        backend_.GrabPointer(grabPopup_);
        backend_.ShowTopLevel(grabPopup_, true);
        Log("grabbing pop-up shown");
    }

    void OpenPopup()
    {
        popupPixels_.assign(100 * 50, 0xFFA000);
        TopLevelParams params;
        params.screenRect = {900, 100, 1000, 150};
        params.popup = true;
        params.taskbar = false;
        params.owner = window_;
        popup_ = backend_.CreateTopLevel(params);
        backend_.Present(popup_, SurfaceView{popupPixels_.data(), 100, 50}, {0, 0, 100, 50});
        backend_.ShowTopLevel(popup_, true);
        Log("popup shown");
    }

    void Present(const BackendRect& dirty)
    {
        backend_.Present(window_, SurfaceView{pixels_.data(), kWidth, kHeight}, dirty);
    }

    Backend& backend_;
    std::FILE* log_;
    std::string page_;
    std::string saveFolder_;
    int x_, y_;
    std::vector<std::uint32_t> pixels_;
    std::uint32_t buttonColour_ = kButtonNormal;
    std::vector<std::uint32_t> popupPixels_;
    std::vector<std::uint32_t> grabPixels_;
    NativeId window_ = 0, edit_ = 0, browser_ = 0, popup_ = 0, grabPopup_ = 0;
    bool captured_ = false;
    bool running_ = true;
};

} // namespace

int main(int argc, char** argv)
{
    std::string page, logPath;
    int x = 100, y = 100;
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
    std::FILE* log = logPath.empty() ? stdout : std::fopen(logPath.c_str(), "w");
    if (!log) {
        std::fprintf(stderr, "gtk_backend_probe: cannot write %s\n", logPath.c_str());
        return 2;
    }
    std::unique_ptr<Backend> backend = CreateGtkBackend();
    {
        Probe probe(*backend, log, page, x, y);
        while (probe.Running())
            backend->WaitForEvents(-1);
        backend->SetSink(nullptr);
    }
    backend.reset();
    if (log != stdout)
        std::fclose(log);
    return 0;
}
