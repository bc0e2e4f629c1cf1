// varnolite-convert: turns a picture into a coloured-text web page from the
// command line, with the same page builder as the desktop program. It reads
// the picture as a stream and keeps only the pixels the grid samples.

#include "Batch.h"
#include "CommandLine.h"
#include "Conversion.h"
#include "Messages.h"
#include "OutputPlan.h"
#include "core/page/PageFile.h"

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace cli;

namespace {

// Whether a picture waits on standard input: a file or pipe is there. A
// terminal, or a device such as /dev/null that scripts leave there, is not.
bool StandardInputHoldsPicture()
{
    struct stat st;
    return ::fstat(STDIN_FILENO, &st) == 0 &&
           (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

int Run(int argc, char** argv)
{
    std::optional<Arguments> parsed = Parse(argc, argv);
    if (!parsed)
        return 0;
    Arguments& a = *parsed;
    if (a.pictures.empty() && StandardInputHoldsPicture() && !(a.textFile && *a.textFile == "-"))
        a.pictures.push_back("-");
    const Plan plan = MakePlan(a);
    if (a.pictures.size() > 1 || a.outputDir) {
        if (a.pictures.empty())
            throw UsageError{"-O needs the pictures to convert."};
        return ConvertMany(a, plan);
    }

    std::vector<FileId> inputs;
    Destination to;
    if (a.output && *a.output != "-")
        to.file = &*a.output;
    ConvertOne(a, plan, a.pictures.empty() ? "" : a.pictures[0], inputs, to);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    RemoveTemporaryFilesOnSignals();
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        Report(e.message);
        return 2;
    } catch (const Failure& e) {
        Report(e.message);
    } catch (const std::exception& e) {
        Report(e.what());
    }
    return 1;
}
