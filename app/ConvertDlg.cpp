#include "app/ConvertDlg.h"

#include "app/MainLayout.h"
#include "app/PageFiles.h"
#include "core/ProductInfo.h"
#include "core/codecs/PictureFormats.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
#include "core/page/PageFile.h"
#include "crop/CropDlg.h"
#include "platform/afx/ClientDC.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Menu.h"
#include "platform/afx/PaintDC.h"
#include "platform/afx/Shell.h"
#include "platform/afx/WinApp.h"
#include "platform/base/Trace.h"
#include "platform/winsys/DialogTemplate.h"
#include "res/ResourceIds.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr RECT kCloseRect{694, 5, 710, 21};
constexpr int kCaptionButtonSpacing = 20;
constexpr RECT kLoadRect{20, 44, 124, 68};
constexpr RECT kCropRect{130, 44, 234, 68};
constexpr RECT kSaveRect{240, 44, 344, 68};
constexpr RECT kRefreshRect{590, 234, 694, 258};

constexpr int kWindowWidth = 720;
constexpr int kWindowHeight = 540;
constexpr DWORD kTextBoxStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL |
                                ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN;
constexpr DWORD kBrowserStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;

// The footer link is kept out of the binary's plain strings: its characters
// in a scrambled order, and for each the place (from 1) it takes.
constexpr std::array<char, 22> kLinkCharacters{'a', 'v', 't', '/', 'r', 'r', '/', 'o',
                                               '/', 'e', 'i', ':', 't', 'g', 'h', 'n',
                                               '.', 'l', 't', 'o', 's', 'p'};
constexpr std::array<int, 22> kLinkPositions{10, 9,  3,  22, 11, 20, 8,  19, 7,  17, 15,
                                             6,  16, 21, 1,  12, 18, 14, 2,  13, 5,  4};

std::string WindowTitle()
{
    return kWindowTitle;
}

// Load Image's filter: every picture Varnolite reads first (preselected), so
// no folder looks empty; then the formats the dialog has always offered,
// together and one extension at a time.
std::string PictureFilter()
{
    std::string label;
    std::string together;
    std::string single;
    std::string all;
    for (const PictureFormat& format : PictureFormats()) {
        for (size_t i = 0; i < format.extensions.size(); ++i) {
            const std::string pattern = "*." + std::string(format.extensions[i]);
            all += (all.empty() ? "" : ";") + pattern;
            if (!format.ownDialogEntries)
                continue;
            if (i == 0)
                label += (label.empty() ? "" : ";") + pattern;
            together += (together.empty() ? "" : ";") + pattern;
            single += "(" + pattern + ")|" + pattern + "|";
        }
    }
    return "(all supported pictures)|" + all + "|(" + label + ")|" + together + "|" + single + "|";
}

// The folder a chosen file lies in.
std::string FolderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

// A dropped file is taken when it is named as a picture Varnolite reads.
bool IsPictureFile(const std::string& path)
{
    std::error_code ec;
    return HasPictureExtension(path) && std::filesystem::is_regular_file(path, ec);
}

struct DropFinisher
{
    void operator()(HDROP drop) const { ::DragFinish(drop); }
};
using DropFiles = std::unique_ptr<std::remove_pointer_t<HDROP>, DropFinisher>;

void RegisterMainDialogTemplate()
{
    DialogTemplate tpl;
    tpl.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    tpl.exStyle = WS_EX_APPWINDOW;
    tpl.title = WindowTitle();
    tpl.fontFace = "Microsoft Sans Serif";
    tpl.pointSize = 8;
    RegisterDialogTemplate(CConvertDlg::IDD, tpl);
}

} // namespace

