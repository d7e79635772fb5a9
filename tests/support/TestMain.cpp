// Test entry point: JUCE's message manager exists for the whole run, as in a host.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
// Each test starts with no settings file: what one test stores (a window size, a scale, a
// preset folder) must not reach the next, whatever the order or the number of repeats.
struct FreshSettingsPerTest : ::testing::EmptyTestEventListener
{
    explicit FreshSettingsPerTest (juce::File r) : root (std::move (r)) {}

    void OnTestStart (const ::testing::TestInfo&) override
    {
        const auto folder = root.getChildFile ("test-" + juce::String (++count));
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    juce::File root;
    int count = 0;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // The plug-in's settings file (window scale, preset folder) goes to a fresh folder of
    // this run, so tests neither read nor change the user's; each test gets its own below.
    const auto config = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zv-test-config-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                           + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshSettingsPerTest (config.getChildFile ("settings")));
    // No system font is found (JUCE reads its font folders from this variable, else from
    // the system's fonts.conf), so every text must come from the embedded faces, on any
    // machine. Tools the tests start inherit it.
    const auto noFonts = config.getChildFile ("no-fonts");
    noFonts.createDirectory();
    setenv ("JUCE_FONT_PATH", noFonts.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    config.deleteRecursively();
    return result;
}
