// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BandSplitter.h"
#include "dsp/blocks/DspBlocks.h"
#include "dsp/blocks/Phasors.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
// Everything the audio thread calls, after prepare, with ramps both moving and steady.
TEST (DspBlocksRealtime, AudioPathsDoNotAllocate)
{
    // Runs 60 blocks of noise through the splitters, phasors, filter, detector, smoother and
    // formant lookup while an allocation counter is active, and expects a count of zero. Buffers,
    // objects and prepare calls come before the counter starts, because setup may allocate.
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    juce::AudioBuffer<float> main (2, 512), s1 (2, 512), s2 (2, 512), s3 (2, 512), work (2, 512);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            main.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    BandSplitter splitter;
    BasicPhasor basic;
    StereoLfoPhasor stereo;
    SmoothPhasor smooth;
    PhaseRamp carrier;
    MultiChannelBiquad biquad;
    RmsDetector rms;
    SmoothTwoPoleAdaptiveState smoother;
    CombLine line;
    splitter.prepare (spec);
    basic.prepare (spec);
    stereo.prepare (spec);
    smooth.prepare (spec);
    carrier.prepare (spec.sampleRate, 480);
    line.prepare (spec.sampleRate);

    // Starts at a value that cannot pass for a clean run.
    long allocations = -1;
    {
        zvtest::ScopedAllocationCounter counter;
        juce::dsp::AudioBlock<float> mainBlock (main), b1 (s1), b2 (s2), b3 (s3), w (work);
        juce::dsp::ProcessContextReplacing<float> context (mainBlock);
        for (int block = 0; block < 60; ++block)
        {
            // The crossover jumps at block 30, so blocks before, during and after a change are
            // covered.
            const float lower = block < 30 ? 200.0f : 3000.0f;
            splitter.split3 (context, b3, b2, b1, lower, 20000.0f, 512);
            splitter.split2 (context, b3, b1, lower, 512);

            basic.setRate (block * 10.0f);
            stereo.setRate (block * 3.0f);
            stereo.setPhaseOffset (block < 30 ? 0.25f : 0.5f);
            stereo.stereoOffset.setTargetValue (0.5f);
            smooth.setRate (block * 7.0f);
            smooth.setOffset (0.2f);
            // Switches on from block 41, leaving 19 blocks in that mode.
            smooth.setOneShot (block > 40 ? 1.0f : 0.0f);
            basic.render (w, 512);
            // An odd length below the buffer size exercises a partly filled block.
            stereo.render (w, 509);
            smooth.render (w, 512);

            // The sign flips halfway, so the carrier also runs backwards.
            carrier.setFrequency (block < 30 ? 440.0f : -220.0f);
            carrier.process (juce::dsp::ProcessContextReplacing<float> (w));

            biquad.process (context);
            rms.process (mainBlock);
            smoothTwoPoleAdaptive (smoother, w);
            line.reset();

            float f[3], g[3];
            // Indices run to 6 and 3, past the table's ends, so the fallback rows are covered too.
            FormantTable::getFormants (block % 7, block % 4, f, g);
        }
        // Read while the counter is still in scope; the expectation and its message stay outside
        // the counted region.
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0) << zvtest::allocationCoverage().description;
}
} // namespace