BEGIN_MESSAGE_MAP(CConvertDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_HELPINFO()
ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
ON_BN_CLICKED(IDC_MINIMISE, OnMinimiseButton)
ON_BN_CLICKED(IDC_MINIMISE2, OnMinimiseButton)
ON_BN_CLICKED(IDC_LOAD_IMAGE, OnLoadImage)
ON_BN_CLICKED(IDC_CROP_IMAGE, OnCropImage)
ON_BN_CLICKED(IDC_SAVE_HTML, OnSaveHtml)
ON_BN_CLICKED(IDC_REFRESH_PAGE, OnRefreshPage)
ON_MESSAGE(WM_SLIDER_CHANGED, OnSettingChanged)
ON_MESSAGE(WM_COLOUR_CHANGED, OnSettingChanged)
ON_CBN_CLOSEUP(IDC_FONT_COMBO, OnFontCloseUp)
ON_WM_DROPFILES()
ON_MESSAGE(WM_FIRSTFRAMESHOWN, OnFirstFrameShown)
ON_MESSAGE(WM_PAGELOADED, OnPageLoaded)
ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
ON_MESSAGE(WM_LOOK_CHANGED, OnLookChanged)
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(IDM_STYLE_CLASSIC, IDM_STYLE_MOSAIC, OnStyle)
ON_COMMAND(IDM_ADJUST_LOOK, OnAdjustLook)
ON_COMMAND(IDM_COPY_PICTURE, OnCopyPicture)
ON_COMMAND(IDM_COPY_PAGE, OnCopyPage)
ON_MESSAGE(CImagePanel::WM_UNCROPPED_READY, OnUncroppedReady)
ON_MESSAGE(WM_PAGE_BUILT, OnPageBuilt)
ON_MESSAGE(CImagePanel::WM_PICTURE_READY, OnPictureReady)
END_MESSAGE_MAP()

CConvertDlg::CConvertDlg() : CDialog(IDD)
{
    RegisterMainDialogTemplate();
    m_icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_APP));
}

CConvertDlg::~CConvertDlg()
{
    m_buffer.Release();
}

std::string CConvertDlg::BuildFooterLink()
{
    std::array<char, 260> buffer{};
    for (size_t i = 0; i < kLinkCharacters.size(); ++i) {
        for (size_t j = 0; j < kLinkPositions.size(); ++j) {
            if (kLinkPositions[j] == static_cast<int>(i) + 1) {
                buffer[i] = kLinkCharacters[j];
                break;
            }
        }
    }
    return std::string(buffer.data());
}

BOOL CConvertDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetUpFrame();
    CreateCaptionButtons();
    CreateTextButtons();
    MoveWindow(0, 0, kWindowWidth, kWindowHeight, TRUE);
    m_panel.Create(kPanelRect, this);
    PrepareDataFolder();
    CreateTextBox();

    CreateFontBox();
    CreateSliders();
    footerLink = BuildFooterLink();
    CreateColourPicker();

    LoadPageTemplate();
    WriteSamplePicture();
    ShowSamplePicture();
    CreateBackBuffer();
    ComposeBackground();
    FocusTextBox();
    // Pictures dropped from a file manager load as Load Image loads them.
    DragAcceptFiles(TRUE);
    return TRUE;
}

// The preview and the first page follow the first frame: starting the web
// view takes longer than building everything else.
LRESULT CConvertDlg::OnFirstFrameShown(WPARAM, LPARAM)
{
    if (m_browser.GetSafeHwnd() != nullptr)
        return 0;
    m_browser.Create(nullptr, nullptr, kBrowserStyle, kBrowserRect, this, 0);
    const bool converted = Convert();
    if (converted && m_pageWorker.Pending())
        m_startPageBuilding = !m_startPicture.empty();
    else if (!converted && !m_startPicture.empty() && m_panel.ReadyPicture() == nullptr &&
             !m_panel.Decoding())
        ShowSampleInstead();
    return 0;
}

void CConvertDlg::ShowSampleInstead()
{
    m_startPicture.clear();
    ShowSamplePicture();
    Convert();
}

// On a screen of another scale the face is composed again at its pixels.
LRESULT CConvertDlg::OnDpiChanged(WPARAM, LPARAM)
{
    CreateBackBuffer();
    ComposeBackground();
    return 0;
}

// A picture's full decode waits for its first page to be shown (see
// LoadImageFile).
LRESULT CConvertDlg::OnPageLoaded(WPARAM, LPARAM)
{
    m_panel.StartDecode();
    // The preview's engine forks this process for its helpers after the face
    // was first composed; each page written after a fork is copied first, a
    // few thousand page copies for the face's buffers. Compose once more now,
    // with nothing waiting, rather than in the user's first press.
    if (!std::exchange(m_composedAfterPreviewStart, true))
        ComposeBackground();
    return 0;
}

