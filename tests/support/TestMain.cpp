// Test entry point: JUCE's message manager exists for the whole run, as in a host.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // The plug-in's settings file (window scale, preset folder) goes to a fresh folder of
    // this run, so tests neither read nor change the user's.
    const auto config = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zv-test-config-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                           + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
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
