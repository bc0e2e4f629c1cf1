#pragma once

#include "app/ImagePanel.h"
#include "app/MainFace.h"
#include "app/PageWorker.h"
#include "app/WebBrowser2.h"
#include "controls/BackBuffer.h"
#include "controls/FontComboBox.h"
#include "controls/SkinButton.h"
#include "controls/SkinSlider.h"
#include "controls/VelColourPicker.h"
#include "core/ConversionSettings.h"
#include "core/colour/ColourStyle.h"
#include "look/LookDlg.h"
#include "platform/afx/DC.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Edit.h"
#include "res/ResourceIds.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Name: the dialog ("Dlg") that converts pictures, the program's only top level.
// The main window: a frameless 720 x 540 dialog whose face is a skin bitmap.
// It creates every control, keeps the data folder, turns the controls'
// notifications into conversions and carries out Load Image, Crop Image,
// Save HTML and Refresh Page.
class CConvertDlg : public CDialog
{
public:
    static constexpr UINT IDD = IDD_CONVERT;

    // Control ids.
    static constexpr UINT IDC_CLOSE = 10010;
    static constexpr UINT IDC_MINIMISE = 10011;
    static constexpr UINT IDC_MINIMISE2 = 10012;
    static constexpr UINT IDC_LOAD_IMAGE = 10020;
    static constexpr UINT IDC_CROP_IMAGE = 10021;
    static constexpr UINT IDC_SAVE_HTML = 10022;
    static constexpr UINT IDC_REFRESH_PAGE = 10023;
    static constexpr UINT IDC_FONT_COMBO = 10201;
    static constexpr UINT IDC_COLOUR_PICKER = 10203;
    // The sliders, one per row of kSliderSettings, numbered in its order.
    static constexpr UINT IDC_FIRST_SLIDER = 10204;
    static constexpr UINT IDC_FONT_SIZE_SLIDER =
        IDC_FIRST_SLIDER + SliderSettingIndex("--font-size");
    static constexpr UINT IDC_CHARS_PER_LINE_SLIDER =
        IDC_FIRST_SLIDER + SliderSettingIndex("--chars");
    static constexpr UINT IDC_ASPECT_SLIDER = IDC_FIRST_SLIDER + SliderSettingIndex("--aspect");

    // The commands of the window's menu (right-click on its face, Shift+F10,
    // the menu key). The styles are consecutive, in the menu's order.
    static constexpr UINT IDM_STYLE_CLASSIC = 32771;
    static constexpr UINT IDM_STYLE_VIVID = 32772;
    static constexpr UINT IDM_STYLE_MOSAIC = 32773;
    static constexpr UINT IDM_ADJUST_LOOK = 32774;
    static constexpr UINT IDM_COPY_PICTURE = 32775;
    static constexpr UINT IDM_COPY_PAGE = 32776;

    static constexpr const char kNoImageMessage[] = "Please load an image.";

    // Fixed places on the face, in client coordinates.
    static constexpr int kDragBandHeight = 26;
    static constexpr RECT kLinkArea{114, 516, 200, 532};
    static constexpr RECT kPanelRect{545, 80, 698, 220};
    static constexpr RECT kBrowserRect{18, 80, 540, 510};
    static constexpr RECT kTextBoxRect{550, 270, 696, 300};

    CConvertDlg();
    ~CConvertDlg() override;

    // A picture to show at the start in place of the sample; a file that
    // cannot be read is said, and the sample shows. Before the window is created.
    void SetStartPicture(const std::string& path) { m_startPicture = path; }

    // True when a new page went to the preview (the face is then composed),
    // or is being built from a file still decoding (PageBuilding).
    bool Convert();
    // A page is being built on the worker and has not reached the preview.
    bool PageBuilding() const { return m_pageWorker.Pending(); }
    // The look of the cells, which the styles and the look dialog set.
    const ColourSettings& Look() const { return m_look; }
    Style CurrentStyle() const { return m_style; }
    // Takes a look and converts at once, as a slider does.
    void SetLook(const ColourSettings& look);

    // The product web address, assembled from its two tables.
    static std::string BuildFooterLink();
    // "Adjust Look...": opens the look dialog beside the window, or brings
    // it forward.
    void OnAdjustLook();