// ---- start-up steps -------------------------------------------------------------

void CConvertDlg::SetUpFrame()
{
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    SetWindowText(WindowTitle());
    // No caption of the platform's, but a taskbar button that offers
    // Minimize and Close.
    ModifyStyle(WS_CAPTION, WS_SYSMENU | WS_MINIMIZEBOX);
    MoveWindow(0, 0, kWindowWidth, kWindowHeight, TRUE);
}

void CConvertDlg::CreateCaptionButtons()
{
    struct CaptionButton
    {
        CSkinButton& button;
        UINT id;
        WORD normal, hover, pressed, disabled;
    };
    const CaptionButton captionButtons[] = {
        {m_closeButton, IDC_CLOSE, IDB_CLOSE_NORMAL, IDB_CLOSE_LIGHTER, IDB_CLOSE_DARKER,
         IDB_CLOSE_NORMAL},
        {m_minimise2Button, IDC_MINIMISE2, IDB_MAXIMISE_INACTIVE, IDB_MAXIMISE_INACTIVE,
         IDB_MAXIMISE_INACTIVE, IDB_MAXIMISE_INACTIVE},
        {m_minimiseButton, IDC_MINIMISE, IDB_MINIMISE_NORMAL, IDB_MINIMISE_HOVER,
         IDB_MINIMISE_PRESSED, IDB_MINIMISE_NORMAL},
    };
    CRect captionRect(kCloseRect);
    for (const CaptionButton& b : captionButtons) {
        b.button.Create(CRect(0, 0, 0, 0), this, b.id);
        b.button.threeSlice = false;
        b.button.SetBitmaps(b.normal, b.hover, b.pressed, b.disabled);
        b.button.MoveWindow(&captionRect);
        captionRect.OffsetRect(-kCaptionButtonSpacing, 0);
    }
}

void CConvertDlg::CreateTextButtons()
{
    struct TextButton
    {
        CSkinButton& button;
        UINT id;
        RECT rect;
        const char* caption;
    };
    const TextButton textButtons[] = {
        {m_loadButton, IDC_LOAD_IMAGE, kLoadRect, "Load Image"},
        {m_cropButton, IDC_CROP_IMAGE, kCropRect, "Crop Image"},
        {m_refreshButton, IDC_REFRESH_PAGE, kRefreshRect, "Refresh Page"},
        {m_saveButton, IDC_SAVE_HTML, kSaveRect, "Save HTML"},
    };
    for (const TextButton& b : textButtons) {
        b.button.Create(b.rect, this, b.id);
        b.button.threeSlice = false;
        b.button.SetBitmaps(IDB_BAR_BUTTON_NORMAL, IDB_BAR_BUTTON_HOVER, IDB_BAR_BUTTON_NORMAL,
                            IDB_BAR_BUTTON_NORMAL);
        b.button.SetText(b.caption);
    }
}

// The page template, written afresh at every start; the data folder
// already holds images/ for the sample picture.
void CConvertDlg::PrepareDataFolder()
{
    m_templatePath = GetDataFolder() + "sample.txt";
    WriteEmbeddedFile(IDR_PAGE_TEMPLATE, kEmbeddedFileType, m_templatePath);
}

void CConvertDlg::CreateTextBox()
{
    m_textBox.Create(kTextBoxStyle, kTextBoxRect, this, 0);
    m_textBox.SetWindowText(kStartText);
    m_textBox.SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
                      TRUE);
}

void CConvertDlg::CreateFontBox()
{
    if (m_fontCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, layout::kFontComboRect, this,
                           IDC_FONT_COMBO)) {
        m_fontCombo.FillFontList();
        m_fontCombo.SelectFontName(kStartFontFace);
    }
}

void CConvertDlg::CreateSliders()
{
    for (size_t i = 0; i < m_sliders.size(); ++i) {
        const SettingRange& range = kSliderSettings[i].range;
        m_sliders[i].Create(layout::SliderRect(i), this, IDC_FIRST_SLIDER + static_cast<UINT>(i));
        m_sliders[i].SetRange(range.first, range.last, FALSE);
        m_sliders[i].SetPosition(range.start);
        m_sliders[i].ShowValueTip(kSliderSettings[i].label, range.offset);
    }
}

