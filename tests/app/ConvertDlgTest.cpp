// The main window on the headless display, driven as a user drives it: its
// start-up files, the four commands with their dialogs, the face it paints,
// the caption buttons, the drag band and the footer link.
//
// The data folder lives beside the executable, so every test runs in a
// process of its own started from a fresh folder: the test binary is linked
// (or copied) there and runs just that one test.

#include "app/ConvertDlg.h"
#include "controls/ComboDropDown.h"
#include "core/codecs/PictureFormats.h"

#include "controls/ColourGridWnd.h"

#include "core/ProductInfo.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
#include "core/page/PageFile.h"
#include "core/picture/CxImage.h"
#include "platform/afx/SelectedBitmap.h"
#include "platform/afx/Shell.h"
#include "platform/afx/WinApp.h"
#include "platform/gdi/GdiPlus.h"
#include "platform/winsys/WindowApi.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShellQuote.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fixtures::Rgba;
using platform::TestHarness;

// ---- a fresh executable folder per test ------------------------------------------

constexpr const char kFolderVariable[] = "VARNOLITE_PROGRAM_TEST_FOLDER";

bool InPrivateFolder()
{
    const char* folder = std::getenv(kFolderVariable);
    return folder != nullptr && GetExecutableDir() == folder;
}

void MakeWritable(const fs::path& root)
{
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

// In the test process that ctest started: runs the current test again in a
// fresh folder and reports its outcome; true there. False in that second
// process, which goes on with the test itself. With `withoutModules`, the
// copy sits in bin/ of an installed-like prefix whose modules' folder lacks
// the modules named.
bool RanInPrivateFolder(const std::vector<std::string>& withoutModules = {})
{
    if (InPrivateFolder())
        return false;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const fs::path self = GetModuleFileName();
    std::string pattern = (self.parent_path() / "program-test.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a folder beside " << self;
        return true;
    }
    const fs::path root = pattern;
    fs::path folder = root;
    std::error_code ec;
    if (!withoutModules.empty()) {
        folder = root / "bin";
        const fs::path modules = self.parent_path() / VARNOLITE_MODULE_DIR;
        const fs::path kept = root / VARNOLITE_MODULE_DIR;
        fs::create_directories(folder, ec);
        fs::create_directories(kept, ec);
        for (const auto& entry : fs::directory_iterator(modules, ec)) {
            const std::string name = entry.path().filename().string();
            if (std::find(withoutModules.begin(), withoutModules.end(), name) ==
                withoutModules.end())
                fs::create_symlink(fs::canonical(entry.path()), kept / name, ec);
        }
        if (ec) {
            ADD_FAILURE() << "cannot lay out the modules in " << kept << ": " << ec.message();
            fs::remove_all(root, ec);
            return true;
        }
    }
    const fs::path copy = folder / self.filename();
    fs::create_hard_link(self, copy, ec);
    if (ec)
        fs::copy_file(self, copy, ec);
    if (ec) {
        ADD_FAILURE() << "cannot place the test program in " << folder << ": " << ec.message();
        fs::remove_all(root, ec);
        return true;
    }
    const std::string folderText = folder.string() + "/";
    const std::string dataHome = folder.string() + "/user-data";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(kFolderVariable, folderText.c_str(), 1);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        const std::string program = copy.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()),
                        nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test failed in its own folder (status " << status << ")";
    MakeWritable(root);
    fs::remove_all(root, ec);
    return true;
}

#define RUN_IN_FRESH_FOLDER()                                                                      \
    if (RanInPrivateFolder())                                                                      \
    return

// ---- helpers ---------------------------------------------------------------------------------

std::string Bytes(std::span<const unsigned char> bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string Embedded(int id)
{
    auto bytes = res::FindEmbedded(id, kEmbeddedFileType);
    return bytes ? Bytes(*bytes) : std::string();
}

bool Exists(const std::string& path)
{
    return fs::exists(path);
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// The characters of the first `n` cells of a page.
std::string CellText(const std::string& page, size_t n)
{
    std::string text;
    const std::string open = "<Font color=#";
    for (size_t pos = page.find(open); pos != std::string::npos && text.size() < n;
         pos = page.find(open, pos + 1)) {
        const size_t close = page.find("</Font>", pos);
        const size_t start = pos + open.size() + 7;
        if (close == std::string::npos || close < start)
            break;
        text += page.substr(start, close - start);
    }
    return text;
}

// Reaches what a user cannot name: the text box window and the panel.
class CProgramDlg : public CConvertDlg
{
public:
    CEdit& TextBox() { return m_textBox; }
    CImagePanel& Panel() { return m_panel; }
    CFontComboBox& FontBox() { return m_fontCombo; }
    // Load Image after its dialog, without the loop running afterwards: the
    // worker's picture cannot have been taken yet.
    void LoadFile(const std::string& path) { LoadImageFile(path); }
    CLookDlg& LookDialog() { return m_lookDlg; }
    const ConversionSettings& LastSettings() const { return m_lastSettings; }
};

// GDI+ runs for the main window's whole life, as the application starts it.
class GdiPlusSession
{
public:
    GdiPlusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    ~GdiPlusSession() { Gdiplus::GdiplusShutdown(m_token); }
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;

private:
    ULONG_PTR m_token = 0;
};

// The main window, started as the program starts it (modeless here, so the
// test can drive it between steps; the modal runs are tested on their own).
class Program
{
public:
    // With `startPicture` as if given on the command line.
    explicit Program(const std::string& startPicture = {})
    {
        dialog.SetStartPicture(startPicture);
        dialog.Create(CConvertDlg::IDD);
        h.Pump();
        WaitForDecode(); // the sample picture
        WaitForPage();
    }

    GdiPlusSession gdiplus;
    TestHarness h;
    CProgramDlg dialog;
    const std::string folder = GetExecutableDir();
    const std::string data = folder + "Data/";
    const std::string page = data + "sample.html";

    void Click(UINT id)
    {
        CWnd* button = dialog.GetDlgItem(static_cast<int>(id));
        ASSERT_NE(button, nullptr) << "no control " << id;
        CRect rc;
        button->GetClientRect(&rc);
        h.Click(*button, rc.Width() / 2, rc.Height() / 2);
        // A page built from a picture's file arrives after the click.
        WaitForPage();
    }
    platform::HeadlessBackend::EditModel& Edit() { return *h.EditOf(dialog.TextBox()); }
    // Replaces the whole text as a user would: select all, type.
    void TypeText(const std::string& text)
    {
        dialog.TextBox().SetFocus();
        dialog.TextBox().SetSel(0, -1);
        if (text.empty())
            h.Key(VK_BACK);
        else
            h.Type(text);
    }
    std::string PageOnDisk() const { return fixtures::ReadFile(page); }
    // Crop Image, and the loop run until its picture has decoded and the
    // dialog it opens (if any) has closed.
    void ClickCrop()
    {
        Click(CConvertDlg::IDC_CROP_IMAGE);
        WaitForDecode();
        h.Pump();
    }
    // Runs the loop until the page built from a picture's file has arrived.
    void WaitForPage()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dialog.PageBuilding() && std::chrono::steady_clock::now() < deadline) {
            h.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(dialog.PageBuilding()) << "the page never arrived";
    }
    // Runs the loop until the panel has taken the worker's picture.
    void WaitForDecode()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dialog.Panel().Decoding() && std::chrono::steady_clock::now() < deadline) {
            h.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(dialog.Panel().Decoding()) << "the decode never ended";
    }
};

// ---- start-up --------------------------------------------------------------------------------

TEST(ConvertDlgStartUp, FreshFolderGetsTemplateSamplePictureAndFirstPage)
{
    RUN_IN_FRESH_FOLDER();
    const std::string data = GetExecutableDir() + "Data/";
    ASSERT_FALSE(Exists(data));
    {
        Program p;
        const std::string tmpl = fixtures::ReadFile(data + "sample.txt");
        EXPECT_EQ(tmpl, Embedded(IDR_PAGE_TEMPLATE));
        EXPECT_EQ(Count(tmpl, "\r\n"), 24u) << "25 lines in CR LF, none after the last";
        EXPECT_EQ(tmpl.substr(tmpl.size() - 7), "</html>");
        EXPECT_TRUE(fs::is_directory(data + "images"));
        EXPECT_EQ(fixtures::ReadFile(data + "images/sample.png"), Embedded(IDR_SAMPLE_PICTURE));

        // The first page: the sample at the start-up settings, 38 rows of 105 cells.
        const std::string& page = p.dialog.lastPage;
        EXPECT_EQ(Count(page, "<Font color=#"), 38u * 105u);
        EXPECT_EQ(Count(page, "<br>\n"), 38u);
        EXPECT_NE(page.find("<title>sample</title>"), std::string::npos);
        EXPECT_NE(page.find("FONT-SIZE: 8px"), std::string::npos);
        EXPECT_NE(page.find("FONT-FAMILY: Arial }"), std::string::npos);
        EXPECT_NE(page.find("<body bgColor=#000000>"), std::string::npos);
        EXPECT_EQ(CellText(page, 25), "TYPE YOUR TEXT HERE TYPE ")
            << "the text runs cell by cell, blank included";
        EXPECT_NE(
            page.find("<a href = \"" + std::string(kProductWebAddress) + "\" target = \"_blank\">"),
            std::string::npos);
        EXPECT_EQ(p.PageOnDisk(), ToCrLf(page));
        ASSERT_FALSE(p.h.Navigations().empty());
        EXPECT_EQ(p.h.Navigations().back(), p.page);
        EXPECT_TRUE(p.h.MessageBoxes().empty());
    }
    // A template edited by hand is replaced at the next start.
    {
        std::FILE* f = std::fopen((data + "sample.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<html>##ASCII</html>", f);
        std::fclose(f);
    }
    Program again;
    EXPECT_EQ(fixtures::ReadFile(data + "sample.txt"), Embedded(IDR_PAGE_TEMPLATE));
    EXPECT_NE(again.dialog.lastPage.find("<title>sample</title>"), std::string::npos);
}

TEST(ConvertDlgStartUp, WindowAndChildrenSitWhereTheyBelong)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    CRect window;
    p.dialog.GetWindowRect(&window);
    EXPECT_EQ(window, CRect(0, 0, 720, 540));
    EXPECT_EQ(p.dialog.GetWindowText(), "Varnolite V1.2.4");
    EXPECT_FALSE(p.dialog.GetStyle() & WS_CAPTION);
    EXPECT_TRUE(p.dialog.GetStyle() & WS_MINIMIZEBOX);
    EXPECT_TRUE(p.dialog.GetExStyle() & WS_EX_APPWINDOW);

    struct Expected
    {
        UINT id;
        RECT rect;
        const char* caption;
    };
    const Expected buttons[] = {
        {10010, {694, 5, 710, 21}, ""},
        {10012, {674, 5, 690, 21}, ""},
        {10011, {654, 5, 670, 21}, ""},
        {10020, {20, 44, 124, 68}, "Load Image"},
        {10021, {130, 44, 234, 68}, "Crop Image"},
        {10022, {240, 44, 344, 68}, "Save HTML"},
        {10023, {590, 234, 694, 258}, "Refresh Page"},
    };
    for (const Expected& e : buttons) {
        auto* button = dynamic_cast<CSkinButton*>(p.dialog.GetDlgItem(static_cast<int>(e.id)));
        ASSERT_NE(button, nullptr) << e.id;
        CRect rc;
        button->GetWindowRect(&rc);
        EXPECT_EQ(rc, CRect(e.rect)) << e.id;
        EXPECT_EQ(button->GetText(), e.caption) << e.id;
        EXPECT_FALSE(button->threeSlice) << e.id;
    }
    const std::pair<const CWnd*, RECT> others[] = {
        {&p.dialog.Panel(), {545, 80, 698, 220}},
        {&p.dialog.TextBox(), {550, 270, 696, 300}},
        {p.dialog.GetDlgItem(10201), {550, 322, 696, 342}},
        {p.dialog.GetDlgItem(10203), {550, 474, 696, 495}}, // grown to fit its font
    };
    for (const auto& [wnd, rect] : others) {
        CRect rc;
        wnd->GetWindowRect(&rc);
        EXPECT_EQ(rc, CRect(rect))
            << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
    struct ExpectedSlider
    {
        UINT id;
        RECT rect;
        int min, max, position;
    };
    const ExpectedSlider sliders[] = {
        {10204, {550, 362, 696, 375}, 0, 10, 2},   // font size
        {10205, {550, 397, 696, 410}, 0, 120, 44}, // characters per line
        {10206, {550, 432, 696, 445}, 0, 100, 50}, // aspect ratio
    };
    for (const ExpectedSlider& e : sliders) {
        auto* slider = dynamic_cast<CSkinSlider*>(p.dialog.GetDlgItem(static_cast<int>(e.id)));
        ASSERT_NE(slider, nullptr) << e.id;
        CRect rc;
        slider->GetWindowRect(&rc);
        EXPECT_EQ(rc, CRect(e.rect)) << e.id;
        EXPECT_EQ(slider->SendMessage(TBM_GETRANGEMIN), e.min) << e.id;
        EXPECT_EQ(slider->SendMessage(TBM_GETRANGEMAX), e.max) << e.id;
        EXPECT_EQ(slider->SendMessage(TBM_GETPOS), e.position) << e.id;
    }
    CWnd* browser = p.dialog.ChildWindowFromPoint(CPoint(200, 300));
    ASSERT_NE(browser, nullptr);
    CRect rc;
    browser->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(18, 80, 540, 510));
    EXPECT_EQ(browser->GetStyle() & 0x52000000u, 0x52000000u);

    // The text box: its text all selected, with the keyboard focus.
    EXPECT_EQ(p.dialog.TextBox().GetStyle(), 0x500011C4u);
    EXPECT_EQ(p.Edit().text, "TYPE YOUR TEXT HERE ");
    EXPECT_EQ(p.Edit().selStart, 0);
    EXPECT_EQ(p.Edit().selEnd, 20);
    EXPECT_EQ(CWnd::GetFocus(), &p.dialog.TextBox());
}

