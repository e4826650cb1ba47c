// Every test binary's main. Each test runs in a process of its own, with HOME and the XDG
// folders pointing into a fresh temporary folder, so settings files, the media folder and
// the application data of one test never meet another's or the user's.
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
// On a bare X server (no window manager) lookups of window-manager properties fail; Xlib's
// default handler would end the process.
int tolerantXErrorHandler (Display*, XErrorEvent*)
{
    return 0;
}

juce::File makeTestHome()
{
    auto home = makeTemporaryFolder ("kestrune-test-home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    auto home = makeTestHome();

    if (std::getenv ("DISPLAY") != nullptr)
        XSetErrorHandler (tolerantXErrorHandler);

    testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    if (std::getenv ("KE_KEEP_TEST_HOME") == nullptr)
        home.deleteRecursively();

    return result;
}
