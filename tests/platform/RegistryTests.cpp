/*
 * Registry values come from a text file of key=value lines keyed by registry paths. The fixture
 * writes that file and points Registry at it with overrideFile, and its destructor clears the
 * override so later tests see the default location again. The tests check the 64-bit and 32-bit
 * views, case-insensitive keys, empty results for absent keys or files, how relative folders are
 * resolved, and how the environment or the executable's folder picks the file.
 */
#include "TestFiles.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace
{
struct RegistryFile : ::testing::Test
{
    TemporaryFolder temporary;
    // Only a path until write creates it, so a test that never calls write points Registry at a
    // file that does not exist.
    juce::File registry = temporary.folder.getChildFile ("registry.conf");

    void write (const juce::String& text)
    {
        registry.replaceWithText (text);
        Registry::overrideFile (registry);
    }

    // An empty File clears the override; without this the RegistryLocation tests would see this
    // fixture's deleted file.
    ~RegistryFile() override { Registry::overrideFile ({}); }
};

const juce::String kaKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\quarnet\\Kestrune Active\\InstallDir";
} // namespace

TEST_F (RegistryFile, The64BitViewComesFirstAndTheDefaultViewFillsAnEmptyValue)
{
    // The key appears before and after the "[32-bit]" header with different values. The last entry
    // exists only in the 32-bit part and has spaces around '=', which are trimmed. The "#" line is
    // skipped.
    write ("# install folders\n" + kaKey +
           "=/opt/ka64\n"
           "[32-bit]\n" +
           kaKey +
           "=/opt/ka32\n"
           "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolvek\\LUXAN\\InstallDir = /opt/luxan32\n");

    EXPECT_EQ (Registry::readLocalMachineString (kaKey), "/opt/ka64");
    // The default view reads the value above the header; asking for bits32 reads the one below it.
    EXPECT_EQ (Registry::readLocalMachineString (kaKey, Registry::View::bits32), "/opt/ka32");
    // With no default-view value for this key, the 32-bit value fills it.
    EXPECT_EQ (Registry::readLocalMachineString ("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolvek\\LUXAN\\InstallDir"),
               "/opt/luxan32");
    EXPECT_EQ (Registry::readLocalMachineString (kaKey.toLowerCase()), "/opt/ka64");
    EXPECT_EQ (Registry::readLocalMachineString ("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\InstallDir"), "");
}

TEST_F (RegistryFile, AMissingFileReadsAsEmptyValues)
{
    // This goes through overrideFile directly, so no file is ever written.
    Registry::overrideFile (registry.getSiblingFile ("no-such-registry.conf"));
    EXPECT_EQ (Registry::readLocalMachineString (kaKey), "");
}

TEST_F (RegistryFile, RelativeFoldersAreTakenFromTheRegistryFilesFolder)
{
    write (kaKey + "=lighting/Kestrune Active\n");

    // A relative value is taken from the registry file's folder, an absolute one is kept as it is,
    // and an empty one gives an empty File.
    EXPECT_EQ (Registry::resolveFolder ("lighting/Kestrune Active"),
               registry.getParentDirectory().getChildFile ("lighting/Kestrune Active"));
    EXPECT_EQ (Registry::resolveFolder ("/opt/ka"), juce::File ("/opt/ka"));
    EXPECT_EQ (Registry::resolveFolder (""), juce::File());
}

// An installation under any prefix keeps it in "<prefix>/lib/kestrune-setlist" beside
// "<prefix>/bin".
TEST (RegistryLocation, TheEnvironmentNamesTheFileElseItLiesInTheInstallationsFolder)
{
    // With the variable unset, the file lies under lib, beside the folder that holds the running
    // executable.
    unsetenv ("KE_REGISTRY_FILE");
    EXPECT_EQ (Registry::getFile(), juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                        .getParentDirectory()
                                        .getSiblingFile ("lib/kestrune-setlist/registry.conf"));

    setenv ("KE_REGISTRY_FILE", "/tmp/elsewhere/registry.conf", 1);
    EXPECT_EQ (Registry::getFile(), juce::File ("/tmp/elsewhere/registry.conf"));
    unsetenv ("KE_REGISTRY_FILE");
}

TEST (RegistryLocation, ARelativeFileInTheEnvironmentIsTakenFromTheCurrentFolder)
{
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;
    folder.getChildFile ("conf/registry.conf").create();
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());

    setenv ("KE_REGISTRY_FILE", "conf/registry.conf", 1);
    // getFile runs while the temporary folder is current, so the relative name resolves against
    // it. The variable and the working folder are restored before the comparison.
    const auto file = Registry::getFile();
    unsetenv ("KE_REGISTRY_FILE");
    previous.setAsCurrentWorkingDirectory();

    EXPECT_EQ (file, folder.getChildFile ("conf/registry.conf"));
}