void CConvertDlg::CreateColourPicker()
{
    if (m_colourPicker.Create("Border Color", WS_CHILD | WS_VISIBLE, layout::kColourPickerRect,
                              this, IDC_COLOUR_PICKER)) {
        m_colourPicker.SetAutoEntryText("Color");
        m_colourPicker.SetDialogEntryText("Custom Color");
        m_colourPicker.SetFont(
            CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), TRUE);
        m_colourPicker.SetCurrentColour(kStartBackground);
    }
}

void CConvertDlg::LoadPageTemplate()
{
    // A template that cannot be read back (no writable data folder at all)
    // must not leave pages without their frame: use the built-in one.
    if (!ReadPageTemplate(m_templatePath, m_template) || m_template.empty())
        m_template = EmbeddedPageTemplate();
}

void CConvertDlg::WriteSamplePicture()
{
    m_samplePath = GetDataFolder() + "images/sample.png";
    WriteEmbeddedFile(IDR_SAMPLE_PICTURE, kEmbeddedFileType, m_samplePath);
}

void CConvertDlg::ShowSamplePicture()
{
    // A picture the program was started with takes the sample's place. One
    // that cannot be opened has been said in a message box: the sample shows.
    if (!m_startPicture.empty()) {
        m_panel.LoadPicture(m_startPicture, CPictureLoader::Begin::Held);
        m_panel.SetImageName(CFileDialog::FileTitleOf(m_startPicture));
        if (m_panel.Decoding()) {
            m_panel.Render();
            return;
        }
        m_startPicture.clear();
    }
    // The sample could not be written: say why once, not as a picture that
    // cannot be opened.
    const std::string folder = GetDataFolder();
    if (const std::string squatter = FileInPlaceOfFolder(folder); !squatter.empty()) {
        AfxMessageBox("The data folder " + folder + " cannot be made: " + FileNotFolder(squatter) +
                          " Varnolite keeps its page and sample picture there.",
                      MB_OK | MB_ICONERROR);
        return;
    }
    m_panel.LoadPicture(m_samplePath);
    m_panel.SetImageName("sample");
    m_panel.Render();
}

void CConvertDlg::FocusTextBox()
{
    m_textBox.SetFocus();
    m_textBox.SetSel(0, -1);
}

bool CConvertDlg::Convert()
{
    std::string text = m_textBox.GetWindowText();
    if (text.empty())
        return false;
    // A page still being built is of settings or a picture since replaced.
    m_pageWorker.Cancel();
    m_startPageBuilding = false;
    // After a picture failed to load there is nothing to convert; the last
    // page stays where it is. A picture still decoding is sampled from its file.
    std::string why;
    std::stop_source stop;
    std::unique_ptr<CRowSource> source = m_panel.PictureSource(why, m_sample, stop.get_token());
    if (!source) {
        if (!why.empty()) {
            m_panel.DropPicture();
            AfxMessageBox(why, MB_OK);
        }
        return false;
    }

    ConversionSettings settings = CurrentSettings();
    settings.text = std::move(text);
    MeasureLook(settings);
    // Refused before anything is built: a page past the limit freezes the
    // window and the preview.
    if (const std::string refusal = PageTooLong(*source, settings); !refusal.empty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONERROR);
        return false;
    }
    if (m_panel.ReadyPicture() == nullptr) {
        // Reading every row of a large file takes seconds: the window
        // answers meanwhile, and the page is shown when it is built.
        m_buildingSample = m_sample;
        m_pageWorker.Start({std::move(source), std::move(stop), std::move(settings),
                            m_panel.imageName, m_template, footerLink},
                           m_hWnd, WM_PAGE_BUILT);
        return true;
    }
    std::optional<std::string> page =
        BuildLookPage(*source, settings, m_panel.imageName, m_template, footerLink, why);
    return ShowPage(std::move(page), std::move(why), settings, m_sample);
}

