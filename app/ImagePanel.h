#pragma once

#include "app/PictureLoader.h"
#include "controls/BufferedWnd.h"
#include "core/picture/CxImage.h"
#include "core/sampling/RowSource.h"
#include "core/sampling/StreamingRowSource.h"
#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"
#include "platform/afx/Wnd.h"

#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

// Name: the panel that shows the image.
// The thumbnail at the top right of the main window. It owns the loaded
// picture (others borrow it) and shows it fitted and centred, redrawing
// itself every 300 ms so that it follows changes without being told.
// A new picture decodes on a worker thread; until it is there, pages are
// sampled straight from the file (PictureSource).
class CImagePanel : public CBufferedWnd<CWnd>
{
public:
    CImagePanel() = default;

    BOOL Create(const RECT& rect, CWnd* parent);
    // Replaces the picture by the file's. A file whose header cannot be read
    // is reported in a message box at once, one that fails later when its
    // decode ends; either leaves no picture (imagePath is kept).
    // A held decode begins at StartDecode (or when the picture is asked for).
    void LoadPicture(std::string path, CPictureLoader::Begin begin = CPictureLoader::Begin::Now);
    void StartDecode() { m_loader.Release(); }
    // Keeps (left, top)-(right, bottom) of the uncropped picture, rows
    // counted from the top, so crops never accumulate.
    void CropPicture(int left, int top, int right, int bottom);
    void SetImageName(const std::string& name) { imageName = name; }
    void Render() override;

    // The loaded picture, waiting for its decode if it is still running;
    // null before the first load and after a failed one.
    CxImage* GetPicture();
    // The picture if its decode has ended, without waiting.
    const CxImage* ReadyPicture() const { return m_picture.get(); }
    bool Decoding() const { return m_loader.Pending(); }
    // Makes ready the picture before any crop, as the file holds it now (the
    // crop dialog's): true when it is ready. Otherwise it decodes on the
    // worker, and WM_UNCROPPED_READY is posted to the parent once it is
    // there (or its failure has been reported): the window answers meanwhile.
    bool PrepareUncropped();
    // That picture once PrepareUncropped said it is ready, or once it was
    // posted ready; null after a crop or a failed decode.
    const CxImage* UncroppedPicture() const;
    // True when the loaded picture's decode has ended (the picture, or none
    // after a reported failure). Otherwise it goes on on the worker and
    // WM_PICTURE_READY is posted to the parent once it has ended.
    bool PrepareLoaded();
    // Where a page gets its pixels: the decoded picture, or while it decodes
    // the file itself. Null with no picture; with `error` filled when the
    // file cannot be read any more. Samples are taken as `mode` says. A pass
    // over the file may run on any thread: the thumbnail it takes is posted
    // to the panel.
    // A pass over the file winds up early once `stop` is requested.
    std::unique_ptr<CRowSource> PictureSource(std::string& error,
                                              SampleMode mode = SampleMode::Point,
                                              std::stop_token stop = {});
    // Forgets the picture (its file was found unreadable) and stops its decode.
    void DropPicture();

    std::string imagePath;
    std::string imageName;

    static constexpr UINT_PTR kRedrawTimer = 1;
    static constexpr UINT kRedrawPeriodMs = 300;

    // Posted by the worker when a decode ends; wParam is the load's number.
    static constexpr UINT WM_PICTURE_DECODED = WM_APP + 20;
    // Posted to the parent when a picture PrepareUncropped waited for is
    // there, or failed; lParam is 1 when it is there.
    static constexpr UINT WM_UNCROPPED_READY = WM_APP + 21;
    // Posted by a page's pass over the file once it has taken the
    // thumbnail; wParam is the load's number.
    static constexpr UINT WM_THUMBNAIL_TAKEN = WM_APP + 22;
    // Posted to the parent when a decode PrepareLoaded waited for has ended.
    static constexpr UINT WM_PICTURE_READY = WM_APP + 24;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnPictureDecoded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnThumbnailTaken(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct ThumbnailSlot;

    // Forgets the picture and its decode, for imagePath's file as it is now.
    void StartOver();
    // Whether the decoded picture is the file's whole picture as it is now.
    bool HoldsUncropped() const;
    // Takes a finished decode: the picture, or its failure reported.
    void Accept(std::unique_ptr<CxImage> picture);

    std::unique_ptr<CxImage> m_picture;
    // Shown while the picture decodes: taken by the first page's pass.
    std::unique_ptr<CxImage> m_thumbnail;
    // Where a pass on another thread leaves the thumbnail it took.
    std::shared_ptr<ThumbnailSlot> m_thumbnailSlot;
    // Counts loads, so that a thumbnail of a picture since replaced is dropped.
    unsigned m_load = 0;
    bool m_cropped = false;
    // The file's identity and times when its decode began: a file changed
    // since is decoded again for the crop dialog.
    std::string m_fileStamp;
    CPictureLoader m_loader;
    // PrepareUncropped waits for the decode running.
    bool m_uncroppedWanted = false;
    // PrepareLoaded waits for the decode running.
    bool m_loadedWanted = false;
    // Opened to check a newly loaded file; it gives that file's first page.
    std::unique_ptr<CStreamingRowSource> m_opened;
};