TEST(ConvertDlgStartUp, FooterLinkTablesMakeTheProductAddress)
{
    EXPECT_EQ(CConvertDlg::BuildFooterLink(), kProductWebAddress);
}

// ---- the face --------------------------------------------------------------------------------

TEST(ConvertDlgFace, TitleLabelsAndPanelFrameOnTheSkin)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const Skin skin = LoadSkin(IDB_MAIN_FACE);
    ASSERT_EQ(skin.width, 720);
    ASSERT_EQ(skin.height, 540);

    // The title: the skin with the dark pass at (20, 5) and the light pass
    // over it one pixel right and down, as the drawing layer draws them.
    {
        CBitmap bitmap;
        bitmap.LoadBitmap(IDB_MAIN_FACE);
        CSelectedBitmap face(nullptr, bitmap);
        CDC& dc = *face.DC();
        CFont* oldFont = dc.SelectObject(
            CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
        dc.SetBkMode(TRANSPARENT);
        CRect first(20, 5, 721, 26), second(21, 6, 720, 25);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.DrawText("Varnolite V1.2.4", &first, 0);
        dc.SetTextColor(RGB(235, 245, 245));
        dc.DrawText("Varnolite V1.2.4", &second, 0);
        int lit = 0;
        for (int y = 0; y < 26; ++y) {
            for (int x = 0; x < 640; ++x) {
                ASSERT_EQ(p.h.Pixel(p.dialog, x, y), dc.GetPixel(x, y)) << x << ", " << y;
                const COLORREF c = dc.GetPixel(x, y);
                lit += c != skin.At(x, y) && GetRValue(c) > 180 && GetGValue(c) > 180 &&
                       GetBValue(c) > 180;
            }
        }
        EXPECT_GT(lit, 30) << "the light pass is on top";
        dc.SelectObject(oldFont);
    }

    // Labels: in the right-hand column the face differs from the skin only
    // inside the six label rectangles, and each of them holds dark text.
    const CRect labels[] = {{550, 252, 676, 270}, {550, 308, 676, 322}, {550, 348, 676, 362},
                            {550, 383, 676, 397}, {550, 418, 676, 432}, {550, 460, 676, 474}};
    int dark[6] = {};
    for (int y = 226; y < 510; ++y) {
        for (int x = 545; x < 700; ++x) {
            const CPoint pt(x, y);
            CWnd* child = p.dialog.ChildWindowFromPoint(pt);
            if (child != nullptr && child != &p.dialog)
                continue;
            const COLORREF got = p.h.Pixel(p.dialog, x, y);
            int in = -1;
            for (int i = 0; i < 6; ++i)
                if (labels[i].PtInRect(pt))
                    in = i;
            if (in < 0) {
                if (x == 544 || x == 698 || y == 221)
                    continue; // the panel frame
                ASSERT_EQ(got, skin.At(x, y)) << "stray drawing at " << x << ", " << y;
            } else if (GetRValue(got) < 60 && GetGValue(got) < 60 && GetBValue(got) < 60) {
                ++dark[in];
            }
        }
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(dark[i], 10) << "label " << i << " has no text";

    // The frame one pixel outside the panel, in grey 90.
    const CRect frame(544, 79, 699, 221);
    for (int x = frame.left; x < frame.right; ++x) {
        EXPECT_EQ(p.h.Pixel(p.dialog, x, frame.top), RGB(90, 90, 90)) << x;
        EXPECT_EQ(p.h.Pixel(p.dialog, x, frame.bottom - 1), RGB(90, 90, 90)) << x;
    }
    for (int y = frame.top; y < frame.bottom; ++y) {
        EXPECT_EQ(p.h.Pixel(p.dialog, frame.left, y), RGB(90, 90, 90)) << y;
        EXPECT_EQ(p.h.Pixel(p.dialog, frame.right - 1, y), RGB(90, 90, 90)) << y;
    }
    EXPECT_EQ(p.h.Pixel(p.dialog, 543, 150), skin.At(543, 150));
}

TEST(ConvertDlgFace, RecomposingLeavesTheChildrenAlone)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    // The panel's grey corner and the sample picture inside it.
    const COLORREF corner = p.h.Pixel(p.dialog.Panel(), 2, 2);
    const COLORREF picture = p.h.Pixel(p.dialog.Panel(), 76, 70);
    ASSERT_EQ(corner, RGB(230, 230, 230));
    const COLORREF textBox = p.h.Pixel(p.dialog, 600, 285);
    p.Click(CConvertDlg::IDC_REFRESH_PAGE); // converts, then recomposes the face
    EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 2, 2), corner);
    EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), picture);
    EXPECT_EQ(p.h.Pixel(p.dialog, 600, 285), textBox);
}

// Every conversion recomposes the face; each child keeps its own pixels
// through it, the font box included.
TEST(ConvertDlgFace, FontBoxKeepsItsPixelsThroughEveryConversion)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    CFontComboBox& box = p.dialog.FontBox();
    CRect client;
    box.GetClientRect(&client);
    CRect onFace;
    box.GetWindowRect(&onFace);
    p.dialog.ScreenToClient(&onFace);
    auto pixels = [&] {
        std::vector<COLORREF> out;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                out.push_back(p.h.Pixel(box, x, y));
        return out;
    };
    const std::vector<COLORREF> own = pixels();
    const Skin skin = LoadSkin(IDB_MAIN_FACE);
    int fromSkin = 0;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x)
            fromSkin += own[static_cast<size_t>(y * client.Width() + x)] ==
                        skin.At(onFace.left + x, onFace.top + y);
    ASSERT_LT(fromSkin, client.Width() * client.Height() / 2) << "the box drew itself at start";

    struct Step
    {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"Refresh Page", [&] { p.Click(CConvertDlg::IDC_REFRESH_PAGE); }},
        {"a slider press",
         [&] {
             CWnd* slider =
                 p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_FONT_SIZE_SLIDER));
             p.h.Click(*slider, 5, 6);
         }},
        {"a click closing the font list",
         [&] {
             p.h.Click(box, 40, 10);
             ASSERT_TRUE(box.IsOpen());
             const POINT face = p.h.ScreenPoint(p.dialog, 610, 236);
             p.h.Click(face.x, face.y);
             ASSERT_FALSE(box.IsOpen());
         }},
    };
    for (const Step& step : steps) {
        const size_t navigations = p.h.Navigations().size();
        step.run();
        ASSERT_GT(p.h.Navigations().size(), navigations) << step.what << " converted";
        EXPECT_TRUE(pixels() == own) << "after " << step.what;
    }
}

// ---- the look dialog -------------------------------------------------------------------------

TEST(ConvertDlgLook, EveryChangeInTheLookDialogConvertsWithIt)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string classic = p.dialog.lastPage;
    size_t navigations = p.h.Navigations().size();
    p.dialog.OnAdjustLook();
    p.h.Pump();
    CLookDlg& look = p.dialog.LookDialog();
    ASSERT_TRUE(look.IsOpen());
    EXPECT_EQ(p.h.Navigations().size(), navigations) << "opening converts nothing";
    EXPECT_EQ(p.dialog.lastPage, classic);

    auto item = [&](UINT id) -> CWnd& { return *look.GetDlgItem(static_cast<int>(id)); };
    auto click = [&](UINT id) { p.h.Click(item(id), 8, 8); };
    struct Step
    {
        const char* what;
        std::function<void()> run;
        std::function<bool(const ColourSettings&)> holds;
    };
    // Tone and skipped blanks first: the program's own page shows them.
    const Step steps[] = {
        {"skip spaces", [&] { click(CLookDlg::IDC_SKIP_SPACES); },
         [](const ColourSettings& c) { return c.skipSpaces; }},
        {"invert", [&] { click(CLookDlg::IDC_INVERT); },
         [](const ColourSettings& c) { return c.tone.invert; }},
        {"brightness", [&] { p.h.Click(item(CLookDlg::IDC_FIRST_SLIDER + 1), 195, 6); },
         [](const ColourSettings& c) { return c.tone.brightness == 50; }},
        {"contrast", [&] { p.h.Click(item(CLookDlg::IDC_FIRST_SLIDER + 2), 65, 6); },
         [](const ColourSettings& c) { return c.tone.contrast == -50; }},
        {"saturation", [&] { p.h.Click(item(CLookDlg::IDC_FIRST_SLIDER + 3), 0, 6); },
         [](const ColourSettings& c) { return c.tone.saturation == 0; }},
        {"bold", [&] { click(CLookDlg::IDC_BOLD); },
         [](const ColourSettings& c) { return c.bold; }},
        {"same-width cells", [&] { click(CLookDlg::IDC_SAME_WIDTH); },
         [](const ColourSettings& c) { return c.grid == GridMode::Fixed; }},
        {"tint", [&] { p.h.Click(item(CLookDlg::IDC_FIRST_SLIDER), 52, 6); },
         [](const ColourSettings& c) { return c.tint == 20; }},
    };
    std::vector<const Step*> done;
    std::string toned;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        navigations = p.h.Navigations().size();
        step.run();
        p.h.Pump();
        EXPECT_GT(p.h.Navigations().size(), navigations) << "converted at once";
        done.push_back(&step);
        // Each change adds to the ones before.
        for (const Step* d : done)
            EXPECT_TRUE(d->holds(p.dialog.LastSettings().colour)) << d->what;
        if (std::string(step.what) == "saturation")
            toned = p.dialog.lastPage;
    }
    // The program's own page showed the tone and the skipped blanks; tinted
    // cells then need another page.
    EXPECT_NE(toned, classic);
    EXPECT_EQ(CellText(toned, 16), "TYPEYOURTEXTHERE");
    EXPECT_NE(p.dialog.lastPage, toned);
    EXPECT_EQ(p.PageOnDisk(), ToCrLf(p.dialog.lastPage));

    // Escape closes it; the look stays for every later conversion.
    p.h.Key(VK_ESCAPE);
    p.h.Pump();
    EXPECT_FALSE(look.IsOpen());
    const std::string adjusted = p.dialog.lastPage;
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    EXPECT_EQ(p.dialog.lastPage, adjusted);
    for (const Step& step : steps)
        EXPECT_TRUE(step.holds(p.dialog.LastSettings().colour)) << step.what;

    // Reset brings back the classic page.
    p.dialog.OnAdjustLook();
    p.h.Pump();
    p.h.Click(item(CLookDlg::IDC_RESET), 50, 12);
    EXPECT_EQ(p.dialog.lastPage, classic);
    EXPECT_TRUE(p.dialog.LastSettings().colour.IsClassic());
}

TEST(ConvertDlgLook, BlanksWithSkippedSpacesAreRefusedInTheWindowsWords)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    p.dialog.OnAdjustLook();
    p.h.Pump();
    CLookDlg& look = p.dialog.LookDialog();
    p.h.Click(*look.GetDlgItem(static_cast<int>(CLookDlg::IDC_SKIP_SPACES)), 8, 8);
    p.h.Key(VK_ESCAPE);
    p.h.Pump();
    ASSERT_FALSE(look.IsOpen());
    const std::string skipped = p.PageOnDisk();
    p.TypeText("   ");
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    const std::string& said = p.h.MessageBoxes()[0].text;
    EXPECT_NE(said.find("only blanks"), std::string::npos) << said;
    EXPECT_EQ(said.find("--"), std::string::npos) << "no converter option in the window: " << said;
    EXPECT_EQ(p.PageOnDisk(), skipped) << "the last good page stays";
}

