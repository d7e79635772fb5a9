// The level meter of the compressor and gate displays: per-block input levels gathered
// into a list that is handed to the editor every publish period together with the
// gain reduction. Fixed capacity; the audio thread never allocates nor waits.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MasterData.h"

#include <array>

template <int Capacity>
class LevelListPublisher
{
public:
    // Period floor (0.07 fs) samples.
    void prepare (double sampleRate) noexcept
    {
        period = juce::jmax (1, (int) std::floor (0.07 * sampleRate));
        countdown = period;
        count = 0;
    }

    // Appends the block's level (the list is emptied first once it holds more than
    // limit values); every period publishes the list under fxId and 1 - gain under
    // fxId x 100 + 50.
    void add (MasterData& data, int fxId, double level, float gain, int blockLength, int limit) noexcept
    {
        if (count > limit)
            count = 0;
        if (count < Capacity)
            levels[(size_t) count++] = std::isfinite (level) ? level : 0.0;
        countdown -= blockLength;
        if (countdown <= 0)
        {
            countdown += period;
            if (countdown <= 0)
                countdown = period;
            data.displayVectors.publish (fxId, levels.data(), count);
            data.fxValues.publish (fxId * 100 + 50, 1.0f - gain);
        }
    }

    int size() const noexcept { return count; }
    int getPeriod() const noexcept { return period; }

private:
    std::array<double, Capacity> levels {};
    int count = 0, period = 512, countdown = 512;
};
