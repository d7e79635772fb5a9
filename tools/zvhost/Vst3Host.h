// The VST3 side of the host tool, on JUCE's VST3 hosting.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HostedPlugin.h"

namespace juce
{
class AudioPluginInstance;
}

namespace zvhost
{
// JUCE's instance behind a plug-in loaded by loadVst3 (for its editor), or nullptr for any other plug-in.
juce::AudioPluginInstance* vst3Instance (HostedPlugin& plugin);
} // namespace zvhost
