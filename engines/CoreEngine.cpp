// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/CoreEngine.h"

#include "dsp/tables/TempoSync.h"

// Sets the phasor's tempo first, then replaces its running phase with one computed from the song
// position.
void followHostTempo (StereoLfoPhasor& phasor, bool wasSynced, bool rateModulated, const MasterData& data) noexcept
{
    phasor.setBpm (temposync::flooredTempo (data.bpm));
    if (! rateModulated && data.isPlaying && wasSynced)
    {
        // Ten beats of 24000 samples at an increment of 0.00001 make 2.4 cycles, so the phase
        // becomes 0.4.
        const double cycles = std::abs ((double) data.ppqPosition.load()) * (double) phasor.samplesPerBeat
                            * (double) phasor.increment.getCurrentValue();
        phasor.phase = (float) (cycles - std::floor (cycles));
    }
}
