#pragma once

#include "core/picture/CxImage.h"
#include "platform/base/WinTypes.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Decodes a picture file in full on a worker thread, so that the window
// thread is free to build the first page meanwhile. The worker never touches
// a window: it posts one message when the picture is there, and the window
// thread takes it. A decode can be held until the first page is shown: two
// decoders of one file side by side slow each other down more than running
// one after the other does.
class CPictureLoader
{
public:
    CPictureLoader() = default;
    // Cancels every decode still running and waits for it to wind up.
    ~CPictureLoader();
    CPictureLoader(const CPictureLoader&) = delete;
    CPictureLoader& operator=(const CPictureLoader&) = delete;

    // Starts decoding `path`, cancelling the decode started before. When it
    // ends, `message` is posted to `window` with the load's number (the
    // return value) as wParam; a cancelled decode posts nothing. A held
    // decode waits for Release (or Wait), or kHoldLimit at most.
    enum class Begin { Now, Held };
    unsigned Start(const std::string& path, HWND window, UINT message, Begin begin = Begin::Now);
    // Lets a held decode begin.
    void Release();
    static constexpr std::chrono::milliseconds kHoldLimit{3000};
    // Cancels the current decode, if any.
    void Cancel();
    // Whether a decode was started and its picture not taken yet.
    bool Pending() const { return m_job != nullptr; }
    // The picture of load `number` once its decode has ended (it may be
    // invalid, with the reason in GetLastError); null when that load was
    // replaced, cancelled or taken, or is still decoding.
    std::unique_ptr<CxImage> Take(unsigned number);
    // Waits for the current decode and takes its picture; null with none.
    std::unique_ptr<CxImage> Wait();

private:
    struct Job;

    // Joins the workers of cancelled decodes that have wound up.
    void JoinFinished();

    std::shared_ptr<Job> m_job;
    std::jthread m_worker;
    // Cancelled decodes still winding up, each with its worker.
    std::vector<std::pair<std::shared_ptr<Job>, std::jthread>> m_cancelled;
    unsigned m_number = 0;
};