bool CConvertDlg::ShowPage(std::optional<std::string> page, std::string why,
                           const ConversionSettings& settings, SampleMode sample)
{
    if (!page) {
        // The preview keeps the last good page. A file that fails while it
        // is sampled is a failed load: no picture, and its decode would only
        // say so again.
        const bool loadFailed = m_panel.ReadyPicture() == nullptr;
        if (loadFailed)
            m_panel.DropPicture();
        AfxMessageBox(why.c_str(), loadFailed ? MB_OK : MB_OK | MB_ICONERROR);
        return false;
    }
    lastPage = std::move(*page);
    m_lastSettings = settings;
    m_lastSample = sample;

    const std::string folder = GetDataFolder();
    m_pagePath = folder + "sample.html";
    // A page that cannot be written leaves the previous file whole and the
    // preview on it; lastPage still holds the new one for Save HTML.
    if (!WritePreviewPage(m_pagePath, folder, lastPage, why)) {
        AfxMessageBox(why, MB_OK | MB_ICONERROR);
        return false;
    }
    trace::Mark("page-written");
    m_browser.Navigate(m_pagePath);
    ComposeBackground();
    return true;
}

LRESULT CConvertDlg::OnPageBuilt(WPARAM number, LPARAM)
{
    std::optional<CPageWorker::Result> built = m_pageWorker.Take(static_cast<unsigned>(number));
    if (!built)
        return 0;
    const bool start = std::exchange(m_startPageBuilding, false);
    const bool shown = ShowPage(std::move(built->page), std::move(built->error), built->settings,
                                m_buildingSample);
    if (!shown && start && m_panel.ReadyPicture() == nullptr && !m_panel.Decoding()) {
        ShowSampleInstead();
        return 0;
    }
    if (!shown)
        ComposeBackground();
    // With no page on its way to a preview, nothing will say one is shown.
    if (!shown || m_browser.GetSafeHwnd() == nullptr)
        m_panel.StartDecode();
    return 0;
}

// ---- commands -------------------------------------------------------------------

void CConvertDlg::OnCloseButton()
{
    CDialog::OnOK();
}

void CConvertDlg::OnMinimiseButton()
{
    ShowWindow(SW_MINIMIZE);
}

void CConvertDlg::OnLoadImage()
{
    // Several files may be chosen; the panel holds one, the first.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_OVERWRITEPROMPT,
                       PictureFilter().c_str(), this);
    // Where it was last used; the first time, where pictures are kept.
    if (m_openFolder.empty())
        m_openFolder = GetUserPicturesFolder();
    dialog.m_ofn.lpstrInitialDir = m_openFolder;
    if (dialog.DoModal() != IDOK)
        return;
    m_openFolder = FolderOf(dialog.GetPathName());
    LoadImageFile(dialog.GetPathName());
}

void CConvertDlg::LoadImageFile(const std::string& path)
{
    trace::Mark("load-image");
    // A crop, save or copy asked for on the picture before is not wanted any more.
    m_cropWaiting = false;
    m_afterDecode = nullptr;
    // The first page is sampled from the file as it streams past; the full
    // decode (thumbnail, crops, later pages) begins once that page is shown.
    // Two decoders of one file side by side slow each other down more than
    // running one after the other does.
    m_panel.LoadPicture(path, CPictureLoader::Begin::Held);
    m_panel.SetImageName(CFileDialog::FileTitleOf(path));
    m_panel.Render();
    // A page of the picture before, still being built, is not wanted either.
    m_pageWorker.Cancel();
    const bool shown = Convert();
    if (!shown)
        ComposeBackground();
    // The page built on the worker starts the decode when it arrives (OnPageBuilt).
    if (shown && m_pageWorker.Pending())
        return;
    // With no page on its way to a preview, nothing will say one is shown.
    if (!shown || m_browser.GetSafeHwnd() == nullptr)
        m_panel.StartDecode();
}

void CConvertDlg::OnDropFiles(HDROP drop)
{
    const DropFiles files(drop);
    // The first picture among the files; the panel holds one.
    const UINT count = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const std::string path = ::DragQueryFileString(drop, i);
        if (IsPictureFile(path)) {
            LoadImageFile(path);
            return;
        }
    }
}