// ---- Refresh Page and the text box ----------------------------------------------------------

TEST(ConvertDlgRefresh, TypedTextTakesEffectOnRefreshOnly)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string before = p.PageOnDisk();
    const size_t navigations = p.h.Navigations().size();

    p.TypeText("@");
    EXPECT_EQ(p.Edit().text, "@");
    EXPECT_EQ(p.PageOnDisk(), before) << "typing converts nothing";

    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    const std::string after = p.PageOnDisk();
    EXPECT_EQ(after, ToCrLf(p.dialog.lastPage));
    EXPECT_EQ(Count(after, ">@</Font>"), 38u * 105u) << "one character paints every cell";
    EXPECT_EQ(p.h.Navigations().size(), navigations + 1);
    EXPECT_EQ(p.h.Navigations().back(), p.page);

    // A slider's or the colour picker's notification converts the same way.
    p.TypeText("#");
    p.dialog.PostMessage(WM_SLIDER_CHANGED, CConvertDlg::IDC_ASPECT_SLIDER, 50);
    p.h.Pump();
    EXPECT_EQ(Count(p.PageOnDisk(), ">#</Font>"), 38u * 105u);
    p.TypeText("%");
    EXPECT_EQ(p.dialog.SendMessage(WM_COLOUR_CHANGED, 0, CConvertDlg::IDC_COLOUR_PICKER), 0);
    EXPECT_EQ(Count(p.PageOnDisk(), ">%</Font>"), 38u * 105u);
}

TEST(ConvertDlgSettings, SlidersAndThePickerConvertAsTheUserChangesThem)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    auto* slider = dynamic_cast<CSkinSlider*>(
        p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_CHARS_PER_LINE_SLIDER)));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->SendMessage(TBM_GETPOS), 44);
    size_t navigations = p.h.Navigations().size();

    // A press away from the thumb converts once, at the position pressed:
    // 179 characters a line, more than the 128-pixel sample is wide.
    p.h.Click(*slider, 145, 6);
    EXPECT_EQ(slider->SendMessage(TBM_GETPOS), 119);
    EXPECT_EQ(p.h.Navigations().size(), navigations + 1);
    const std::string page = p.PageOnDisk();
    const size_t firstRow = page.find("<br>\r\n");
    ASSERT_NE(firstRow, std::string::npos);
    EXPECT_EQ(Count(page.substr(0, firstRow), "<Font color=#"), 128u) << "one cell per pixel";

    // A press on the thumb and its release convert twice.
    navigations = p.h.Navigations().size();
    const CPoint thumb = slider->ThumbRect().CenterPoint();
    p.h.Click(*slider, thumb.x, thumb.y);
    EXPECT_EQ(p.h.Navigations().size(), navigations + 2);

    // A colour accepted in the popup becomes the page's background.
    CWnd* picker = p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_COLOUR_PICKER));
    ASSERT_NE(picker, nullptr);
    p.h.Click(*picker, 60, 10);
    auto* popup = dynamic_cast<CColourGridWnd*>(CWnd::GetCapture());
    ASSERT_NE(popup, nullptr);
    const CPoint red = popup->CellRect(16).CenterPoint();
    p.h.MoveTo(*popup, red.x, red.y);
    p.h.Click(*popup, red.x, red.y);
    EXPECT_NE(p.PageOnDisk().find("bgColor=#FF0000"), std::string::npos);
}

TEST(ConvertDlgSettings, TypedLineBreakIsTwoCells)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    struct Case
    {
        std::vector<std::string> lines;
        std::string cells;
    };
    const Case cases[] = {
        {{"A", "B"}, "A\r\nB"},
        {{"", ""}, "\r\n\r\n"},
        {{"XY"}, "XYXY"},
    };
    for (const Case& c : cases) {
        p.TypeText(c.lines[0]);
        for (size_t i = 1; i < c.lines.size(); ++i) {
            p.h.Key(VK_RETURN);
            if (!c.lines[i].empty())
                p.h.Type(c.lines[i]);
        }
        p.Click(CConvertDlg::IDC_REFRESH_PAGE);
        EXPECT_EQ(CellText(p.dialog.lastPage, c.cells.size()), c.cells);
    }
}

// The font box starts on Arial (listed as its stand-in on this system);
// closing its list converts, with or without a choice; arrow keys on the
// closed box change the face but convert nothing until the list next closes.
TEST(ConvertDlgFont, ClosingTheListConvertsWithTheCurrentFace)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    CFontComboBox& box = p.dialog.FontBox();
    ASSERT_EQ(box.GetDlgCtrlID(), static_cast<int>(CConvertDlg::IDC_FONT_COMBO));
    std::string face;
    box.GetItemText(box.GetCurrentItem(), face);
    ASSERT_EQ(face, "Arial");
    const int dejaVu = box.FindItemExact(-1, "DejaVu Sans");
    ASSERT_GE(dejaVu, 0);

    // Choose DejaVu Sans with the pointer: open, bring its row into view, click it.
    p.h.Click(box, 40, 10);
    ASSERT_TRUE(box.IsOpen());
    CComboListBox& list = box.DropDown()->List();
    list.SetListTop(dejaVu, true);
    const int row = dejaVu - list.GetTopIndex();
    const int y = row * list.GetItemHeight(0) + 2;
    p.h.MoveTo(list, 20, y);
    const std::string before = p.PageOnDisk();
    p.h.Click(list, 20, y);
    EXPECT_FALSE(box.IsOpen());
    EXPECT_NE(p.PageOnDisk(), before);
    EXPECT_NE(p.dialog.lastPage.find("FONT-FAMILY: DejaVu Sans }"), std::string::npos);

    // Down on the closed box changes the face without converting ...
    const std::string chosen = p.PageOnDisk();
    p.h.Key(VK_DOWN);
    box.GetItemText(box.GetCurrentItem(), face);
    EXPECT_NE(face, "DejaVu Sans");
    EXPECT_EQ(p.PageOnDisk(), chosen);
    // ... until the list is opened and closed without a choice.
    p.h.Key(VK_F4);
    p.h.Key(VK_ESCAPE);
    EXPECT_NE(p.dialog.lastPage.find("FONT-FAMILY: " + face + " }"), std::string::npos);
    EXPECT_EQ(p.PageOnDisk(), ToCrLf(p.dialog.lastPage));
}

TEST(ConvertDlgRefresh, EmptyTextConvertsNothing)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string before = p.PageOnDisk();
    const std::string lastPage = p.dialog.lastPage;
    const size_t navigations = p.h.Navigations().size();
    p.TypeText("");
    ASSERT_EQ(p.Edit().text, "");
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    EXPECT_EQ(p.PageOnDisk(), before);
    EXPECT_EQ(p.dialog.lastPage, lastPage);
    EXPECT_EQ(p.h.Navigations().size(), navigations);

    // Save HTML then writes the page of the last conversion that had a text.
    fixtures::TempDir out;
    p.h.AnswerFileDialog({out.path() + "kept.html"});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_EQ(fixtures::ReadFile(out.path() + "kept.html"), ToCrLf(lastPage));
}

// ---- Load Image ------------------------------------------------------------------------------

TEST(ConvertDlgLoad, ChosenPictureIsShownNamedAndConverted)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir pictures;
    const std::string path = pictures.Write(
        "red sky.png",
        fixtures::EncodePng(fixtures::Solid(40, 20, Rgba{200, 10, 20}), fixtures::PngKind::Rgb));
    // Several may be chosen; the first is loaded.
    const std::string second =
        pictures.Write("green.png", fixtures::EncodePng(fixtures::Solid(10, 10, Rgba{0, 200, 0}),
                                                        fixtures::PngKind::Rgb));
    p.h.AnswerFileDialog({path, second});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);

    ASSERT_EQ(p.h.FileDialogs().size(), 1u);
    const platform::FileDialogRequest& req = p.h.FileDialogs()[0];
    EXPECT_FALSE(req.save);
    EXPECT_TRUE(req.allowMultiple);
    EXPECT_TRUE(req.overwritePrompt);
    EXPECT_EQ(req.defaultExtension, "");
    EXPECT_EQ(req.initialName, "");
    EXPECT_EQ(req.filterIndex, 0);
    // The first, preselected, lists every extension of the format table
    // once, so a folder of HEIC or WebP pictures does not look empty; the
    // entries the dialog has always had follow in their order.
    ASSERT_EQ(req.filters.size(), 6u);
    EXPECT_EQ(req.filters[0].first, "(all supported pictures)");
    std::vector<std::string> every;
    for (const PictureFormat& f : PictureFormats())
        for (std::string_view ext : f.extensions)
            every.push_back("*." + std::string(ext));
    EXPECT_EQ(req.filters[0].second, every);
    EXPECT_EQ(req.filters[1].first, "(*.jpg;*.gif;*.png)");
    EXPECT_EQ(req.filters[1].second,
              (std::vector<std::string>{"*.jpg", "*.jpeg", "*.gif", "*.png"}));
    const char* singles[] = {"jpg", "jpeg", "gif", "png"};
    for (size_t i = 0; i < 4; ++i) {
        const std::string pattern = std::string("*.") + singles[i];
        EXPECT_EQ(req.filters[2 + i].first, "(" + pattern + ")");
        EXPECT_EQ(req.filters[2 + i].second, std::vector<std::string>{pattern});
    }
    for (const char* pattern : {"*.webp", "*.avif", "*.heic", "*.jxl", "*.tif", "*.tiff"})
        EXPECT_NE(std::ranges::find(every, pattern), every.end()) << pattern;

    EXPECT_TRUE(p.h.MessageBoxes().empty());
    EXPECT_EQ(p.dialog.Panel().imagePath, path);
    const std::string page = p.PageOnDisk();
    EXPECT_NE(page.find("<title>red sky</title>"), std::string::npos);
    // 40 pixels are narrower than 104 characters: one cell per pixel.
    EXPECT_EQ(Count(page, "<Font color=#C80A14>"), Count(page, "<Font color=#"));
    EXPECT_EQ(Count(page, "<br>\r\n") * 40, Count(page, "<Font color=#"));
    EXPECT_EQ(p.h.Navigations().back(), p.page);
    // The panel shows it once it is decoded, fitted and centred (40 x 20 in 153 x 140).
    p.WaitForDecode();
    EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(200, 10, 20));
}

// A picture given on the command line (a file manager's "Open With") is
// shown in the sample's place; one that cannot be read is said in the
// message box a failed load gives, and the sample shows.
TEST(ConvertDlgLoad, PictureGivenAtTheStartTakesTheSamplesPlace)
{
    RUN_IN_FRESH_FOLDER();
    fixtures::TempDir pictures;
    auto truncated = fixtures::EncodePng(fixtures::PhotoLike(200, 100, 1), fixtures::PngKind::Rgb);
    truncated.resize(truncated.size() / 2);
    struct Case
    {
        std::string path;
        std::string title; // of the first page
        bool said;         // in a message box
    };
    const Case cases[] = {
        {pictures.Write("red sky.png",
                        fixtures::EncodePng(fixtures::Solid(40, 20, Rgba{200, 10, 20}),
                                            fixtures::PngKind::Rgb)),
         "red sky", false},
        {pictures.Write("notes.png", std::string("these are not pixels\n")), "sample", true},
        {pictures.Write("half.png", truncated), "sample", true},
        {pictures.path() + "missing.jpg", "sample", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Program p(c.path);
        p.WaitForDecode();
        const std::string page = p.PageOnDisk();
        EXPECT_NE(page.find("<title>" + c.title + "</title>"), std::string::npos);
        EXPECT_EQ(p.dialog.Panel().imageName, c.title);
        ASSERT_NE(p.dialog.Panel().GetPicture(), nullptr);
        if (!c.said) {
            EXPECT_TRUE(p.h.MessageBoxes().empty());
            EXPECT_EQ(p.dialog.Panel().imagePath, c.path);
            EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(200, 10, 20));
            continue;
        }
        ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
        EXPECT_EQ(p.h.MessageBoxes()[0].text, CxImage(c.path, CXIMAGE_FORMAT_JPG).GetLastError());
        EXPECT_EQ(p.dialog.Panel().imagePath, p.data + "images/sample.png");
    }
}

