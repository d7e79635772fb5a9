// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/delays/TimeEngines.h"

#include "dsp/tables/TempoSync.h"

#include <cmath>

// Turns the Time and Duration knobs of the triggered effects into seconds, from a note length at
// the current tempo when synced and from the core's own curve otherwise. The tape stop starts when
// its trigger reaches 0.5 and is released when it falls below; reset() moves its length limit only
// after a tempo change, before the base resets.
void TapeStpEngine::reset()
{
    const float tempo = temposync::flooredTempo (masterData->bpm);
    if (! juce::approximatelyEqual (tempo, tempoUsed))
    {
        tempoUsed = tempo;
        core.setMaxStopSeconds (ZvTapeStop::maxStopSecondsAt (tempo));
    }
    CoreEngine::reset();
}

float TapeStpEngine::stopSeconds (float x) const noexcept
{
    if (params.sync)
    {
        const float tempo = temposync::flooredTempo (masterData->bpm);
        // Starts at note index 2: x = 0.5 gives 7 + 2 = 9 and x = 1 gives 15 + 2 = 17.
        const int index = juce::jlimit (2, 17, (int) (15.5f * x) + 2);
        // The inner maximum keeps the upper limit from falling below the lower one, which jlimit
        // requires.
        return juce::jlimit (0.005f, juce::jmax (0.005f, core.getMaxStopSeconds()),
                             syncedNoteSecondsFine (index, 1.0f / tempo));
    }
    return core.freeStopSeconds (x);
}

// Knobs by letter: c time, d trigger.
void TapeStpEngine::applyParameters() noexcept
{
    const bool triggered = knob (1, params.trigger, 0.0000001f, 0.9999999f) >= 0.5f;
    core.setTriggerHeld (triggered);
    if (core.isStopping())
    {
        if (! triggered)
            core.release();
        // The Time knob is read only when a stop starts, so turning it during a stop does not
        // change that stop's length.
        return;
    }
    if (triggered)
        core.startStop (stopSeconds (knob (0, params.time, 0.00001f, 0.999999f)));
}

template <typename Derived, void (*Setter) (RepeatParams&, const juce::Identifier&, float), typename Core>
float SliceEngine<Derived, Setter, Core>::temposyncTempo() const noexcept
{
    return temposync::flooredTempo (this->masterData->bpm);
}

template <typename Derived, void (*Setter) (RepeatParams&, const juce::Identifier&, float), typename Core>
float SliceEngine<Derived, Setter, Core>::sliceSeconds (float x) const noexcept
{
    if (this->params.sync)
    {
        const int index = juce::jlimit (0, 17, (int) (17.5f * x));
        return syncedNoteSecondsFine (index, 1.0f / temposyncTempo());
    }
    return this->core.freeDuration (x);
}

// The member bodies above are visible only here and the header declares these instances extern, so
// a new slice unit needs its own line in both places.
template class SliceEngine<RepeatEngine, &setRepeatParam, ZvRepeat>;
template class SliceEngine<ReverseEngine, &setReverseParam, ZvReverseRepeat>;