    // The page of the latest conversion, written by Save HTML.
    std::string lastPage;
    std::string footerLink;

protected:
    BOOL OnInitDialog() override;
    // Enter and Escape reach these through the dialog's keyboard handling;
    // the window stays open. Only the close button ends it.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnCloseButton();
    afx_msg void OnMinimiseButton();
    afx_msg void OnLoadImage();
    afx_msg void OnCropImage();
    afx_msg void OnSaveHtml();
    afx_msg void OnRefreshPage();
    afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnFontCloseUp();
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg LRESULT OnFirstFrameShown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPageLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLookChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnStyle(UINT id);
    afx_msg void OnCopyPicture();
    afx_msg void OnCopyPage();
    afx_msg LRESULT OnUncroppedReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPageBuilt(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPictureReady(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The start-up steps, in the order OnInitDialog takes them.
    void SetUpFrame();
    void CreateCaptionButtons();
    void CreateTextButtons();
    void PrepareDataFolder();
    void CreateTextBox();
    void CreateFontBox();
    void CreateSliders();
    void CreateColourPicker();
    void LoadPageTemplate();
    void WriteSamplePicture();
    void ShowSamplePicture();
    void FocusTextBox();

    // Load Image after its dialog, and a picture file dropped on the window:
    // load it into the panel, name it after the file, convert.
    void LoadImageFile(const std::string& path);
    // Takes a built page as the latest: written for the preview and shown.
    bool ShowPage(std::optional<std::string> page, std::string why,
                  const ConversionSettings& settings, SampleMode sample);
    // The picture the program was started with failed as it was read (said
    // already): the sample after all.
    void ShowSampleInstead();
    // Opens the crop dialog on the uncropped picture and converts its crop.
    void RunCropDialog();

    // The face, composed into a screen-sized back buffer and copied out.
    void CreateBackBuffer();
    void ComposeBackground();

    // Where a menu asked for from the keyboard opens, in screen coordinates.
    CPoint KeyboardMenuPoint() const;
    // The decoded picture for a copy, or null when there is none (said) or
    // it is still decoding (`copy` runs again once it has).
    const CxImage* PictureToCopy(void (CConvertDlg::*copy)());
    // True when the loaded picture has decoded (or failed); otherwise
    // `action` runs again once it has, and the window answers meanwhile.
    bool PictureSettled(void (CConvertDlg::*action)());
    // Puts these forms of the art on the clipboard; a failure is said.
    void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& forms);

    // The text of the font box's current item; empty with none.
    std::string CurrentFontFace() const;
    // The settings as their controls hold them.
    ConversionSettings CurrentSettings() const;
    // The cells' look of the chosen style, before the look dialog changes it.
    ColourSettings StyleColour() const;

    CSkinButton m_closeButton;
    CSkinButton m_minimiseButton;
    CSkinButton m_minimise2Button;
    CSkinButton m_loadButton;
    CSkinButton m_cropButton;
    CSkinButton m_saveButton;
    CSkinButton m_refreshButton;

    std::string m_template;
    std::string m_templatePath;
    std::string m_pagePath;
    std::string m_samplePath;
    std::string m_startPicture;
    // Crop Image was clicked and waits for its picture to decode.
    bool m_cropWaiting = false;
    // What waits for the picture to decode: Save HTML or a copy.
    void (CConvertDlg::*m_afterDecode)() = nullptr;
    bool m_composedAfterPreviewStart = false;
    // The page of the picture the program was started with is being built.
    bool m_startPageBuilding = false;
    // The look of cells the page being built samples for.
    SampleMode m_buildingSample = SampleMode::Point;
    // Where Load Image's and Save HTML's dialogs were last used.
    std::string m_openFolder;
    std::string m_saveFolder;
    // The settings of the latest conversion, for the other formats Save HTML offers.
    ConversionSettings m_lastSettings;
    // The look chosen (the classic one at the start) and how the picture is
    // sampled for it; m_lastSample is that of the latest conversion.
    Style m_style = Style::Classic;
    ColourSettings m_look;
    SampleMode m_sample = SampleMode::Point;
    SampleMode m_lastSample = SampleMode::Point;

    CEdit m_textBox;
    CFontComboBox m_fontCombo;
    std::array<CSkinSlider, kSliderSettings.size()> m_sliders; // kSliderSettings' order
    CVelColourPicker m_colourPicker;
    CImagePanel m_panel;
    CWebBrowser2 m_browser;

    // Tint, tone and the letters' settings over the style's look.
    CLookDlg m_lookDlg;

    CBackBuffer m_buffer;
    CMainFace m_face;
    HICON m_icon = nullptr;

    // Posted by m_pageWorker when a page is built; wParam is its request.
    static constexpr UINT WM_PAGE_BUILT = WM_APP + 23;
    // Last, so that the page being built stops before anything it posts to goes.
    CPageWorker m_pageWorker;
};
