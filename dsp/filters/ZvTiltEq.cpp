// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/ZvTiltEq.h"

#include <cmath>

namespace
{
// Runs audio through a chain of high-pass, low shelf, high shelf and low-pass, leaving out
// bypassed stages, and blends the result with the dry input. Once per block update moves the
// ramps, designs the two outer filters and decides whether process must redesign the shelves along
// the way. process then steps the shelf ramps through recomputeShelves. setStage stores a copy of
// the coefficients, so computeResponse draws its curve from the numbers handed to the filters. The
// refresh flag raised by reset or muteWet stays up until computeResponse runs, and until then
// every update asks for a shelf redesign.
float expMap (float lo, float hi, float v) noexcept
{
    return std::exp (std::log (lo) + (std::log (hi) - std::log (lo)) * juce::jlimit (0.0f, 1.0f, v));
}

float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

// Equal knob steps give equal frequency ratios, so 0.5 lands on the geometric mean: sqrt (50 x
// 12000), about 775 Hz.
float ZvTiltEq::centreHz (float x) noexcept { return expMap (50.0f, 12000.0f, x); }
float ZvTiltEq::highPassHz (float x) noexcept { return expMap (20.0f, 1000.0f, x); }
float ZvTiltEq::lowPassHz (float x) noexcept { return expMap (1000.0f, 20000.0f, x); }

float ZvTiltEq::gainFactor (float x) noexcept
{
    // 0.5 gives 0 dB and a factor of 1; 1 gives +12 dB, about 3.98. The zero branch needs x below
    // about -3.66.
    const float db = 24.0f * x - 12.0f;
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

double ZvTiltEq::displayFrequency (int i) noexcept
{
    // The step is close to 1/79, so point 0 sits at 20 Hz and point 79 at almost exactly 21000 Hz.
    return std::exp (std::log (20.0) + 0.0126582 * i * (std::log (21000.0) - std::log (20.0)));
}

ZvTiltEq::ZvTiltEq()
{
    recomputeShelves();
}

void ZvTiltEq::setStage (int stage, const biquad::Coefficients& c) noexcept
{
    coefficients[(size_t) stage] = c;
    stages[(size_t) stage].set (c);
}

void ZvTiltEq::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // Holds cutoffs just under half the sample rate. At 32000 Hz the cap is 15840 Hz, which the
    // top of the low-pass slider would otherwise exceed.
    lowPassCap = (float) (0.495 * sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    // Step counts, not samples: shelf ramps advance once per sub-block and slider ramps once per
    // update. At 44100 Hz that is 22 sub-blocks and 17 updates.
    const int shelfSteps = (int) std::floor (0.0005 * sampleRate), sliderSteps = (int) std::floor (0.0004 * sampleRate);
    for (auto* r : { &lowRamps.tilt, &lowRamps.centre, &lowRamps.q, &highRamps.tilt, &highRamps.centre, &highRamps.q })
    {
        r->reset (shelfSteps);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
    for (auto* r : { &highPassRamp, &lowPassRamp })
    {
        r->reset (sliderSteps);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
    dryWet.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
    reset();
}

void ZvTiltEq::reset() noexcept
{
    for (auto& s : stages)
        s.reset();
    dryWet.reset();
    // Makes the next update redesign the shelves even with resting ramps, which a changed sample
    // rate requires.
    refresh = true;
}

void ZvTiltEq::update (float centre, float tilt, float q, float highPass, float lowPass) noexcept
{
    walkSubBlocks = false;
    rawHighPass = finiteOr (highPass, 0.0f);
    rawLowPass = finiteOr (lowPass, 1.0f);

    // Read before the ramps step below, so the update in which a slider ramp arrives still
    // requests a redraw.
    const bool slidersMoving = highPassRamp.isSmoothing() || lowPassRamp.isSmoothing();
    highPassRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, rawHighPass));
    const float h = highPassRamp.getNextValue();
    if (h == 0.0f)
        stages[highPassStage].reset();
    else
        setStage (highPassStage, biquad::firstOrderHighPass (sampleRate, highPassHz (h)));

    lowPassRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, rawLowPass));
    const float l = lowPassRamp.getNextValue();
    if (l == 1.0f)
        stages[lowPassStage].reset();
    else
        setStage (lowPassStage, biquad::firstOrderLowPass (sampleRate, juce::jmin (lowPassHz (l), lowPassCap)));

    bool mark = false;
    lowRamps.tilt.setTargetValue (tilt);
    lowRamps.centre.setTargetValue (centre);
    lowRamps.q.setTargetValue (q);
    if (lowRamps.moving() || refresh)
        walkSubBlocks = mark = true;
    else
        mark = slidersMoving;

    highRamps.tilt.setTargetValue (tilt);
    highRamps.centre.setTargetValue (centre);
    highRamps.q.setTargetValue (q);
    if (highRamps.moving() || refresh)
        walkSubBlocks = mark = true;
    display = mark;

    // A stage drops out as soon as its slider reaches the end, while its ramp may still glide.
    bypassed[highPassStage] = rawHighPass <= 0.0f;
    bypassed[lowPassStage] = rawLowPass >= 1.0f;
    dryWet.setWet (1.0f);
}

void ZvTiltEq::recomputeShelves() noexcept
{
    {
        const float t = lowRamps.tilt.getNextValue(), q = lowRamps.q.getNextValue(), c = lowRamps.centre.getNextValue();
        biquad::Coefficients k;
        // The shelves mirror each other: tilt 0.75 gives -6 dB here and +6 dB on the high shelf.
        // The stage keeps its former coefficients when design returns false.
        if (biquad::design (k, biquad::lowShelf, sampleRate, centreHz (c), 0.38 + 0.52 * q, gainFactor (1.0f - t)))
            setStage (lowShelfStage, k);
    }
    {
        const float t = highRamps.tilt.getNextValue(), q = highRamps.q.getNextValue(), c = highRamps.centre.getNextValue();
        biquad::Coefficients k;
        if (biquad::design (k, biquad::highShelf, sampleRate, juce::jmin (centreHz (c), lowPassCap), 0.38 + 0.52 * q,
                            gainFactor (t)))
            setStage (highShelfStage, k);
    }
}

void ZvTiltEq::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) {
        dryWet.push (block);
        const auto n = block.getNumSamples();
        // With resting shelves the whole piece is one step. While walking, 150 samples split into
        // 64, 64 and 22, with a redesign before each part.
        const size_t step = walkSubBlocks ? (size_t) subBlock : n;
        for (size_t start = 0; start < n; start += step)
        {
            auto sub = block.getSubBlock (start, juce::jmin (step, n - start));
            if (walkSubBlocks)
                recomputeShelves();
            for (int s = 0; s < numStages; ++s)
                if (! bypassed[(size_t) s])
                    stages[(size_t) s].process (sub);
        }
        dryWet.mix (block);
    });
}

void ZvTiltEq::computeResponse (std::array<double, responseSize>& response) noexcept
{
    response.fill (0.0);
    for (int i = 0; i < numPoints; ++i)
    {
        const double f = displayFrequency (i);
        double m = 1.0;
        // Stages in series multiply their magnitudes, so a bypassed one counts as 1. Entries from
        // numPoints upwards stay at zero.
        for (int s = 0; s < numStages; ++s)
            if (! bypassed[(size_t) s])
                m *= biquad::magnitude (coefficients[(size_t) s], f, sampleRate);
        response[(size_t) i] = m;
    }
    display = refresh = false;
}
