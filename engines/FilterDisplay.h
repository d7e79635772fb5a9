// What the filter units publish for their panels' displays: the ladder and biquad units a
// biquad approximation of their response (six coefficients at 44.1 kHz under the unit id),
// the EQs their magnitude response at 80 frequencies (a 256-value vector under the unit id).
// Key unit id x 100 + 50 is the new-data flag the display clears, + 60 a marker a panel
// sets to 0 to ask for a fresh publication. Nothing here blocks or allocates.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BiquadDesign.h"
#include "model/MasterData.h"

#include <array>

namespace filterdisplay
{
constexpr double displayRate = 44100.0;
constexpr int responsePoints = 80;
constexpr int responseCapacity = 256;

inline float displayQ (float qNormalised) noexcept
{
    return (std::pow (128.0f, juce::jlimit (0.0f, 1.0f, qNormalised)) - 1.0f) / 127.0f * 9.9f + 0.1f;
}

inline float displayFrequency (float cutoffNormalised) noexcept
{
    return 20.0f * std::pow (1100.0f, juce::jlimit (0.0f, 1.0f, cutoffNormalised));
}

inline void publishResponse (MasterData& data, int fxId, const std::array<double, responseCapacity>& response) noexcept
{
    data.displayVectors.publish (fxId, response.data(), responseCapacity);
    data.fxValues.publish (fxId * 100 + 50, 1.0f);
}
} // namespace filterdisplay

// The ladder and biquad display: republished when its inputs change, after a reset, or
// when the panel asks.
class FilterDisplayPublisher
{
public:
    void request() noexcept { needed = true; }

    // A mode outside 0..6 has no design: nothing is published and the display keeps
    // its last coefficients.
    void publish (MasterData& data, int fxId, float cutoff, float q, float gain, int mode) noexcept
    {
        const int base = fxId * 100;
        const bool same = cutoff == lastCutoff && q == lastQ && gain == lastGain && mode == lastMode;
        if (same && ! needed && data.fxValues.read (base + 60) != 0.0f)
            return;
        needed = false;
        lastCutoff = cutoff;
        lastQ = q;
        lastGain = gain;
        lastMode = mode;

        biquad::Coefficients c;
        if (! biquad::design (c, mode, filterdisplay::displayRate, filterdisplay::displayFrequency (cutoff),
                              filterdisplay::displayQ (q), gain))
            return;
        const float six[6] { (float) c.b0, (float) c.b1, (float) c.b2, (float) c.a0, (float) c.a1, (float) c.a2 };
        data.filterDisplay.publish (fxId, six, 6);
        data.fxValues.publish (base + 50, 1.0f);
        data.fxValues.publish (base + 60, 1.0f);
    }

private:
    float lastCutoff = -1.0f, lastQ = -1.0f, lastGain = -1.0f;
    int lastMode = -1;
    bool needed = true;
};
