// The raw VST2 side of the host tool: a minimal host on our own VST2 header layer
// (platform/vst2), with no JUCE in between, so it sees a .so exactly as a VST2 host would.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HostedPlugin.h"

#include <string>

// The interface's effect struct (pluginterfaces/vst2.x/aeffect.h). Declared here only,
// so that this header can sit next to JUCE's, which declare the same name.
struct AEffect;

namespace zvhost
{
// The raw effect behind a plug-in loaded by loadVst2, or nullptr for any other plug-in.
AEffect* vst2Effect (HostedPlugin& plugin);

// The calls a VST2 plug-in made to this host that tell it of parameters: edits (automate,
// begin and end of a gesture) and notices (re-read the display; I/O and latency changed).
struct Vst2HostCalls
{
    int automate = 0, beginEdit = 0, endEdit = 0, updateDisplay = 0, ioChanged = 0;
};
// Counted since loading, or all zero for any other plug-in.
Vst2HostCalls vst2HostCalls (HostedPlugin& plugin);

// Asks a VST2 plug-in for its speaker arrangements (effGetSpeakerArrangement), reads every
// speaker it returns, sets stereo in / stereo out (effSetSpeakerArrangement) from full-size
// structs this host allocates, and asks again. A plug-in may decline the query (JUCE does
// while it has a side-chain or aux bus): that is noted in the report, not a failure.
// Returns false, with the reason in report, on anything else unexpected. report also
// describes what was seen. If the plug-in is prepared, it is released around the calls
// and prepared again afterwards, since arrangements may only change while suspended.
bool queryVst2SpeakerArrangements (HostedPlugin& plugin, std::string& report);
} // namespace zvhost