// Open and Save open where they were last used while the program runs; the
// first time, Open in the user's pictures folder and Save beside the
// picture (in the pictures folder for the built-in sample).
TEST(ConvertDlgDialogs, OpenAndSaveStartWhereTheUserWas)
{
    RUN_IN_FRESH_FOLDER();
    fixtures::TempDir home;
    const std::string picturesFolder = home.path() + "My Pictures";
    fs::create_directories(picturesFolder);
    fs::create_directories(home.path() + "config");
    home.Write("config/user-dirs.dirs", std::string("# written by xdg-user-dirs-update\n"
                                                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                    "XDG_PICTURES_DIR=\"$HOME/My Pictures\"\n"));
    ::setenv("HOME", home.path().substr(0, home.path().size() - 1).c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path() + "config").c_str(), 1);
    Program p;
    fixtures::TempDir elsewhere;
    fs::create_directories(elsewhere.path() + "trip");
    const std::string photo = elsewhere.Write(
        "trip/beach.png",
        fixtures::EncodePng(fixtures::Solid(40, 20, Rgba{0, 0, 250}), fixtures::PngKind::Rgb));
    fs::create_directories(elsewhere.path() + "pages");
    auto folder = [](const std::string& f) { return fs::path(f).lexically_normal().string(); };
    auto lastFolder = [&] { return folder(p.h.FileDialogs().back().initialFolder); };

    p.h.AnswerFileDialog({elsewhere.path() + "pages/sample.html"});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_EQ(lastFolder(), folder(picturesFolder)) << "the first Save, of the sample";
    EXPECT_TRUE(Exists(elsewhere.path() + "pages/sample.html"));
    p.h.CancelFileDialog();
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    EXPECT_EQ(lastFolder(), folder(picturesFolder)) << "the first Open";
    p.h.AnswerFileDialog({photo});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    EXPECT_EQ(lastFolder(), folder(picturesFolder)) << "Open after a cancelled Open";
    p.WaitForDecode();
    p.h.CancelFileDialog();
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    EXPECT_EQ(lastFolder(), folder(elsewhere.path() + "trip")) << "Open after a picture was opened";
    // Save was used before: there again, whatever the picture.
    p.h.CancelFileDialog();
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_EQ(lastFolder(), folder(elsewhere.path() + "pages")) << "Save after a save";
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

// Without a pictures folder of the user's, Open starts at home; Save with a
// loaded picture starts beside it.
TEST(ConvertDlgDialogs, WithoutAPicturesFolderOpenStartsAtHome)
{
    RUN_IN_FRESH_FOLDER();
    fixtures::TempDir home;
    const std::string homeFolder = home.path().substr(0, home.path().size() - 1);
    ::setenv("HOME", homeFolder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path() + "nothing-here").c_str(), 1);
    const std::string photo =
        home.Write("beach.png", fixtures::EncodePng(fixtures::Solid(40, 20, Rgba{0, 0, 250}),
                                                    fixtures::PngKind::Rgb));
    Program p(photo);
    p.h.CancelFileDialog();
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    EXPECT_EQ(p.h.FileDialogs().back().initialFolder, homeFolder);
    p.h.CancelFileDialog();
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_EQ(fs::path(p.h.FileDialogs().back().initialFolder), fs::path(homeFolder));
}

TEST(ConvertDlgLoad, CancelledDialogChangesNothing)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string before = p.PageOnDisk();
    const size_t navigations = p.h.Navigations().size();
    p.h.CancelFileDialog();
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    EXPECT_EQ(p.h.FileDialogs().size(), 1u);
    EXPECT_EQ(p.PageOnDisk(), before);
    EXPECT_EQ(p.h.Navigations().size(), navigations);
    EXPECT_EQ(p.dialog.Panel().imageName, "sample");
}

TEST(ConvertDlgLoad, UndecodableFileIsReportedAndNothingIsConverted)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string before = p.PageOnDisk();
    const std::string lastPage = p.dialog.lastPage;
    const size_t navigations = p.h.Navigations().size();
    fixtures::TempDir pictures;
    const std::string bad = pictures.Write("broken.jpg", std::string("not a picture at all"));
    p.h.AnswerFileDialog({bad});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);

    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    EXPECT_EQ(p.h.MessageBoxes()[0].text, CxImage(bad, CXIMAGE_FORMAT_JPG).GetLastError());
    EXPECT_FALSE(p.h.MessageBoxes()[0].text.empty());
    EXPECT_EQ(p.dialog.Panel().GetPicture(), nullptr);
    EXPECT_EQ(p.PageOnDisk(), before);
    EXPECT_EQ(p.dialog.lastPage, lastPage);
    EXPECT_EQ(p.h.Navigations().size(), navigations);

    // Refresh has nothing to convert either.
    p.TypeText("x");
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    EXPECT_EQ(p.PageOnDisk(), before);

    // Save HTML says there is no picture rather than save the one before
    // under the damaged file's name.
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_EQ(p.h.FileDialogs().size(), 1u);
    ASSERT_EQ(p.h.MessageBoxes().size(), 2u);
    EXPECT_NE(p.h.MessageBoxes()[1].text.find("no picture to save"), std::string::npos);
    EXPECT_NE(p.h.MessageBoxes()[1].text.find("broken"), std::string::npos);

    // Crop Image reloads the file, which fails again, and stops there: the
    // reason is shown and no crop dialog opens.
    bool cropOpened = false;
    p.h.WhenIdle([&] {
        cropOpened = true;
        p.h.Key(VK_ESCAPE);
    });
    p.ClickCrop();
    EXPECT_FALSE(cropOpened);
    ASSERT_EQ(p.h.MessageBoxes().size(), 3u);
    EXPECT_EQ(p.h.MessageBoxes()[2].text, p.h.MessageBoxes()[0].text);
    EXPECT_EQ(p.dialog.Panel().GetPicture(), nullptr);
}

// A format whose module is not installed is said in words the user can act
// on, the page stays, and the formats still installed go on loading.
TEST(ConvertDlgLoad, MissingCodecModuleIsSaidAndOtherFormatsStillLoad)
{
    if (RanInPrivateFolder({"varnolite-codec-heic.so"}))
        return;
    Program p;
    const std::string before = p.PageOnDisk();
    const std::string heic = std::string(FORMAT_FIXTURES) + "/heic/plain.heic";
    p.h.AnswerFileDialog({heic});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    p.WaitForDecode();

    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    const std::string& text = p.h.MessageBoxes()[0].text;
    EXPECT_EQ(text.rfind("Reading HEIC pictures needs varnolite's HEIC module, which is not "
                         "installed beside the program: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("varnolite-codec-heic.so"), std::string::npos) << text;
    EXPECT_EQ(p.dialog.Panel().GetPicture(), nullptr);
    EXPECT_EQ(p.PageOnDisk(), before);

    for (const char* name : {"tiff/alpha.tif", "webp/oriented.webp"}) {
        p.h.AnswerFileDialog({std::string(FORMAT_FIXTURES) + "/" + name});
        p.Click(CConvertDlg::IDC_LOAD_IMAGE);
        p.WaitForDecode();
        EXPECT_EQ(p.h.MessageBoxes().size(), 1u) << name;
        EXPECT_NE(p.dialog.Panel().GetPicture(), nullptr) << name;
    }
    EXPECT_NE(p.PageOnDisk(), before);
}

// ---- the picture decoding on a worker ---------------------------------------------------------

// The first page of a new picture is sampled from its file while the whole
// picture decodes; the page must be the one the decoded picture gives.
TEST(ConvertDlgLoad, FirstPageFromTheFileIsTheDecodedPicturesPage)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir pictures;
    const fixtures::Picture photo = fixtures::PhotoLike(301, 203, 5);
    const fixtures::Picture tall = fixtures::PhotoLike(97, 389, 6);
    std::vector<std::string> files = {
        pictures.Write("progressive.jpg", fixtures::EncodeJpeg(photo, {2, 2, true})),
        pictures.Write("interlaced.png", fixtures::EncodePng(tall, fixtures::PngKind::Rgba, true)),
        pictures.Write("palette.png",
                       fixtures::EncodePng(photo, fixtures::PngKind::PaletteWithTransparency)),
    };
    for (int o = 1; o <= 8; ++o) {
        fixtures::JpegOptions options;
        options.exifOrientation = o;
        files.push_back(pictures.Write("exif" + std::to_string(o) + ".jpg",
                                       fixtures::EncodeJpeg(o % 2 ? photo : tall, options)));
    }
    for (const char* name : {"webp/oriented.webp", "tiff/alpha.tif", "heic/oriented.heic",
                             "avif/plain.avif", "jxl/oriented.jxl", "bmp/oriented.bmp"})
        files.push_back(std::string(FORMAT_FIXTURES) + "/" + name);
    // A setting that samples few rows and one that samples many.
    for (const int chars : {60, 180}) {
        p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_CHARS_PER_LINE_SLIDER))
            ->SendMessage(TBM_SETPOS, TRUE, chars - 60);
        for (const std::string& path : files) {
            SCOPED_TRACE(path + " at " + std::to_string(chars));
            p.dialog.LoadFile(path);
            // The decode is held until this page is shown: the page is the file's.
            ASSERT_EQ(p.dialog.Panel().ReadyPicture(), nullptr) << "the page did not wait";
            ASSERT_TRUE(p.dialog.PageBuilding());
            p.WaitForPage();
            const std::string streamed = p.dialog.lastPage;
            p.WaitForDecode();
            ASSERT_NE(p.dialog.Panel().ReadyPicture(), nullptr);
            p.Click(CConvertDlg::IDC_REFRESH_PAGE);
            EXPECT_TRUE(streamed == p.dialog.lastPage);
            EXPECT_NE(streamed.find("<Font color=#"), std::string::npos);
        }
    }
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

TEST(ConvertDlgLoad, LoadReplacedBeforeItsDecodeEndsShowsTheSecondPicture)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir pictures;
    // Large enough that its decode is still running when the second load comes.
    const std::string first = pictures.Write(
        "first.jpg", fixtures::EncodeJpeg(fixtures::Solid(3000, 2000, Rgba{200, 10, 20})));
    const std::string second =
        pictures.Write("second.png", fixtures::EncodePng(fixtures::Solid(40, 20, Rgba{0, 0, 250}),
                                                         fixtures::PngKind::Rgb));
    p.dialog.LoadFile(first);
    p.dialog.LoadFile(second);
    p.WaitForDecode();
    // Whatever the first decode still posts comes to nothing.
    for (int i = 0; i < 50; ++i) {
        p.h.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const CxImage* picture = p.dialog.Panel().GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 40u);
    EXPECT_EQ(p.dialog.Panel().imagePath, second);
    EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(0, 0, 250));
    const std::string page = p.PageOnDisk();
    EXPECT_NE(page.find("<title>second</title>"), std::string::npos);
    EXPECT_EQ(Count(page, "<Font color=#0000FA>"), Count(page, "<Font color=#"));
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

// The full decode waits for the first page to be shown (a decoder beside the
// first page's sampler slows both), then begins at once, not at its hold limit.
TEST(ConvertDlgLoad, FullDecodeBeginsOnceTheFirstPageIsShown)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir pictures;
    const std::string path =
        pictures.Write("small.jpg", fixtures::EncodeJpeg(fixtures::PhotoLike(64, 48, 2)));
    const size_t shownBefore = p.h.Navigations().size();
    ASSERT_GT(shownBefore, 0u) << "no preview to show pages in";
    const auto start = std::chrono::steady_clock::now();
    p.dialog.LoadFile(path);
    p.WaitForPage();
    EXPECT_EQ(p.h.Navigations().size(), shownBefore + 1)
        << "the first page was not sent to the preview";
    p.WaitForDecode();
    EXPECT_LT(std::chrono::steady_clock::now() - start, CPictureLoader::kHoldLimit / 2)
        << "the decode waited out its hold instead of the page";
    ASSERT_NE(p.dialog.Panel().ReadyPicture(), nullptr);
}