void CConvertDlg::OnCropImage()
{
    trace::Mark("crop-image");
    if (m_panel.imagePath.empty()) {
        AfxMessageBox(kNoImageMessage, MB_OK);
        return;
    }
    // Every crop starts from the file, so an earlier crop goes here. The
    // picture decodes on the worker if it must: the window answers meanwhile
    // and the dialog opens when it is there.
    m_cropWaiting = !m_panel.PrepareUncropped();
    if (!m_cropWaiting)
        RunCropDialog();
}

// A file that no longer decodes has been reported by the panel: nothing to crop.
LRESULT CConvertDlg::OnUncroppedReady(WPARAM, LPARAM ready)
{
    if (std::exchange(m_cropWaiting, false) && ready)
        RunCropDialog();
    return 0;
}

void CConvertDlg::RunCropDialog()
{
    const CxImage* picture = m_panel.UncroppedPicture();
    if (picture == nullptr)
        return;
    CCropDlg dialog;
    dialog.SetImage(picture);
    dialog.SetAspect(static_cast<float>(picture->GetWidth()),
                     static_cast<float>(picture->GetHeight()));
    if (dialog.DoModal() != IDOK)
        return;
    const CRect crop = dialog.GetCropRect();
    m_panel.CropPicture(crop.left, crop.top, crop.right, crop.bottom);
    Convert();
}

void CConvertDlg::OnSaveHtml()
{
    if (m_panel.imagePath.empty()) {
        AfxMessageBox(kNoImageMessage, MB_OK);
        return;
    }
    if (!PictureSettled(&CConvertDlg::OnSaveHtml))
        return;
    // The page of the picture before would be saved under the damaged one's name.
    if (m_panel.GetPicture() == nullptr) {
        AfxMessageBox("There is no picture to save: \"" + m_panel.imageName +
                          "\" could not be loaded. Load another picture first.",
                      MB_OK | MB_ICONERROR);
        return;
    }
    CFileDialog dialog(FALSE, "*.html", m_panel.imageName.c_str(),
                       OFN_ALLOWMULTISELECT | OFN_OVERWRITEPROMPT, kSaveFilter, this);
    // Where a page was last saved; the first time beside the picture (the
    // sample's folder is the program's own: pictures are kept elsewhere).
    dialog.m_ofn.lpstrInitialDir = !m_saveFolder.empty() ? m_saveFolder
                                   : m_panel.imagePath == m_samplePath
                                       ? GetUserPicturesFolder()
                                       : FolderOf(m_panel.imagePath);
    if (dialog.DoModal() != IDOK)
        return;
    m_saveFolder = FolderOf(dialog.GetPathName());
    // A name the format does not follow from would hold the wrong kind of file.
    const std::optional<SaveFormat> format =
        SaveFormatFor(dialog.GetFileExt(), dialog.m_ofn.nFilterIndex);
    if (!format) {
        AfxMessageBox(UnknownSaveExtension(dialog.GetFileName(), dialog.GetFileExt()),
                      MB_OK | MB_ICONERROR);
        return;
    }
    // A FIFO or device would hold the window until something reads it.
    if (IsBlockingTarget(dialog.GetPathName())) {
        AfxMessageBox("Cannot write \"" + dialog.GetPathName() +
                          "\": it is not a regular file. Pages are saved to files.",
                      MB_OK | MB_ICONERROR);
        return;
    }
    Convert();
    // The user asked for this file, so a failure is said; the file as it
    // was is never left half written, and the picture is never overwritten.
    std::string error;
    std::vector<FileId> inputs;
    if (std::optional<FileId> picture = FileIdOf(m_panel.imagePath))
        inputs.push_back(*picture);
    if (*format == SaveFormat::Page) {
        if (!WritePageFile(dialog.GetPathName(), lastPage, &error, inputs))
            AfxMessageBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    const CxImage* picture = m_panel.GetPicture();
    if (picture == nullptr) {
        AfxMessageBox("There is no picture to save: the picture could not be loaded.",
                      MB_OK | MB_ICONERROR);
        return;
    }
    if (!SaveArt(dialog.GetPathName(), *format, *picture, m_lastSettings, m_lastSample, inputs,
                 error))
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
}

void CConvertDlg::OnRefreshPage()
{
    Convert();
}

void CConvertDlg::OnAdjustLook()
{
    // Reset goes back to the style's own look.
    m_lookDlg.SetResetLook(StyleColour());
    m_lookDlg.Open(this, m_look);
}

LRESULT CConvertDlg::OnLookChanged(WPARAM, LPARAM)
{
    m_lookDlg.ApplyTo(m_look);
    Convert();
    return 0;
}

LRESULT CConvertDlg::OnSettingChanged(WPARAM, LPARAM)
{
    Convert();
    return 0;
}

void CConvertDlg::OnFontCloseUp()
{
    Convert();
}

std::string CConvertDlg::CurrentFontFace() const
{
    std::string face;
    m_fontCombo.GetItemText(m_fontCombo.GetCurrentItem(), face);
    return face;
}

ConversionSettings CConvertDlg::CurrentSettings() const
{
    ConversionSettings settings;
    settings.fontFace = CurrentFontFace();
    for (size_t i = 0; i < m_sliders.size(); ++i)
        kSliderSettings[i].ApplyPosition(settings,
                                         static_cast<int>(m_sliders[i].SendMessage(TBM_GETPOS)));
    settings.backgroundColour = m_colourPicker.CurrentColour();
    settings.colour = m_look;
    return settings;
}

// ---- the menu: looks and copies ---------------------------------------------------

void CConvertDlg::OnContextMenu(CWnd* wnd, CPoint point)
{
    // The text box and the preview have menus of their own.
    const HWND from = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (from != nullptr && (from == m_textBox.GetSafeHwnd() || from == m_browser.GetSafeHwnd()))
        return;
    if (point.x == -1 && point.y == -1)
        point = KeyboardMenuPoint();
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, IDM_STYLE_CLASSIC, "Classic");
    menu.AppendMenu(MF_STRING, IDM_STYLE_VIVID, "Vivid");
    menu.AppendMenu(MF_STRING, IDM_STYLE_MOSAIC, "Mosaic");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDM_ADJUST_LOOK, "Adjust Look…");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDM_COPY_PICTURE, "Copy Picture");
    menu.AppendMenu(MF_STRING, IDM_COPY_PAGE, "Copy Page");
    menu.CheckMenuRadioItem(IDM_STYLE_CLASSIC, IDM_STYLE_MOSAIC,
                            IDM_STYLE_CLASSIC + static_cast<UINT>(m_style), MF_BYCOMMAND);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

