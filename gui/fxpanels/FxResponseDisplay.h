// The step the EQ displays share: take a published magnitude response once, map its
// levels onto the display's height and stroke the curve. The ready flag is cleared before
// the copy, so a publication that lands while the copy is made raises it again and is
// drawn on the next frame, never lost.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxDisplayBase.h"

#include <array>
#include <vector>

class FxResponseDisplay : public FxDisplayBase
{
public:
    // The engines publish the response at this many frequencies (lowest first).
    static constexpr int responsePoints = 80;
    // The curve's own x axis: entry i at 0.013 i of the width, running past the right edge.
    static constexpr float xStep = 0.013f;

    // Where a level lands: u = (dB + range) * span / (2 range) + pad, from the bottom (0) to the top (1).
    struct LevelScale
    {
        double range = 12.0;
        float span = 1.0f, pad = 0.0f;
        float heightOf (double linearMagnitude) const noexcept;
    };

    // The log-frequency grid both EQ displays draw under the curve, as fractions of the plot
    // width: the minor lines (40 .. 90 Hz, 200 .. 900 Hz, 2 .. 9 kHz) in 256ths, and the
    // major ones (100 Hz, 1 kHz, 10 kHz).
    static constexpr std::array<float, 22> minorGridIn256ths { 18.013f,   26.565f,   33.553f,   39.461f,   44.5789f,
                                                               49.093f,   79.696f,   95.2356f,  106.2613f, 114.8134f,
                                                               121.801f,  127.7089f, 132.8266f, 137.3407f, 167.944f,
                                                               183.4837f, 194.5094f, 203.0615f, 210.0491f, 215.957f,
                                                               221.0747f, 225.5888f };
    static constexpr std::array<float, 3> majorGridFractions { 0.20755371f, 0.5522684f, 0.8969809f };

    FxResponseDisplay (MasterData& model, int unitId);

    // When the flag is up (or force is set): clears it, copies the response (at most
    // responsePoints entries; a copy caught mid-write keeps the last one) and returns true.
    bool takeResponse (bool force = false);
    const std::vector<double>& getResponse() const noexcept { return response; }

    // The curve over a width x height plot, stroked: straight lines through the entries and
    // a tenth of the width further right at the last level.
    juce::Path strokedResponse (float width, float height, const LevelScale& scale, float thickness) const;

protected:
    // After each copy (a publication landing here is drawn on the next frame).
    virtual void responseTaken() {}

private:
    std::vector<double> response;
    std::array<double, 1024> scratch {};
};