// A large picture's first page reads every row of its file: the window
// answers meanwhile, a newer request replaces the page being built, and the
// page that arrives is the one the decoded picture gives.
TEST(ConvertDlgLoad, FirstPageOfALargePictureLeavesTheWindowAnswering)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir pictures;
    const std::string path =
        pictures.Write("big.jpg", fixtures::EncodeJpeg(fixtures::PhotoLike(4000, 3000, 7)));
    const std::string before = p.dialog.lastPage;
    const size_t navigations = p.h.Navigations().size();
    p.dialog.LoadFile(path);
    EXPECT_TRUE(p.dialog.lastPage == before) << "the page was built inside the load";
    ASSERT_TRUE(p.dialog.PageBuilding());

    CWnd* slider = p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_CHARS_PER_LINE_SLIDER));
    ASSERT_NE(slider, nullptr);
    CRect track;
    slider->GetClientRect(&track);
    auto sliderPixels = [&] {
        std::vector<COLORREF> pixels;
        for (int x = 0; x < track.Width(); ++x)
            pixels.push_back(p.h.Pixel(*slider, x, track.Height() / 2));
        return pixels;
    };
    const std::vector<COLORREF> drawn = sliderPixels();
    const LRESULT position = slider->SendMessage(TBM_GETPOS);
    p.h.Click(*slider, track.Width() - 4, track.Height() / 2);
    EXPECT_GT(slider->SendMessage(TBM_GETPOS), position);
    EXPECT_NE(sliderPixels(), drawn) << "the thumb was not drawn where it went";
    EXPECT_TRUE(p.dialog.PageBuilding()) << "the page came before the press was answered";
    EXPECT_TRUE(p.dialog.lastPage == before);

    p.WaitForPage();
    EXPECT_EQ(p.h.Navigations().size(), navigations + 1) << "only the latest page is shown";
    const std::string streamed = p.dialog.lastPage;
    EXPECT_NE(streamed.find("<title>big</title>"), std::string::npos);
    EXPECT_EQ(p.PageOnDisk(), ToCrLf(streamed));
    EXPECT_NE(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(230, 230, 230)) << "no thumbnail";
    p.WaitForDecode();
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    EXPECT_TRUE(streamed == p.dialog.lastPage) << "the page differs from the decoded picture's";
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

TEST(ConvertDlgLoad, ClosingDuringADecodeEndsCleanly)
{
    RUN_IN_FRESH_FOLDER();
    fixtures::TempDir pictures;
    const std::string big =
        pictures.Write("big.jpg", fixtures::EncodeJpeg(fixtures::PhotoLike(3000, 2000, 3)));
    {
        TestHarness h;
        CProgramDlg dialog;
        bool decoding = false;
        h.WhenIdle([&] {
            dialog.LoadFile(big);
            decoding = dialog.Panel().Decoding();
            h.Click(*dialog.GetDlgItem(CConvertDlg::IDC_CLOSE), 8, 8);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(decoding) << "closed while the picture was decoding";
        // The decode may still be running: what it posts finds no window.
        h.Pump();
    }
    // And with the window still up when the program object goes.
    Program p;
    p.dialog.LoadFile(big);
    ASSERT_TRUE(p.dialog.Panel().Decoding());
}

// ---- Save HTML and Crop Image ----------------------------------------------------------------

TEST(ConvertDlgSave, WritesTheCurrentPageWithCrLf)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir out;
    p.TypeText("Z"); // not refreshed: saving converts first
    p.h.AnswerFileDialog({out.path() + "mine.html"});
    p.Click(CConvertDlg::IDC_SAVE_HTML);

    ASSERT_EQ(p.h.FileDialogs().size(), 1u);
    const platform::FileDialogRequest& req = p.h.FileDialogs()[0];
    EXPECT_TRUE(req.save);
    EXPECT_EQ(req.defaultExtension, "html");
    EXPECT_EQ(req.initialName, "sample");
    // The page's entry first and chosen; the art's other forms after it.
    ASSERT_EQ(req.filters.size(), 5u);
    EXPECT_EQ(req.filterIndex, 0);
    EXPECT_EQ(req.filters[0].first, "(*.html)");
    EXPECT_EQ(req.filters[1].first, "(*.png)");
    EXPECT_EQ(req.filters[2].first, "(*.svg)");
    EXPECT_EQ(req.filters[3].first, "(*.txt)");
    EXPECT_EQ(req.filters[4].first, "(*.pdf)");

    const std::string saved = fixtures::ReadFile(out.path() + "mine.html");
    EXPECT_EQ(saved, ToCrLf(p.dialog.lastPage));
    EXPECT_EQ(Count(saved, ">Z</Font>"), 38u * 105u);
    EXPECT_EQ(Count(saved, "\n"), Count(saved, "\r\n"));
    EXPECT_EQ(p.PageOnDisk(), saved);
}

TEST(ConvertDlgSave, TheEntryChosenOrTheExtensionTypedDecidesTheFormat)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir out;
    p.TypeText("Z");
    struct Case
    {
        std::string typed;
        int entry; // from 0, as the dialog ends on it
        std::string written;
        std::string starts;
    };
    const Case cases[] = {
        {"a.png", 0, "a.png", "\x89PNG\r\n"},
        {"b", 1, "b.png", "\x89PNG\r\n"},
        {"c", 2, "c.svg", "<?xml"},
        {"d.SVG", 3, "d.SVG", "<?xml"},
        {"e", 3, "e.txt", std::string(105, 'Z') + "\n"},
        {"f.html", 3, "f.html", "<html>"},
        {"g", 4, "g.pdf", "%PDF-"},
        {"h.PDF", 0, "h.PDF", "%PDF-"},
    };
    for (const Case& c : cases) {
        p.h.AnswerFileDialog({out.path() + c.typed});
        p.h.Backend().fileFilterAnswers.push_back(c.entry);
        p.Click(CConvertDlg::IDC_SAVE_HTML);
        const std::string saved = fixtures::ReadFile(out.path() + c.written);
        EXPECT_TRUE(saved.starts_with(c.starts)) << c.typed << ": " << saved.substr(0, 16);
    }
    EXPECT_TRUE(p.h.MessageBoxes().empty());
    // Plain text: the cells, a line a row.
    EXPECT_EQ(fixtures::ReadFile(out.path() + "e.txt"), [] {
        std::string rows;
        for (int r = 0; r < 38; ++r)
            rows += std::string(105, 'Z') + "\n";
        return rows;
    }());
    // The picture holds the art in the text's colours on the background.
    const std::string png = fixtures::ReadFile(out.path() + "b.png");
    CxImage art(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()),
                CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(art.IsValid()) << art.GetLastError();
    EXPECT_GT(art.GetWidth(), 105u * 4);
    EXPECT_EQ(art.GetHeight() % 38, 0u);
}

// A typed extension that is no format Save knows is refused in a sentence
// rather than given a file of another kind under that name.
TEST(ConvertDlgSave, UnknownExtensionTypedIsRefusedAndWritesNothing)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir out;
    p.TypeText("Z");
    for (const std::string typed : {"art.jpg", "g.backup", "page.html.bak"}) {
        const size_t boxes = p.h.MessageBoxes().size();
        p.h.AnswerFileDialog({out.path() + typed});
        p.h.Backend().fileFilterAnswers.push_back(1); // the PNG's entry
        p.h.AnswerMessageBox(IDOK);
        p.Click(CConvertDlg::IDC_SAVE_HTML);
        ASSERT_EQ(p.h.MessageBoxes().size(), boxes + 1) << typed;
        const std::string& text = p.h.MessageBoxes().back().text;
        EXPECT_NE(text.find(typed), std::string::npos) << text;
        EXPECT_NE(text.find(".png"), std::string::npos) << text;
        EXPECT_NE(text.find(".pdf"), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(".") && text.find(". ") == std::string::npos)
            << "one sentence: " << text;
    }
    EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST(ConvertDlgSave, CancelWritesAndConvertsNothing)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string before = p.PageOnDisk();
    p.TypeText("Q");
    p.h.CancelFileDialog();
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_EQ(p.h.FileDialogs().size(), 1u);
    EXPECT_EQ(p.PageOnDisk(), before);
}

TEST(ConvertDlgSave, UnwritableFileIsReportedAndLosesNothing)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir out;
    const std::string existing = out.Write("old.html", std::string("old page"));
    // A folder where the file should go cannot be replaced by a page.
    fs::create_directory(out.path() + "taken.html");
    p.h.AnswerFileDialog({out.path() + "taken.html"});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    EXPECT_NE(p.h.MessageBoxes()[0].text.find("taken.html"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(out.path() + "taken.html"));
    EXPECT_EQ(fixtures::ReadFile(existing), "old page");

    // Nor may the page replace the picture it was made from.
    const std::string picture = p.dialog.Panel().imagePath;
    const std::string pictureBytes = fixtures::ReadFile(picture);
    ASSERT_FALSE(pictureBytes.empty());
    p.h.AnswerFileDialog({picture});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    ASSERT_EQ(p.h.MessageBoxes().size(), 2u);
    EXPECT_NE(p.h.MessageBoxes()[1].text.find("made from"), std::string::npos);
    EXPECT_EQ(fixtures::ReadFile(picture), pictureBytes);
}

TEST(ConvertDlgNoPicture, CropAndSaveAskForAPictureFirst)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    p.dialog.Panel().imagePath.clear();
    const std::string before = p.PageOnDisk();
    for (UINT id : {CConvertDlg::IDC_CROP_IMAGE, CConvertDlg::IDC_SAVE_HTML}) {
        p.h.AnswerMessageBox(IDOK);
        p.Click(id);
    }
    ASSERT_EQ(p.h.MessageBoxes().size(), 2u);
    for (const auto& box : p.h.MessageBoxes()) {
        EXPECT_EQ(box.text, "Please load an image.");
        EXPECT_EQ(box.buttons, platform::MessageBoxButtons::Ok);
    }
    EXPECT_TRUE(p.h.FileDialogs().empty());
    EXPECT_EQ(p.PageOnDisk(), before);
}

// The crop dialog finds the main window through the application, as it does
// in the program.
struct CropProgram : Program
{
    CropProgram() { app.m_pMainWnd = &dialog; }
    CWinApp app{"Varnolite"};

    // The crop dialog, while it is up.
    static CWnd* CropDialog()
    {
        CWnd* active = CWnd::GetActiveWindow();
        return active != nullptr && active->GetWindowText() == "Crop Image" ? active : nullptr;
    }
};

// An 800 x 600 picture shows 421 x 316 at (16, 0) of the crop view, whose
// first selection (26, 8, 427, 308) has its bottom-right handle at
// (427, 308, 435, 316).
const CPoint kCropCorner(431, 312);

