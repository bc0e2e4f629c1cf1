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
    m_stop.request_stop();
    // The jthread asks the worker to stop and joins it.
}

unsigned CPageWorker::Start(Request request, HWND window, UINT message)
{
    const unsigned number = ++m_number;
    m_wanted = number;
    m_stop.request_stop();
    m_stop = request.stop;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting = Job{number, std::move(request), window, message};
    }
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    m_wake.notify_one();
    return number;
}

void CPageWorker::Cancel()
{
    m_wanted = 0;
    m_stop.request_stop();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting.reset();
    m_done.reset();
}

std::optional<CPageWorker::Result> CPageWorker::Take(unsigned number)
{
    if (number == 0 || number != m_wanted)
        return std::nullopt;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_done || m_doneNumber != number)
        return std::nullopt;
    m_wanted = 0;
    return std::exchange(m_done, std::nullopt);
}

void CPageWorker::Run(std::stop_token stop)
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_wake.wait(lock, stop, [&] { return m_waiting.has_value(); }))
                return;
            job = std::move(*m_waiting);
            m_waiting.reset();
        }
        auto wanted = [&] { return !stop.stop_requested() && !job.request.stop.stop_requested(); };
        StoppableSource source(*job.request.source, wanted);
        Result result;
        result.page = BuildLookPage(source, job.request.settings, job.request.imageName,
                                    job.request.pageTemplate, job.request.footerLink, result.error);
        result.settings = std::move(job.request.settings);
        // The file is closed before the window hears of the page.
        job.request.source.reset();
        if (!wanted())
            continue;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = std::move(result);
            m_doneNumber = job.number;
        }
        ::PostMessage(job.window, job.message, job.number, 0);
    }
}
