#include "app/PictureLoader.h"

#include "platform/winsys/WindowApi.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kWorkerNice = 10;

} // namespace

struct CPictureLoader::Job
{
    std::mutex mutex;
    std::condition_variable ended;
    std::condition_variable_any go;
    bool released = false; // under `mutex`
    bool done = false;     // under `mutex`
    std::unique_ptr<CxImage> picture;
    std::atomic<bool> finished{false}; // the worker has returned or is about to
};

CPictureLoader::~CPictureLoader()
{
    Cancel();
    // Each jthread asks its worker to stop and joins it as it goes.
    m_cancelled.clear();
}

unsigned CPictureLoader::Start(const std::string& path, HWND window, UINT message, Begin begin)
{
    Cancel();
    const unsigned number = ++m_number;
    auto job = std::make_shared<Job>();
    job->released = begin == Begin::Now;
    m_job = job;
    m_worker = std::jthread([job, path, window, message, number](std::stop_token stop) {
        {
            std::unique_lock<std::mutex> lock(job->mutex);
            job->go.wait_for(lock, stop, kHoldLimit, [&] { return job->released; });
        }
        // Background work: the window thread's first page comes first when
        // the cores are busy.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
        auto picture = std::make_unique<CxImage>();
        picture->Load(path, CXIMAGE_FORMAT_JPG, stop);
        const bool wanted = !stop.stop_requested();
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            if (wanted)
                job->picture = std::move(picture);
            job->done = true;
        }
        job->ended.notify_all();
        if (wanted)
            ::PostMessage(window, message, number, 0);
        job->finished = true;
    });
    return number;
}

void CPictureLoader::Release()
{
    if (!m_job)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->released = true;
    }
    m_job->go.notify_all();
}

void CPictureLoader::Cancel()
{
    JoinFinished();
    if (!m_job)
        return;
    m_worker.request_stop();
    // Not joined here: a decode winds up at its next row, and the window
    // need not wait for it.
    m_cancelled.emplace_back(std::move(m_job), std::move(m_worker));
    m_job.reset();
}

void CPictureLoader::JoinFinished()
{
    std::erase_if(m_cancelled, [](const auto& entry) { return entry.first->finished.load(); });
}

std::unique_ptr<CxImage> CPictureLoader::Take(unsigned number)
{
    if (!m_job || number != m_number)
        return nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_job->mutex);
        if (!m_job->done)
            return nullptr;
    }
    return Wait();
}

std::unique_ptr<CxImage> CPictureLoader::Wait()
{
    if (!m_job)
        return nullptr;
    Release();
    std::unique_ptr<CxImage> picture;
    {
        std::unique_lock<std::mutex> lock(m_job->mutex);
        m_job->ended.wait(lock, [&] { return m_job->done; });
        picture = std::move(m_job->picture);
    }
    m_worker.join();
    m_job.reset();
    JoinFinished();
    return picture;
}
