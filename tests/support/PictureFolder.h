// Where the tests' pictures and scratch files go: the folder ZV_PNG_DIR names (kept, for a
// look), else a temporary folder of this run, removed when the run ends. Never the working
// folder or the build tree.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zvtest
{
inline juce::File pictureFolder()
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("ZV_PNG_DIR", {});
    if (named.isNotEmpty())
    {
        const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (named);
        dir.createDirectory();
        return dir;
    }
    static const struct RunFolder
    {
        // One per process: runs in parallel each remove only their own.
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("zv-test-pictures-" + juce::String::toHexString (juce::Random().nextInt64()));
        RunFolder() { dir.createDirectory(); }
        ~RunFolder() { dir.deleteRecursively(); }
    } run;
    return run.dir;
}

// Writes a test's picture as a PNG file of that name into the picture folder; false when
// it cannot be written.
inline bool keepPng (const juce::Image& image, const juce::String& name)
{
    const auto file = pictureFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace zvtest