TEST(ConvertDlgCrop, CropConvertsTheChosenPartOfTheFile)
{
    RUN_IN_FRESH_FOLDER();
    CropProgram p;
    fixtures::TempDir pictures;
    const std::string path = pictures.Write(
        "pic.png", fixtures::EncodePng(fixtures::PhotoLike(800, 600), fixtures::PngKind::Rgb));
    p.h.AnswerFileDialog({path});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    p.WaitForPage();
    const size_t navigations = p.h.Navigations().size();

    bool opened = false;
    p.h.WhenIdle([&] {
        CWnd* crop = CropProgram::CropDialog();
        ASSERT_NE(crop, nullptr);
        opened = true;
        EXPECT_FALSE(p.dialog.IsWindowEnabled()) << "the main window waits";
        CWnd* view = crop->ChildWindowFromPoint(CPoint(200, 150));
        ASSERT_NE(view, nullptr);
        // The bottom-right corner pulled in: (26, 8, 226, 158) in the view.
        p.h.MoveTo(*view, kCropCorner.x, kCropCorner.y);
        p.h.Press(*view, kCropCorner.x, kCropCorner.y);
        p.h.MoveTo(*view, 227, 158);
        p.h.Release(*view, 227, 158);
        p.h.WhenIdle([&] {
            CWnd* cropButton = CropProgram::CropDialog()->GetDlgItem(IDOK);
            ASSERT_NE(cropButton, nullptr);
            p.h.Click(*cropButton, 50, 12);
        });
    });
    p.ClickCrop();
    ASSERT_TRUE(opened);
    EXPECT_EQ(CropProgram::CropDialog(), nullptr) << "the dialog is gone";

    CxImage expected(path, CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(expected.Crop(19, 15, 399, 300));
    const CxImage* cropped = p.dialog.Panel().GetPicture();
    ASSERT_NE(cropped, nullptr);
    EXPECT_EQ(cropped->GetWidth(), 380u);
    EXPECT_EQ(cropped->GetHeight(), 285u);
    const std::optional<std::string> page =
        BuildPage(expected, ConversionSettings{}, "pic", EmbeddedPageTemplate(),
                  CConvertDlg::BuildFooterLink());
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(p.dialog.lastPage, *page);
    EXPECT_EQ(p.PageOnDisk(), ToCrLf(*page));
    EXPECT_EQ(p.h.Navigations().size(), navigations + 1);
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

TEST(ConvertDlgCrop, CancelKeepsThePageAndTheNextConversionUsesTheWholePicture)
{
    RUN_IN_FRESH_FOLDER();
    CropProgram p;
    fixtures::TempDir pictures;
    const std::string path = pictures.Write(
        "pic.png", fixtures::EncodePng(fixtures::PhotoLike(800, 600), fixtures::PngKind::Rgb));
    p.h.AnswerFileDialog({path});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    // A first crop, accepted as it opens.
    p.h.WhenIdle([&] { p.h.Key(VK_RETURN); });
    p.ClickCrop();
    ASSERT_EQ(p.dialog.Panel().GetPicture()->GetWidth(), 761u) << "(19, 15, 780, 584)";
    const std::string croppedPage = p.PageOnDisk();
    const size_t navigations = p.h.Navigations().size();

    // The next one, given up in each way: the panel has the whole picture
    // again, the preview keeps the cropped page.
    for (const char* way : {"Escape", "Cancel", "close"}) {
        bool opened = false;
        p.h.WhenIdle([&] {
            CWnd* crop = CropProgram::CropDialog();
            ASSERT_NE(crop, nullptr);
            opened = true;
            const std::string w = way;
            if (w == "Escape")
                p.h.Key(VK_ESCAPE);
            else
                p.h.Click(*crop->GetDlgItem(w == "Cancel" ? IDCANCEL : CConvertDlg::IDC_CLOSE), 8,
                          8);
        });
        p.ClickCrop();
        EXPECT_TRUE(opened) << way;
        EXPECT_EQ(p.dialog.Panel().GetPicture()->GetWidth(), 800u) << way;
        EXPECT_EQ(p.PageOnDisk(), croppedPage) << way;
        EXPECT_EQ(p.h.Navigations().size(), navigations) << way;
    }
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    const std::optional<std::string> whole =
        BuildPage(CxImage(path, CXIMAGE_FORMAT_PNG), ConversionSettings{}, "pic",
                  EmbeddedPageTemplate(), CConvertDlg::BuildFooterLink());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(p.dialog.lastPage, *whole);
}

TEST(ConvertDlgCrop, StartsAgainFromTheFileOnDisk)
{
    RUN_IN_FRESH_FOLDER();
    CropProgram p;
    fixtures::TempDir pictures;
    const std::string path =
        pictures.Write("pic.png", fixtures::EncodePng(fixtures::Solid(30, 30, Rgba{0, 0, 255}),
                                                      fixtures::PngKind::Rgb));
    p.h.AnswerFileDialog({path});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    p.WaitForDecode();
    ASSERT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(0, 0, 255));
    const std::string page = p.PageOnDisk();
    const size_t navigations = p.h.Navigations().size();

    // The file changes on disk; the dialog shows the new picture (the panel
    // follows at its next redraw), and Escape converts nothing.
    pictures.Write("pic.png", fixtures::EncodePng(fixtures::Solid(30, 30, Rgba{0, 255, 0}),
                                                  fixtures::PngKind::Rgb));
    COLORREF inDialog = CLR_INVALID;
    p.h.WhenIdle([&] {
        CWnd* crop = CropProgram::CropDialog();
        ASSERT_NE(crop, nullptr);
        // The 30 x 30 picture sits at its own size in the middle of the view.
        CWnd* view = crop->ChildWindowFromPoint(CPoint(237, 198));
        ASSERT_NE(view, nullptr);
        inDialog = p.h.Pixel(*view, 227, 158);
        p.h.Key(VK_ESCAPE);
    });
    p.ClickCrop();
    EXPECT_EQ(inDialog, RGB(0, 255, 0));
    p.h.AdvanceTime(300);
    EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(0, 255, 0));
    EXPECT_TRUE(p.h.MessageBoxes().empty());
    EXPECT_EQ(p.PageOnDisk(), page);
    EXPECT_EQ(p.h.Navigations().size(), navigations);
}

// When Crop Image must read the file again (after a crop, or the file
// changed), it decodes on the worker: the window keeps answering, and keeps
// showing the picture it has, until the dialog opens on the new decode.
TEST(ConvertDlgCrop, ReloadLeavesTheWindowAnsweringUntilTheDialogOpens)
{
    RUN_IN_FRESH_FOLDER();
    CropProgram p;
    fixtures::TempDir pictures;
    // Large enough that its decode is still running when the click returns.
    const std::string path = pictures.Write(
        "big.jpg", fixtures::EncodeJpeg(fixtures::Solid(3000, 2000, Rgba{200, 10, 20})));
    p.h.AnswerFileDialog({path});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    p.WaitForDecode();
    p.h.WhenIdle([&] { p.h.Key(VK_RETURN); });
    p.ClickCrop();
    ASSERT_LT(p.dialog.Panel().ReadyPicture()->GetWidth(), 3000u) << "not cropped";

    bool opened = false;
    UINT openedWidth = 0;
    p.h.WhenIdle([&] {
        CWnd* crop = CropProgram::CropDialog();
        ASSERT_NE(crop, nullptr);
        opened = true;
        openedWidth = p.dialog.Panel().UncroppedPicture()->GetWidth();
        p.h.Key(VK_ESCAPE);
    });
    p.Click(CConvertDlg::IDC_CROP_IMAGE);
    EXPECT_FALSE(opened) << "the window waited for the decode";
    ASSERT_TRUE(p.dialog.Panel().Decoding());
    // Meanwhile a slider answers a press, converting the picture shown, and
    // the panel redraws that picture.
    CWnd* slider = p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_CHARS_PER_LINE_SLIDER));
    ASSERT_NE(slider, nullptr);
    const LRESULT position = slider->SendMessage(TBM_GETPOS);
    const std::string page = p.dialog.lastPage;
    CRect track;
    slider->GetClientRect(&track);
    p.h.Click(*slider, track.Width() - 4, track.Height() / 2);
    EXPECT_GT(slider->SendMessage(TBM_GETPOS), position);
    EXPECT_NE(p.dialog.lastPage, page);
    p.h.AdvanceTime(CImagePanel::kRedrawPeriodMs);
    EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(200, 10, 20));

    p.WaitForDecode();
    p.h.Pump();
    EXPECT_TRUE(opened);
    EXPECT_EQ(openedWidth, 3000u) << "the dialog shows the whole picture again";
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

// ---- an unwritable data folder ----------------------------------------------------------------

TEST(ConvertDlgDataFolder, UnwritablePageNeitherCrashesNorLosesTheLastPage)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string before = p.PageOnDisk();
    // Neither the folder beside the program nor the user's fallback folder
    // can take a page. Permissions stop everyone but the superuser; a folder
    // squatting on the page's name stops the superuser too.
    const std::string fallback = std::getenv("XDG_DATA_HOME");
    fs::create_directories(fallback + "/varnolite/Data");
    if (::geteuid() == 0) {
        fs::remove(p.page);
        fs::create_directory(p.page);
    }
    ::chmod(p.data.c_str(), 0555);
    ::chmod((fallback + "/varnolite/Data").c_str(), 0555);

    const size_t navigations = p.h.Navigations().size();
    p.TypeText("W");
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    EXPECT_EQ(Count(p.dialog.lastPage, ">W</Font>"), 38u * 105u) << "the page is kept in memory";
    if (::geteuid() != 0) {
        EXPECT_EQ(p.PageOnDisk(), before) << "the old page is left whole";
    }
    EXPECT_TRUE(::IsWindow(p.dialog.m_hWnd));
    // Said with the folder and the reason; the preview stays on the last good page.
    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    const std::string& said = p.h.MessageBoxes()[0].text;
    EXPECT_TRUE(said.find("data folder " + p.data) != std::string::npos ||
                said.find("data folder " + fallback + "/varnolite/Data/") != std::string::npos)
        << said;
    EXPECT_NE(p.h.MessageBoxes()[0].text.find("Cannot write"), std::string::npos);
    EXPECT_EQ(p.h.Navigations().size(), navigations);

    fixtures::TempDir out;
    p.h.AnswerFileDialog({out.path() + "rescued.html"});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_EQ(Count(fixtures::ReadFile(out.path() + "rescued.html"), ">W</Font>"), 38u * 105u);
    ::chmod(p.data.c_str(), 0755);
    ::chmod((fallback + "/varnolite/Data").c_str(), 0755);
}

// Mounts a file system of `size` on `folder`, seen by this process alone
// (its own mount namespace), so nothing is left mounted when it ends. Empty
// when it worked, else why not.
std::string MountPrivateTmpfs(const std::string& folder, const char* size)
{
    const std::string options = std::string("size=") + size;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::strerror(errno);
    return {};
}

// Whether this machine lets a test mount a file system of its own; asked in
// a process of its own, which takes its mounts with it.
std::string WhyNoPrivateMount()
{
    fixtures::TempDir probe;
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(MountPrivateTmpfs(probe.path(), "64k").empty() ? 0 : 1);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "mounting a small tmpfs is refused here (CAP_SYS_ADMIN and unshare needed)";
    return {};
}

TEST(ConvertDlgDataFolder, FullDiskIsSaidAndThePreviewKeepsTheLastGoodPage)
{
    if (!InPrivateFolder()) {
        if (const std::string why = WhyNoPrivateMount(); !why.empty())
            GTEST_SKIP() << why;
    }
    RUN_IN_FRESH_FOLDER();
    const std::string data = GetExecutableDir() + "Data";
    fs::create_directories(data);
    const std::string refused = MountPrivateTmpfs(data, "2m");
    ASSERT_EQ(refused, "") << "the probe could mount, this test could not";

    Program p;
    const std::string before = p.PageOnDisk();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(p.h.MessageBoxes().empty());
    {
        // Fill the file system to its last block.
        std::FILE* f = std::fopen((data + "/filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0)
            ;
        std::fclose(f);
    }
    const size_t navigations = p.h.Navigations().size();
    p.TypeText("W");
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);

    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    const std::string& said = p.h.MessageBoxes()[0].text;
    EXPECT_NE(said.find("data folder " + p.data), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
    EXPECT_EQ(p.h.Navigations().size(), navigations) << "the preview stays on the last good page";
    EXPECT_EQ(p.PageOnDisk(), before);
    EXPECT_EQ(Count(p.dialog.lastPage, ">W</Font>"), 38u * 105u) << "kept for Save HTML";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "images", "sample.html", "sample.txt"}))
        << "no temporary file is left";
}

// ---- hostile files and sizes ----------------------------------------------------------------

TEST(ConvertDlgHostile, LinksInTheDataFolderAreReplacedNotFollowed)
{
    RUN_IN_FRESH_FOLDER();
    const std::string folder = GetExecutableDir();
    const std::string data = folder + "Data/";
    fs::create_directories(data + "images");
    fixtures::TempDir elsewhere;
    const std::string precious = elsewhere.Write("precious.txt", std::string("keep me"));
    const std::string notThere = elsewhere.path() + "not-there.png";
    for (const char* name : {"sample.txt", "sample.html"})
        fs::create_symlink(precious, data + name);
    fs::create_symlink(notThere, data + "images/sample.png");

    Program p;
    EXPECT_EQ(fixtures::ReadFile(precious), "keep me");
    EXPECT_FALSE(Exists(notThere));
    for (const char* name : {"sample.txt", "sample.html", "images/sample.png"})
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + name))) << name;
    EXPECT_EQ(fixtures::ReadFile(data + "sample.txt"), Embedded(IDR_PAGE_TEMPLATE));
    EXPECT_EQ(p.PageOnDisk(), ToCrLf(p.dialog.lastPage));
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

TEST(ConvertDlgHostile, FifosAreRefusedWithoutWaiting)
{
    RUN_IN_FRESH_FOLDER();
    const std::string data = GetExecutableDir() + "Data/";
    fs::create_directories(data + "images");
    ASSERT_EQ(::mkfifo((data + "sample.html").c_str(), 0600), 0);
    // Were anything to wait on the FIFO, the test would hang here.
    Program p;
    EXPECT_TRUE(fs::is_fifo(data + "sample.html"));
    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    EXPECT_NE(p.h.MessageBoxes()[0].text.find("not a regular file"), std::string::npos);

    fixtures::TempDir out;
    ASSERT_EQ(::mkfifo((out.path() + "pipe.html").c_str(), 0600), 0);
    p.h.AnswerFileDialog({out.path() + "pipe.html"});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    ASSERT_EQ(p.h.MessageBoxes().size(), 2u);
    EXPECT_NE(p.h.MessageBoxes()[1].text.find("pipe.html"), std::string::npos);
    EXPECT_NE(p.h.MessageBoxes()[1].text.find("not a regular file"), std::string::npos);
}

TEST(ConvertDlgHostile, PageTooTallIsRefusedBeforeAnythingIsBuilt)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const std::string before = p.PageOnDisk();
    const std::string lastPage = p.dialog.lastPage;
    const size_t navigations = p.h.Navigations().size();
    fixtures::TempDir pictures;
    // 1 pixel wide: every pixel is a column and every second one a row.
    const std::string tall =
        pictures.Write("tall.png", fixtures::EncodePng(fixtures::Solid(1, 50000, {200, 0, 0, 255}),
                                                       fixtures::PngKind::Rgb));
    p.h.AnswerFileDialog({tall});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    const std::string& text = p.h.MessageBoxes()[0].text;
    EXPECT_NE(text.find("25000 rows"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(kMaxPageRows)), std::string::npos) << text;
    EXPECT_EQ(p.dialog.lastPage, lastPage);
    EXPECT_EQ(p.PageOnDisk(), before);
    EXPECT_EQ(p.h.Navigations().size(), navigations);
}

