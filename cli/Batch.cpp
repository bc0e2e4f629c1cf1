#include "Batch.h"

#include "Conversion.h"
#include "Messages.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cli {

int ConvertMany(const Arguments& a, const Plan& p)
{
    const size_t count = a.pictures.size();
    const std::vector<FolderPage> pages =
        a.outputDir ? PagesInFolder(a, p) : std::vector<FolderPage>(count);

    std::vector<std::optional<std::string>> results(count); // kept only for standard output
    std::vector<std::optional<std::string>> errors(count);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < count;) {
            try {
                if (pages[i].clash)
                    throw Failure{*pages[i].clash};
                std::vector<FileId> inputs;
                Destination to;
                if (a.outputDir) {
                    to.file = &pages[i].path;
                } else {
                    results[i].emplace();
                    to.kept = &*results[i];
                }
                ConvertOne(a, p, a.pictures[i], inputs, to);
            } catch (const Failure& f) {
                errors[i] = f.message;
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t jobs = std::min<size_t>(count, a.jobs > 0 ? static_cast<size_t>(a.jobs) : cores);
    std::vector<std::thread> threads;
    for (size_t t = 1; t < jobs; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    int status = 0;
    for (size_t i = 0; i < count; ++i) {
        if (errors[i]) {
            ReportFailure(a.pictures[i], *errors[i]);
            status = 1;
        } else if (results[i]) {
            WriteToStandardOutput(*results[i]);
        }
    }
    return status;
}

} // namespace cli