CPoint CConvertDlg::KeyboardMenuPoint() const
{
    // Under the control that has the focus, else at the top of the face.
    const HWND focus = ::GetFocus();
    CRect rect;
    if (focus != nullptr && focus != m_hWnd && ::IsChild(m_hWnd, focus)) {
        ::GetWindowRect(focus, &rect);
        return CPoint(rect.left, rect.bottom);
    }
    GetWindowRect(&rect);
    return CPoint(rect.left + kLoadRect.left, rect.top + kDragBandHeight);
}

void CConvertDlg::OnStyle(UINT id)
{
    trace::Mark("style-chosen");
    m_style = static_cast<Style>(id - IDM_STYLE_CLASSIC);
    m_look = StyleColour();
    m_sample = LookOfStyle(m_style).sample;
    // An open look dialog shows the style's look, and resets to it.
    m_lookDlg.SetResetLook(m_look);
    m_lookDlg.SetLook(m_look);
    Convert();
}

ColourSettings CConvertDlg::StyleColour() const
{
    ColourSettings colour = LookOfStyle(m_style).colour;
    // Vivid keeps the program's own page, which has no bold letters (the
    // converter's page of this style has none either).
    if (m_style == Style::Vivid)
        colour.bold = false;
    return colour;
}

void CConvertDlg::SetLook(const ColourSettings& look)
{
    m_look = look;
    Convert();
}

bool CConvertDlg::PictureSettled(void (CConvertDlg::*action)())
{
    if (m_panel.PrepareLoaded())
        return true;
    m_afterDecode = action;
    return false;
}

LRESULT CConvertDlg::OnPictureReady(WPARAM, LPARAM)
{
    if (void(CConvertDlg::*action)() = std::exchange(m_afterDecode, nullptr))
        (this->*action)();
    return 0;
}