// ---- keyboard, caption buttons, closing -----------------------------------------------------

TEST(ConvertDlgModal, EnterEscapeAndF1NeverCloseOnlyTheCloseButtonDoes)
{
    RUN_IN_FRESH_FOLDER();
    TestHarness h;
    CProgramDlg dialog;
    bool openAfterKeys = false;
    std::string typed;
    h.WhenIdle([&] {
        h.Key(VK_RETURN); // the text box takes it as a line break
        h.Key(VK_ESCAPE);
        h.Key(VK_F1);
        dialog.SetFocus(); // nothing else here takes the focus yet
        h.Key(VK_RETURN);
        h.Key(VK_ESCAPE);
    });
    h.WhenIdle([&] {
        openAfterKeys = ::IsWindow(dialog.m_hWnd) && dialog.IsWindowVisible();
        typed = h.EditOf(dialog.TextBox())->text;
        CWnd* close = dialog.GetDlgItem(CConvertDlg::IDC_CLOSE);
        h.Click(*close, 8, 8);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(typed, "\n") << "Enter went to the text box, replacing the selection";
    EXPECT_TRUE(h.MessageBoxes().empty()) << "no help is shown";
}

TEST(ConvertDlgModal, SystemCloseCommandClosesLikeTheCloseButton)
{
    RUN_IN_FRESH_FOLDER();
    TestHarness h;
    CConvertDlg dialog;
    h.WhenIdle([&] { h.RequestClose(dialog); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST(ConvertDlgModal, CloseClickedDuringAConversionEndsTheProgramAfterIt)
{
    RUN_IN_FRESH_FOLDER();
    TestHarness h;
    CProgramDlg dialog;
    int queuedDuring = 0;
    h.WhenIdle([&] {
        // The user clicks Close while the page of a Refresh is being made:
        // the press and release wait in the queue until it is done.
        h.Backend().onNavigate = [&](const std::string&) {
            if (queuedDuring++ > 0)
                return;
            const POINT at = h.ScreenPoint(*dialog.GetDlgItem(CConvertDlg::IDC_CLOSE), 8, 8);
            h.Backend().InjectButton(platform::PointerButton::Left, true, at.x, at.y);
            h.Backend().InjectButton(platform::PointerButton::Left, false, at.x, at.y);
        };
        CWnd* refresh = dialog.GetDlgItem(CConvertDlg::IDC_REFRESH_PAGE);
        h.Click(*refresh, 10, 10);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    h.Backend().onNavigate = nullptr;
    EXPECT_EQ(queuedDuring, 1) << "one conversion ran, and nothing after the close";
}

TEST(ConvertDlgCaption, MinimiseButtonsMinimise)
{
    RUN_IN_FRESH_FOLDER();
    for (UINT id : {CConvertDlg::IDC_MINIMISE, CConvertDlg::IDC_MINIMISE2}) {
        Program p;
        p.Click(id);
        EXPECT_TRUE(p.dialog.IsIconic()) << id;
        EXPECT_TRUE(p.h.Backend().TopLevel(p.h.NativeOf(p.dialog))->minimised) << id;
    }
}

TEST(ConvertDlgPointer, TopBandDragsTheWindow)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    p.h.MoveTo(300, 26);
    p.h.Press(300, 26); // just below the band: no drag
    p.h.MoveTo(320, 40);
    p.h.Release(320, 40);
    CRect rc;
    p.dialog.GetWindowRect(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(0, 0));

    p.h.Drag(300, 25, 350, 60);
    p.dialog.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(50, 35, 770, 575));
}

TEST(ConvertDlgPointer, LinkAreaShowsTheHandAndOpensTheProductAddress)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    const HCURSOR hand = ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_LINK_HAND));
    ASSERT_NE(hand, nullptr);
    p.h.MoveTo(150, 524);
    EXPECT_EQ(p.h.CursorHandle(), hand);
    p.h.MoveTo(150, 533); // just below the area
    EXPECT_NE(p.h.CursorHandle(), hand);
    EXPECT_EQ(p.h.Cursor(), platform::SystemCursor::Arrow);

    p.h.Click(150, 533);
    p.h.Click(113, 520);
    EXPECT_TRUE(p.h.OpenedUrls().empty());
    p.h.Click(114, 516);
    p.h.Click(199, 531);
    EXPECT_EQ(p.h.OpenedUrls(), (std::vector<std::string>{kProductWebAddress, kProductWebAddress}));
}

// ---- files dropped on the window --------------------------------------------------------------

std::string FileUri(const std::string& path)
{
    std::string uri = "file://";
    for (char c : path)
        uri += c == ' ' ? std::string("%20") : std::string(1, c);
    return uri;
}

TEST(ConvertDlgDrop, PictureDroppedAnywhereLoadsAndConvertsLikeLoadImage)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir pictures;
    const std::string path = pictures.Write(
        "red sky.PNG",
        fixtures::EncodePng(fixtures::Solid(40, 20, Rgba{200, 10, 20}), fixtures::PngKind::Rgb));
    // On the preview, with a file that is not a picture before it.
    const std::string notes = pictures.Write("notes.txt", std::string("hello"));
    ASSERT_TRUE(p.h.DropUris(p.dialog, 200, 200, {FileUri(notes), FileUri(path)}));
    p.WaitForPage();

    EXPECT_TRUE(p.h.FileDialogs().empty());
    EXPECT_TRUE(p.h.MessageBoxes().empty());
    EXPECT_EQ(p.dialog.Panel().imagePath, path);
    EXPECT_EQ(p.dialog.Panel().imageName, "red sky");
    const std::string page = p.PageOnDisk();
    EXPECT_NE(page.find("<title>red sky</title>"), std::string::npos);
    EXPECT_EQ(Count(page, "<Font color=#C80A14>"), Count(page, "<Font color=#"));
    EXPECT_EQ(p.h.Navigations().back(), p.page);
    p.WaitForDecode();
    EXPECT_EQ(p.h.Pixel(p.dialog.Panel(), 76, 70), RGB(200, 10, 20));

    // Every format of the format table is taken, not only the dialog's first four.
    for (const char* name : {"heic/plain.heic", "webp/oriented.webp", "tiff/alpha.tif"}) {
        const std::string other = std::string(FORMAT_FIXTURES) + "/" + name;
        ASSERT_TRUE(p.h.DropUris(p.dialog, 200, 200, {FileUri(other)})) << name;
        EXPECT_TRUE(p.h.MessageBoxes().empty()) << name;
        EXPECT_EQ(p.dialog.Panel().imagePath, other);
        ASSERT_NE(p.dialog.Panel().GetPicture(), nullptr) << name;
    }

    // On the text box: the same, and an undecodable picture is reported as
    // Load Image reports it.
    const std::string bad = pictures.Write("broken.jpg", std::string("not a picture at all"));
    ASSERT_TRUE(p.h.DropUris(p.dialog, 600, 285, {FileUri(bad)}));
    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    EXPECT_EQ(p.h.MessageBoxes()[0].text, CxImage(bad, CXIMAGE_FORMAT_JPG).GetLastError());
    EXPECT_EQ(p.dialog.Panel().GetPicture(), nullptr);
}

TEST(ConvertDlgDrop, AnythingButAPictureFileDoesNothing)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir dir;
    const std::vector<unsigned char> png =
        fixtures::EncodePng(fixtures::Solid(4, 4, Rgba{0, 0, 255}), fixtures::PngKind::Rgb);
    fs::create_directory(dir.path() + "folder.png");
    const std::vector<std::vector<std::string>> drops = {
        {FileUri(dir.Write("picture.png.txt", png))}, // a picture's bytes, another name
        {FileUri(dir.path() + "folder.png")},         // a folder
        {FileUri(dir.path() + "missing.gif")},        // gone before the drop arrived
        {"https://example.org/picture.jpg"},          // not a file
        {FileUri(dir.Write("jpg", png))},             // no extension at all
    };
    const std::string before = p.PageOnDisk();
    const size_t navigations = p.h.Navigations().size();
    for (const auto& uris : drops) {
        p.h.DropUris(p.dialog, 200, 200, uris);
        EXPECT_EQ(p.dialog.Panel().imageName, "sample") << uris[0];
    }
    EXPECT_TRUE(p.h.MessageBoxes().empty());
    EXPECT_EQ(p.PageOnDisk(), before);
    EXPECT_EQ(p.h.Navigations().size(), navigations);
}

// ---- the data folder while the program runs ---------------------------------------------------

TEST(ConvertDlgDataFolder, DeletedFolderComesBackWholeWithTheNextConversion)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fs::remove_all(p.data);
    p.Click(CConvertDlg::IDC_REFRESH_PAGE);
    EXPECT_EQ(fixtures::ReadFile(p.data + "sample.txt"), Embedded(IDR_PAGE_TEMPLATE));
    EXPECT_EQ(fixtures::ReadFile(p.data + "images/sample.png"), Embedded(IDR_SAMPLE_PICTURE));
    EXPECT_EQ(p.PageOnDisk(), ToCrLf(p.dialog.lastPage));
}

