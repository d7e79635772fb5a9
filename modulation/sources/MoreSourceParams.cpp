// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/MoreSourceParams.h"
#include "modulation/sources/SourceSetters.h"

#include <cmath>

using namespace sourcesetters;

// Unit properties arrive as an id and a float, and the id's first letter picks the field to write.
// Switches and integers are converted on the way in, while knobs go through setKnob with the whole
// id and a default. An empty id or an unknown letter leaves the record untouched.
void setTwodLfoParam (TwodLfoParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.synced = toBool (v, false); break;
        // Keeps the property value itself, so 6 is still valid here; a reader has to turn 1..6
        // into a figure 0..5.
        case 'c': p.figure = toIndex (v, 0, 0, TwodLfoParams::numFigures); break;
        case 'd': setKnob (p.rate, id, v, 0.3f); break;
        case 'e': setKnob (p.shape, id, v, 0.0f); break;
        case 'f': setKnob (p.size, id, v, 1.0f); break;
        default: break;
    }
}

void setEnvfParam (EnvfParams& p, const juce::String& id, float v)
{
    if (id.isEmpty())
        return;

    switch (id[0])
    {
        case 'a': p.on = toBool (v, true); break;
        case 'b': p.sidechain = toBool (v, false); break;
        case 'g': p.dynamic = toBool (v, false); break;
        // Values above 3 keep the filter on with its previous response.
        case 'i': p.filterType = toIndex (v, 0, -1, 1000); break;
        // The default 0.5 is unity gain: 0.5 x 48 - 24 = 0 dB.
        case 'c': setKnob (p.inGain, id, v, 0.5f); break;
        case 'd': setKnob (p.freq, id, v, 0.5f); break;
        case 'e': setKnob (p.rise, id, v, 0.0f); break;
        case 'f': setKnob (p.fall, id, v, 0.3f); break;
        case 'h': setKnob (p.thresh, id, v, 0.8728f); break;
        default: break;
    }
}

namespace
{
// "a" power and "b" polarity of the MIDI units that have one; false for other letters.
template <typename Record>
bool setPowerOrPolarity (Record& p, juce::juce_wchar letter, float v)
{
    if (letter == 'a')
        p.on = toBool (v, true);
    else if (letter == 'b')
    {
        // The flag is raised on every write of "b", even when the polarity stays the same.
        p.bipolar = toBool (v, false);
        raiseBipolarChanged (p.rack);
    }
    // True means the letter is used up, and the calling setter returns at once.
    return letter == 'a' || letter == 'b';
}
} // namespace

void setMidiNoteParam (MidiNoteParams& p, const juce::String& id, float v)
{
    // Only letters other than "a" and "b" get past this line.
    if (id.isEmpty() || setPowerOrPolarity (p, id[0], v))
        return;
    if (id[0] == 'c')
        p.rootNote = toIndex (v, 60, 0, 127);
    else if (id[0] == 'd')
        p.rangeOctaves = toIndex (v, 2, 0, MidiNoteParams::maxRangeOctaves);
}

void setMidiCcParam (MidiCcParams& p, const juce::String& id, float v)
{
    if (id.isEmpty() || setPowerOrPolarity (p, id[0], v))
        return;
    if (id[0] == 'c')
        p.controller = toIndex (v, 0, 0, 127);
}

void setMidiSwitchParam (MidiSwitchParams& p, const juce::String& id, float v)
{
    if (id.isNotEmpty() && id[0] == 'a')
        p.on = toBool (v, true);
}