const CxImage* CConvertDlg::PictureToCopy(void (CConvertDlg::*copy)())
{
    const bool loaded = !m_panel.imagePath.empty();
    if (loaded && !PictureSettled(copy))
        return nullptr;
    const CxImage* picture = loaded ? m_panel.ReadyPicture() : nullptr;
    // The settings and page copied are those of the page still being built.
    if (picture != nullptr && m_pageWorker.Pending())
        Convert();
    if (picture == nullptr)
        AfxMessageBox(!loaded ? std::string(kNoImageMessage)
                              : "There is no picture to copy: \"" + m_panel.imageName +
                                    "\" could not be loaded.",
                      MB_OK | MB_ICONERROR);
    return picture;
}

void CConvertDlg::PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& forms)
{
    bool ok = ::OpenClipboard(m_hWnd) && ::EmptyClipboard();
    for (const auto& [format, bytes] : forms)
        ok = ok && ::SetClipboardData(format, bytes);
    ok = ::CloseClipboard() && ok;
    if (!ok)
        AfxMessageBox("The art could not be put on the clipboard.", MB_OK | MB_ICONERROR);
}

// The same picture Save HTML writes as PNG.
void CConvertDlg::OnCopyPicture()
{
    const CxImage* picture = PictureToCopy(&CConvertDlg::OnCopyPicture);
    if (picture == nullptr)
        return;
    std::string error;
    std::optional<std::string> png =
        ArtBytes(SaveFormat::Png, *picture, m_lastSettings, m_lastSample, error);
    if (!png) {
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    PutOnClipboard({{::RegisterClipboardFormat("image/png"), std::move(*png)}});
}

// The preview's page, with the art as plain text for programs that take no pages.
void CConvertDlg::OnCopyPage()
{
    const CxImage* picture = PictureToCopy(&CConvertDlg::OnCopyPage);
    if (picture == nullptr || lastPage.empty())
        return;
    std::string error;
    std::optional<std::string> text =
        ArtBytes(SaveFormat::Text, *picture, m_lastSettings, m_lastSample, error);
    if (!text) {
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    PutOnClipboard(
        {{::RegisterClipboardFormat("text/html"), lastPage}, {CF_UNICODETEXT, std::move(*text)}});
}

// ---- pointer, keyboard --------------------------------------------------------------

void CConvertDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (point.y < kDragBandHeight)
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                    MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    const std::string link = BuildFooterLink();
    if (rects::Contains(kLinkArea, point))
        ShellExecute(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    CDialog::OnLButtonDown(flags, point);
}

void CConvertDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (rects::Contains(kLinkArea, point))
        ::SetCursor(::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_LINK_HAND)));
    CDialog::OnMouseMove(flags, point);
}

BOOL CConvertDlg::OnHelpInfo(HELPINFO*)
{
    return FALSE;
}

BOOL CConvertDlg::PreTranslateMessage(MSG* msg)
{
    // Ctrl+C copies the picture, unless the text box takes it for its text.
    if (msg->message == WM_KEYDOWN && msg->wParam == 'C' &&
        (::GetKeyState(VK_CONTROL) & kKeyStateDown) && !(::GetKeyState(VK_SHIFT) & kKeyStateDown) &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
        msg->hwnd != m_textBox.GetSafeHwnd()) {
        OnCopyPicture();
        return TRUE;
    }
    // The taskbar's Close (and Alt+F4) arrive as the system close command;
    // the cancel handler ignores them, so close here as the close button does.
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & kSysCommandMask) == SC_CLOSE &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        OnCloseButton();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- painting -------------------------------------------------------------------

void CConvertDlg::CreateBackBuffer()
{
    CClientDC windowDC(this);
    // As large as the screen, so it covers the window wherever it is.
    m_buffer.Create(&windowDC, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void CConvertDlg::ComposeBackground()
{
    if (!m_buffer.IsValid() || m_hWnd == nullptr)
        return;
    m_face.Compose(*this, m_buffer);
}

void CConvertDlg::OnPaint()
{
    if (!IsIconic()) {
        m_buffer.Paint(this);
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect client;
    GetClientRect(&client);
    const int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_icon);
}

HCURSOR CConvertDlg::OnQueryDragIcon()
{
    return m_icon;
}
