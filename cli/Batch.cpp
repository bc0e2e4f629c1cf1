/*
 * Converts a run's pictures on several threads, each claiming the next index from a shared atomic
 * counter. Pages go into the -O folder or into one spool per picture, and spools are copied to
 * standard output in picture order. Clashing page paths are reported first and skipped; other
 * failures are kept per picture and reported in order once every thread has joined.
 */
#include "Batch.h"

#include "Conversion.h"
#include "Messages.h"
#include "SpoolSink.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace cli {

int ConvertMany(const Arguments& a, const Plan& p)
{
    const size_t count = a.pictures.size();
    const std::vector<FolderPage> pages =
        a.outputDir ? PagesInFolder(a, p) : std::vector<FolderPage>(count);

    // Results for standard output wait in spools and go out in order, each
    // as soon as those before it are out.
    std::vector<std::unique_ptr<CSpoolSink>> spools(count);
    std::vector<std::optional<std::string>> errors(count);
    const auto finished = std::make_unique<std::atomic<bool>[]>(count);
    std::mutex writing;
    size_t nextOut = 0;
    // Called after each picture finishes. Under the mutex it sends out every finished picture at
    // the front, so if picture 3 ends before 2 it waits, and when 2 ends both go out. Pictures
    // without a spool or with an error are passed over; a failed copy becomes that picture's
    // error.
    auto writeFinished = [&] {
        std::lock_guard lock(writing);
        for (; nextOut < count && finished[nextOut]; ++nextOut) {
            if (!spools[nextOut] || errors[nextOut])
                continue;
            try {
                spools[nextOut]->CopyToStandardOutput();
            } catch (const OutputError& e) {
                errors[nextOut] = e.what();
            }
            spools[nextOut].reset();
        }
    };
    // A page that cannot be written is said before anything is converted.
    int status = 0;
    for (size_t i = 0; i < count; ++i) {
        if (pages[i].clash) {
            ReportFailure(a.pictures[i], *pages[i].clash);
            status = 1;
        }
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each fetch-and-increment hands one index to exactly one thread.
        for (size_t i; (i = next++) < count;) {
            if (pages[i].clash) {
                finished[i] = true;
                continue;
            }
            try {
                std::vector<FileId> inputs;
                Destination to;
                if (a.outputDir) {
                    to.file = &pages[i].path;
                    // Each folder is synced once, below.
                    to.durability.folderByCaller = true;
                } else {
                    spools[i] = std::make_unique<CSpoolSink>();
                    to.spool = spools[i].get();
                }
                ConvertOne(a, p, a.pictures[i], inputs, to);
            } catch (const Failure& f) {
                errors[i] = f.message;
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
            finished[i] = true;
            if (!a.outputDir)
                writeFinished();
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // With 3 pictures on 8 cores and no -j, jobs is 3: two new threads plus the calling one. With
    // no pictures jobs is 0 and work returns at once.
    const size_t jobs = std::min<size_t>(count, a.jobs > 0 ? static_cast<size_t>(a.jobs) : cores);
    std::vector<std::thread> threads;
    for (size_t t = 1; t < jobs; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    std::set<std::string> folders;
    for (size_t i = 0; i < count; ++i) {
        if (errors[i]) {
            ReportFailure(a.pictures[i], *errors[i]);
            status = 1;
        } else if (a.outputDir && !pages[i].clash) {
            const std::string& path = pages[i].path;
            // The folder is the path up to its last '/', so "out/a.html" gives "out/"; only its
            // first insertion syncs it.
            if (folders.insert(path.substr(0, path.rfind('/') + 1)).second)
                SyncFolderOf(path);
        }
    }
    return status;
}

} // namespace cli
