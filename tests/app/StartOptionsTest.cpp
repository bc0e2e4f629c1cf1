// The desktop program's command line: a picture, --help, --version, and
// what is refused.

#include "app/StartOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Action = StartOptions::Action;

// Each case lists the arguments after the program name, the action expected, and for Run the
// picture; errorHas is a piece the error text must contain, checked only for Wrong.
TEST(StartOptions, PictureHelpVersionAndWhatIsRefused)
{
    struct Case
    {
        std::vector<const char*> args;
        Action action;
        std::string picture;
        std::string errorHas;
    };
    const Case cases[] = {
        {{}, Action::Run, "", ""},
        {{"photo.jpg"}, Action::Run, "photo.jpg", ""},
        {{"/pictures/my holiday.png"}, Action::Run, "/pictures/my holiday.png", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"-h"}, Action::Help, "", ""},
        {{"--version"}, Action::Version, "", ""},
        {{"-V"}, Action::Version, "", ""},
        // Help wins wherever it stands, as long as options have not ended.
        {{"photo.jpg", "--help"}, Action::Help, "", ""},
        {{"--", "--help"}, Action::Run, "--help", ""},
        {{"--", "-"}, Action::Run, "-", ""},
        {{"-"}, Action::Run, "-", ""},
        {{"--bogus"}, Action::Wrong, "", "\"--bogus\""},
        {{"-x", "photo.jpg"}, Action::Wrong, "", "\"-x\""},
        {{"a.jpg", "b.jpg"}, Action::Wrong, "", "\"a.jpg\" and \"b.jpg\""},
        {{""}, Action::Wrong, "", "empty"},
    };
    // A failing expectation is traced with the arguments bracketed, such as [a.jpg][b.jpg], so an
    // empty argument still shows as [].
    for (const Case& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string("[") + a + "]";
        SCOPED_TRACE(shown);
        const StartOptions o = StartOptions::Parse(c.args);
        EXPECT_EQ(o.action, c.action);
        // The picture is compared only for Run, so Help, Version and Wrong may leave it as
        // anything; the error must be empty for every action but Wrong.
        if (c.action == Action::Run) {
            EXPECT_EQ(o.picture, c.picture);
        }
        if (c.action == Action::Wrong) {
            EXPECT_NE(o.error.find(c.errorHas), std::string::npos) << o.error;
        } else {
            EXPECT_TRUE(o.error.empty()) << o.error;
        }
    }
}

} // namespace