TEST(ConvertDlgDataFolder, FallbackToTheUserFolderIsSaidOnceOnStandardError)
{
    RUN_IN_FRESH_FOLDER();
    // Something else holds the name of the folder beside the program.
    {
        std::FILE* f = std::fopen((GetExecutableDir() + "Data").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    const std::string user = std::string(std::getenv("XDG_DATA_HOME")) + "/varnolite/Data/";
    testing::internal::CaptureStderr();
    {
        Program p;
        p.Click(CConvertDlg::IDC_REFRESH_PAGE);
        p.Click(CConvertDlg::IDC_REFRESH_PAGE);
        EXPECT_EQ(p.h.Navigations().back(), user + "sample.html");
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(said, "\n"), 1u) << said;
    EXPECT_NE(said.find(user), std::string::npos) << said;
    EXPECT_NE(said.find(GetExecutableDir() + "Data is a file, not a folder"), std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_regular_file(user + "sample.html"));
}

TEST(ConvertDlgDataFolder, DataFolderThatIsAFileIsSaidSo)
{
    RUN_IN_FRESH_FOLDER();
    // Files hold the names of both the folder beside the program and the user's.
    const std::string user = std::string(std::getenv("XDG_DATA_HOME")) + "/varnolite/Data";
    fs::create_directories(fs::path(user).parent_path());
    for (const std::string& path : {GetExecutableDir() + "Data", user}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fclose(f);
    }
    testing::internal::CaptureStderr();
    Program p;
    testing::internal::GetCapturedStderr();
    const std::string file = "\"" + user + "\" is a file, not a folder.";
    ASSERT_EQ(p.h.MessageBoxes().size(), 1u);
    EXPECT_NE(p.h.MessageBoxes()[0].text.find("data folder " + user + "/ cannot be made: " + file),
              std::string::npos)
        << p.h.MessageBoxes()[0].text;

    fixtures::TempDir pictures;
    p.h.AnswerFileDialog({pictures.Write(
        "photo.png", fixtures::EncodePng(fixtures::PhotoLike(40, 30), fixtures::PngKind::Rgb))});
    p.Click(CConvertDlg::IDC_LOAD_IMAGE);
    ASSERT_EQ(p.h.MessageBoxes().size(), 2u);
    EXPECT_NE(p.h.MessageBoxes()[1].text.find("data folder " + user + "/. " + file),
              std::string::npos)
        << p.h.MessageBoxes()[1].text;
    EXPECT_FALSE(p.dialog.lastPage.empty()) << "the page is kept for Save HTML";
}

// The data folder's files are the program's to make again: the preview's
// page at every conversion, the template and the sample picture at every
// start. None is flushed to the disk, while a saved page that replaces a
// file is (which shows the trace sees the flushes).
TEST(ConvertDlgDataFolder, ThePreviewPageIsWrittenWithoutAnySync)
{
    if (InPrivateFolder())
        GTEST_SKIP() << "run by the test below, traced";
    if (std::system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is missing (run scripts/setup)";
    fixtures::TempDir out;
    const std::string trace = out.path() + "trace";
    ::setenv("VARNOLITE_SYNC_TEST_OUT", out.path().c_str(), 1);
    // LeakSanitizer cannot stop a traced process to look for leaks.
    const std::string cmd =
        "env GTEST_ALSO_RUN_DISABLED_TESTS=1 "
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -y "
        "-e trace=fsync,fdatasync,syncfs,sync,sync_file_range -o " +
        fixtures::ShellQuote(trace) + " " + fixtures::ShellQuote(GetModuleFileName()) +
        " --gtest_filter=ConvertDlgDataFolder.DISABLED_PreviewPageAndASavedPage >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ::unsetenv("VARNOLITE_SYNC_TEST_OUT");
    ASSERT_EQ(status, 0) << cmd;
    ASSERT_NE(fixtures::ReadFile(out.path() + "mine.html"), "old")
        << "the traced run saved nothing";
    std::string folder = out.path();
    if (folder.ends_with('/'))
        folder.pop_back();
    int saved = 0;
    std::istringstream lines(fixtures::ReadFile(trace));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("sync(") == std::string::npos)
            continue;
        if (line.find("<" + folder) != std::string::npos)
            ++saved;
        else
            ADD_FAILURE() << "a flush outside the saved page's folder: " << line;
    }
    EXPECT_GT(saved, 0) << fixtures::ReadFile(trace);
}

TEST(ConvertDlgDataFolder, DISABLED_PreviewPageAndASavedPage)
{
    RUN_IN_FRESH_FOLDER();
    const char* out = std::getenv("VARNOLITE_SYNC_TEST_OUT");
    ASSERT_NE(out, nullptr);
    Program p; // the first page: a new file
    ASSERT_FALSE(p.PageOnDisk().empty());
    p.TypeText("Z");
    p.Click(CConvertDlg::IDC_REFRESH_PAGE); // the page replaced
    ASSERT_NE(p.PageOnDisk().find(">Z</Font>"), std::string::npos);
    const std::string mine = std::string(out) + "mine.html";
    std::FILE* f = std::fopen(mine.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("old", f);
    std::fclose(f);
    p.h.AnswerFileDialog({mine});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

// ---- the menu: looks and copies ----------------------------------------------------------

// A point of the face that no control covers, between Save HTML and the caption.
constexpr POINT kFacePoint{400, 60};

void RightClick(Program& p, POINT at)
{
    p.h.Click(p.dialog, at.x, at.y, platform::PointerButton::Right);
    p.h.Pump();
}

// The menu opened on the face, answered with `id` (0 dismisses it).
void Choose(Program& p, UINT id)
{
    p.h.Backend().menuAnswers.push_back(id);
    RightClick(p, kFacePoint);
}

void PressCtrlC(Program& p)
{
    p.h.KeyDown(VK_CONTROL, platform::kModControl);
    p.h.Key('C', platform::kModControl);
    p.h.KeyUp(VK_CONTROL);
    p.h.Pump();
}

// What Save HTML writes for this file name (the format follows the extension).
std::string Saved(Program& p, const fixtures::TempDir& out, const std::string& name)
{
    p.h.AnswerFileDialog({out.path() + name});
    p.Click(CConvertDlg::IDC_SAVE_HTML);
    return fixtures::ReadFile(out.path() + name);
}

TEST(ConvertDlgMenu, OpensOnTheFaceNotOnThePreviewOrTheTextBox)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    auto ShiftF10 = [&](CWnd& focus) {
        focus.SetFocus();
        p.h.KeyDown(VK_SHIFT, platform::kModShift);
        p.h.Key(VK_F10, platform::kModShift);
        p.h.KeyUp(VK_SHIFT);
        p.h.Pump();
    };
    struct Case
    {
        const char* what;
        std::function<void()> act;
        bool opens;
    };
    const Case cases[] = {
        {"right click on the face", [&] { RightClick(p, kFacePoint); }, true},
        {"right click on the thumbnail",
         [&] {
             RightClick(p, {600, 150});
         },
         true},
        {"right click on the preview",
         [&] {
             RightClick(p, {200, 300});
         },
         false},
        {"right click on the text box",
         [&] {
             RightClick(p, {600, 285});
         },
         false},
        {"Shift+F10 in the text box", [&] { ShiftF10(p.dialog.TextBox()); }, false},
        {"Shift+F10 on the window", [&] { ShiftF10(p.dialog); }, true},
        {"the menu key",
         [&] {
             p.h.Key(VK_APPS);
             p.h.Pump();
         },
         true},
    };
    const size_t pages = p.h.Navigations().size();
    for (const Case& c : cases) {
        const size_t before = p.h.Backend().menus.size();
        c.act();
        EXPECT_EQ(p.h.Backend().menus.size(), before + (c.opens ? 1 : 0)) << c.what;
    }
    const auto& menus = p.h.Backend().menus;
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(menus[0].x, kFacePoint.x);
    EXPECT_EQ(menus[0].y, kFacePoint.y);
    std::vector<std::string> texts;
    for (const platform::MenuEntry& e : menus[0].entries)
        texts.push_back(e.separator ? "-" : e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Classic", "Vivid", "Mosaic", "-", "Adjust Look…",
                                               "-", "Copy Picture", "Copy Page"}));
    for (int i : {0, 1, 2}) {
        EXPECT_TRUE(menus[0].entries[i].radio) << i;
        EXPECT_EQ(menus[0].entries[i].checked, i == 0) << "Classic is checked at the start";
    }
    // From the keyboard the menu opens on the window, not at the pointer.
    const platform::HeadlessBackend::MenuRecord& keyed = menus.back();
    EXPECT_TRUE(keyed.x >= 0 && keyed.x < 720 && keyed.y >= 0 && keyed.y < 540);
    // Dismissed, it does nothing.
    EXPECT_EQ(p.h.Navigations().size(), pages);
    EXPECT_EQ(p.h.Backend().clipboardSets, 0);
}

TEST(ConvertDlgMenu, EachItemDoesItsWork)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir out;
    const std::string classicPage = p.dialog.lastPage;
    auto checkedStyle = [&] {
        Choose(p, 0);
        const auto& entries = p.h.Backend().menus.back().entries;
        for (int i : {0, 1, 2}) {
            if (entries[i].checked)
                return entries[i].text;
        }
        return std::string("none");
    };
    struct Case
    {
        const char* what;
        UINT id;
        bool converts;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Mosaic", CConvertDlg::IDM_STYLE_MOSAIC, true,
         [&] {
             // Tinted cells need the modern page; the preview shows it as saved.
             const std::string& page = p.dialog.lastPage;
             EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
             EXPECT_NE(page.find(";background:#"), std::string::npos);
             EXPECT_EQ(Count(page, "<Font color"), 0u);
             EXPECT_EQ(p.PageOnDisk(), ToCrLf(page));
             EXPECT_EQ(Saved(p, out, "mosaic.html"), ToCrLf(page));
             EXPECT_EQ(checkedStyle(), "Mosaic");
         }},
        {"Vivid", CConvertDlg::IDM_STYLE_VIVID, true,
         [&] {
             // The program's own page, its cells the same but coloured anew.
             const std::string& page = p.dialog.lastPage;
             EXPECT_EQ(Count(page, "<Font color=#"), 38u * 105u);
             EXPECT_NE(page, classicPage);
             EXPECT_EQ(CellText(page, 25), CellText(classicPage, 25));
             EXPECT_EQ(checkedStyle(), "Vivid");
         }},
        {"Classic", CConvertDlg::IDM_STYLE_CLASSIC, true,
         [&] {
             EXPECT_EQ(p.dialog.lastPage, classicPage) << "back to the first page, byte for byte";
             EXPECT_EQ(checkedStyle(), "Classic");
         }},
        {"Copy Picture", CConvertDlg::IDM_COPY_PICTURE, false,
         [&] {
             const auto& clip = p.h.Backend().clipboard;
             ASSERT_EQ(clip.size(), 1u);
             EXPECT_EQ(clip[0].mimeType, "image/png");
             EXPECT_EQ(clip[0].bytes, Saved(p, out, "copied.png"));
         }},
        {"Copy Page", CConvertDlg::IDM_COPY_PAGE, false,
         [&] {
             const auto& clip = p.h.Backend().clipboard;
             ASSERT_EQ(clip.size(), 2u);
             EXPECT_EQ(clip[0].mimeType, "text/html");
             EXPECT_EQ(clip[0].bytes, p.dialog.lastPage);
             EXPECT_EQ(clip[1].mimeType, "text/plain;charset=utf-8");
             EXPECT_EQ(clip[1].bytes, Saved(p, out, "copied.txt"));
         }},
        {"Adjust Look", CConvertDlg::IDM_ADJUST_LOOK, false,
         [&] {
             EXPECT_EQ(p.dialog.CurrentStyle(), Style::Classic);
             EXPECT_TRUE(p.dialog.LookDialog().IsOpen()) << "the look dialog opened";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t pages = p.h.Navigations().size();
        const int copies = p.h.Backend().clipboardSets;
        Choose(p, c.id);
        EXPECT_EQ(p.h.Navigations().size(), pages + (c.converts ? 1 : 0));
        const bool copying =
            c.id == CConvertDlg::IDM_COPY_PICTURE || c.id == CConvertDlg::IDM_COPY_PAGE;
        EXPECT_EQ(p.h.Backend().clipboardSets, copies + (copying ? 1 : 0));
        c.check();
    }
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

// Save HTML and the copies need the decoded picture: asked for during a
// large load they wait for it on the worker, the window answering meanwhile,
// and then do their work on the new picture.
TEST(ConvertDlgLoad, SaveAndCopiesDuringALoadWaitWithTheWindowAnswering)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir pictures, out;
    const std::string path =
        pictures.Write("big.jpg", fixtures::EncodeJpeg(fixtures::PhotoLike(4000, 3000, 5)));
    CWnd* slider = p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_CHARS_PER_LINE_SLIDER));
    ASSERT_NE(slider, nullptr);
    CRect track;
    slider->GetClientRect(&track);
    const struct
    {
        const char* what;
        std::function<void()> ask;
        std::function<void()> check;
    } cases[] = {
        {"Save HTML",
         [&] {
             p.h.AnswerFileDialog({out.path() + "big.html"});
             p.h.Click(*p.dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_SAVE_HTML)), 8, 8);
         },
         [&] {
             EXPECT_TRUE(fixtures::ReadFile(out.path() + "big.html") == ToCrLf(p.dialog.lastPage));
             EXPECT_NE(p.dialog.lastPage.find("<title>big</title>"), std::string::npos);
         }},
        {"Copy Picture", [&] { Choose(p, CConvertDlg::IDM_COPY_PICTURE); },
         [&] {
             const auto& clip = p.h.Backend().clipboard;
             ASSERT_EQ(clip.size(), 1u);
             EXPECT_TRUE(clip[0].bytes == Saved(p, out, "big.png")) << "not Save's PNG";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        p.dialog.LoadFile(path);
        ASSERT_TRUE(p.dialog.Panel().Decoding());
        const size_t dialogs = p.h.FileDialogs().size();
        const int copies = p.h.Backend().clipboardSets;
        c.ask();
        EXPECT_TRUE(p.dialog.Panel().Decoding()) << "the decode ended inside the click";
        EXPECT_EQ(p.h.FileDialogs().size(), dialogs);
        EXPECT_EQ(p.h.Backend().clipboardSets, copies);
        // The window answers while the action waits.
        const LRESULT position = slider->SendMessage(TBM_GETPOS);
        p.h.Click(*slider, position > 50 ? 4 : track.Width() - 4, track.Height() / 2);
        EXPECT_NE(slider->SendMessage(TBM_GETPOS), position);
        p.WaitForDecode();
        p.WaitForPage();
        p.h.Pump();
        c.check();
    }
    EXPECT_TRUE(p.h.MessageBoxes().empty());
}

TEST(ConvertDlgMenu, CtrlCCopiesTheLookUnlessTheTextBoxHasTheFocus)
{
    RUN_IN_FRESH_FOLDER();
    Program p;
    fixtures::TempDir out;
    Choose(p, CConvertDlg::IDM_STYLE_MOSAIC);
    p.dialog.TextBox().SetFocus();
    PressCtrlC(p);
    EXPECT_EQ(p.h.Backend().clipboardSets, 0) << "the text box's own copy";

    p.dialog.SetFocus();
    PressCtrlC(p);
    ASSERT_EQ(p.h.Backend().clipboardSets, 1);
    const std::string png = p.h.Backend().clipboard.at(0).bytes;
    EXPECT_EQ(png, Saved(p, out, "mosaic.png"));
    // Tinted cells: hardly a pixel of the picture is the page's black.
    CxImage art(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()),
                CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(art.IsValid());
    size_t black = 0;
    for (DWORD y = 0; y < art.GetHeight(); ++y) {
        for (DWORD x = 0; x < art.GetWidth(); ++x) {
            const RGBQUAD c = art.GetPixelColor(x, y);
            black += c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0;
        }
    }
    EXPECT_LT(black * 10, static_cast<size_t>(art.GetWidth()) * art.GetHeight());
}

} // namespace
