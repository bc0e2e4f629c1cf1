#include "app/PageWorker.h"

#include "app/PageFiles.h"
#include "platform/winsys/WindowApi.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// A source whose pass stops at the next row once its page is no longer
// wanted: a large file would otherwise hold the worker for seconds.
class StoppableSource : public CRowSource
{
public:
    StoppableSource(CRowSource& source, std::function<bool()> wanted)
        : m_source(source), m_wanted(std::move(wanted))
    {
    }

    DWORD GetWidth() const override { return m_source.GetWidth(); }
    DWORD GetHeight() const override { return m_source.GetHeight(); }
    // The same samples, gathered row by row so that the pass can stop.
    bool Sample(std::span<const DWORD> rows, std::span<const DWORD> columns, std::vector<BYTE>& bgr,
                std::string& error) override
    {
        const size_t rowBytes = columns.size() * 3;
        bgr.assign(rows.size() * rowBytes, 0);
        return SampleRows(
            rows, columns,
            [&](size_t index, const BYTE* samples) {
                std::copy_n(samples, rowBytes,
                            bgr.begin() + static_cast<ptrdiff_t>(index * rowBytes));
                return true;
            },
            error);
    }
    bool SampleRows(std::span<const DWORD> rows, std::span<const DWORD> columns,
                    const RowHandler& onRow, std::string& error) override
    {
        return m_source.SampleRows(
            rows, columns,
            [&](size_t index, const BYTE* samples) { return m_wanted() && onRow(index, samples); },
            error);
    }

private:
    CRowSource& m_source;
    std::function<bool()> m_wanted;
};

} // namespace

CPageWorker::~CPageWorker()
{
    Cancel();
    // Each jthread joins its pass as it goes.
}

unsigned CPageWorker::Start(Request request, HWND window, UINT message)
{
    Cancel();
    const unsigned number = ++m_number;
    m_wanted = number;
    Pass& pass = m_pass.emplace();
    pass.stop = request.stop;
    pass.finished = std::make_shared<std::atomic<bool>>(false);
    pass.thread = std::jthread([this, request = std::move(request), number, window, message,
                                finished = pass.finished]() mutable {
        Build(std::move(request), number, window, message);
        *finished = true;
    });
    return number;
}

void CPageWorker::Cancel()
{
    m_wanted = 0;
    JoinFinished();
    if (m_pass) {
        m_pass->stop.request_stop();
        // Not joined here: the window need not wait for it to wind up.
        m_stopped.push_back(std::move(*m_pass));
        m_pass.reset();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_done.reset();
}

void CPageWorker::JoinFinished()
{
    std::erase_if(m_stopped, [](const Pass& pass) { return pass.finished->load(); });
}

std::optional<CPageWorker::Result> CPageWorker::Take(unsigned number)
{
    if (number == 0 || number != m_wanted)
        return std::nullopt;
    std::optional<Result> result;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_done || m_doneNumber != number)
            return std::nullopt;
        result = std::exchange(m_done, std::nullopt);
    }
    m_wanted = 0;
    // Its thread has posted and is returning.
    if (m_pass) {
        m_pass->thread.join();
        m_pass.reset();
    }
    JoinFinished();
    return result;
}

void CPageWorker::Build(Request request, unsigned number, HWND window, UINT message)
{
    const std::stop_token stop = request.stop.get_token();
    StoppableSource source(*request.source, [&] { return !stop.stop_requested(); });
    Result result;
    result.page = BuildLookPage(source, request.settings, request.imageName, request.pageTemplate,
                                request.footerLink, result.error);
    result.settings = std::move(request.settings);
    // The file is closed before the window hears of the page.
    request.source.reset();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (stop.stop_requested())
            return;
        m_done = std::move(result);
        m_doneNumber = number;
    }
    ::PostMessage(window, message, number, 0);
}
