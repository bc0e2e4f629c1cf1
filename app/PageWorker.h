#pragma once

#include "core/ConversionSettings.h"
#include "core/sampling/RowSource.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// Builds the preview's page on a worker thread while a new picture is read
// straight from its file: a large one takes seconds, and the window must
// answer meanwhile. A newer request stops the pass before it, and only the
// latest page is ever posted; a pass that has not wound up yet (a codec
// deep in work it read at once) is left to finish on its own thread, so the
// new page never waits behind it. The worker never touches a window: it
// posts one message when the page is built.
class CPageWorker
{
public:
    // Everything the page needs, owned by the request: the window may change
    // its own copies while the worker reads these.
    struct Request
    {
        std::unique_ptr<CRowSource> source;
        // Requested when the page is no longer wanted; a source given its
        // token winds up at its next read, any source at its next row.
        std::stop_source stop;
        ConversionSettings settings;
        std::string imageName;
        std::string pageTemplate;
        std::string footerLink;
    };
    struct Result
    {
        // Nullopt with the reason in `error`.
        std::optional<std::string> page;
        std::string error;
        ConversionSettings settings;
    };

    CPageWorker() = default;
    // Stops the page being built and waits for every pass to wind up.
    ~CPageWorker();
    CPageWorker(const CPageWorker&) = delete;
    CPageWorker& operator=(const CPageWorker&) = delete;

    // Queues `request` in place of any before it. When its page is built,
    // `message` is posted to `window` with the return value as wParam.
    unsigned Start(Request request, HWND window, UINT message);
    // Forgets the request, if any; a page being built is stopped and never posted.
    void Cancel();
    // Whether a page was asked for and not taken yet.
    bool Pending() const { return m_wanted != 0; }
    // The page of request `number` once it was posted; nullopt when that
    // request was replaced, cancelled or taken.
    std::optional<Result> Take(unsigned number);

private:
    struct Pass
    {
        std::stop_source stop;
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };

    void Build(Request request, unsigned number, HWND window, UINT message);
    // Joins the passes stopped before that have wound up.
    void JoinFinished();

    // The window thread's own: the request whose page it waits for.
    unsigned m_wanted = 0;
    unsigned m_number = 0;
    std::mutex m_mutex;
    std::optional<Result> m_done; // under m_mutex
    unsigned m_doneNumber = 0;    // under m_mutex
    // Last, so that every pass is stopped and joined before the rest goes.
    std::vector<Pass> m_stopped;
    std::optional<Pass> m_pass;
};
