// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EngineMain.h"
#include "engines/FxEngineFactory.h"

#include <cmath>

namespace
{
constexpr float fadeSeconds = 0.04f;
// A host tempo outside this range is pulled to its nearer end, so 5 BPM is published as 10 and its
// inverse as 0.1.
constexpr float minTempo = 10.0f, maxTempo = 999.0f;

// A window on the first n samples of a scratch block, with no copy made: whatever is written
// through it lands in the scratch itself. The channel count is cut to what the scratch has, but n
// is not, so the scratch must be at least n samples long.
juce::dsp::AudioBlock<float> view (const juce::dsp::AudioBlock<float>& scratch, size_t channels, int n)
{
    return scratch.getSubsetChannelBlock (0, juce::jmin (channels, scratch.getNumChannels())).getSubBlock (0, (size_t) n);
}

void addInto (const juce::dsp::AudioBlock<float>& dest, const juce::dsp::AudioBlock<float>& src)
{
    dest.add (src);
}

// dest = (a + b + c) x factor in one pass, over the channels and samples all four share.
void sumOfThree (const juce::dsp::AudioBlock<float>& dest, const juce::dsp::AudioBlock<float>& a,
                 const juce::dsp::AudioBlock<float>& b, const juce::dsp::AudioBlock<float>& c, float factor)
{
    // Taking the smallest count keeps every read and write inside all four blocks; anything in
    // dest beyond it stays as it was.
    const auto channels = juce::jmin (juce::jmin (dest.getNumChannels(), a.getNumChannels()), b.getNumChannels(),
                                      c.getNumChannels());
    const auto n = juce::jmin (juce::jmin (dest.getNumSamples(), a.getNumSamples()), b.getNumSamples(), c.getNumSamples());
    for (size_t ch = 0; ch < channels; ++ch)
    {
        float* d = dest.getChannelPointer (ch);
        const float *x = a.getChannelPointer (ch), *y = b.getChannelPointer (ch), *z = c.getChannelPointer (ch);
        for (size_t i = 0; i < n; ++i)
            d[i] = (x[i] + y[i] + z[i]) * factor;
    }
}
} // namespace

// Ties each lane's list builder to the model: a parsed order rebuilds that lane's engine list, a
// reload re-binds its engines as well. The callbacks hold references to builders owned by the
// lanes, so they must not outlive this object.
EngineMain::EngineMain (juce::ValueTree& tree, MasterData& data)
    : masterTree (tree), masterData (data), modEngineMain (tree, data)
{
    for (int i = 0; i < 3; ++i)
    {
        lanes[(size_t) i] = std::make_unique<FxEngineMain> (i, &data, tree);
        auto& builder = lanes[(size_t) i]->getBuilder();
        builder.setFactory (createFxEngine);
        data.lanes[(size_t) i]->onOrderParsed = [&builder] { builder.rebuild(); };
        data.lanes[(size_t) i]->onReload = [&builder] { builder.reload(); };
    }
    // Starting from silence makes the first processed block ramp up, because process lifts a gain
    // that rests at zero.
    fadeGain.setGainLinear (0.0f);
    initialiseCrossoverCurve (crossoverCurve);
}

// Fills a 256-point table of 20 x 1000^x, which maps a 0..1 position to 20..20000 Hz in equal
// ratios: 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20 kHz. DryProc builds its table here too,
// so equal positions give both paths equal cutoffs.
void EngineMain::initialiseCrossoverCurve (juce::dsp::LookupTableTransform<float>& curve)
{
    curve.initialise ([] (float x) { return std::exp ((std::log (20000.0f) - std::log (20.0f)) * x + std::log (20.0f)); },
                      0.0f, 1.0f, 256);
}

// The model is held by reference and can still parse an order after this point, so the callbacks
// are cleared before the builders they point to are destroyed with the lanes.
EngineMain::~EngineMain()
{
    for (auto& lane : masterData.lanes)
    {
        lane->onOrderParsed = nullptr;
        lane->onReload = nullptr;
    }
}

void EngineMain::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    bandSplitter.prepare (spec);
    modEngineMain.prepare (spec);
    for (auto& lane : lanes)
        lane->prepare (spec);
    fadeGain.prepare (spec);
    fadeGain.setRampDurationSeconds (fadeSeconds);
    // The model's wiring is taken directly here, without the fade followWiring uses while audio
    // runs. DryProc reads activeBandMode, so it has to change together with active.
    active = { masterData.bandMode, masterData.midLanePosition, masterData.singleBandRouting };
    masterData.activeBandMode = active.bandMode;
    for (auto& lane : lanes)
        lane->setWiring (active.bandMode, active.routing);
    // Engine latencies can depend on the rate (oversampling, look-ahead): check them again.
    masterData.latencyDirty.store (true);
    reset();
}

// Runs at the end of prepare and again when playback starts after a stop. It clears modulation,
// lanes and the remembered MIDI values, but leaves the crossover and the fade gain as they are.
void EngineMain::reset()
{
    modEngineMain.reset();
    for (auto& lane : lanes)
        lane->reset();
    masterData.lastNote = 0;
    masterData.lastVelocity = 0.0f;
    for (auto& cc : masterData.ccValues)
        cc = 0.0f;
    restartRequested = false;
    needsReset = false;
}

// A NaN or infinite position is replaced by the middle of the range, about 632 Hz, before it can
// reach the table lookup.
float EngineMain::crossoverHz (const juce::dsp::LookupTableTransform<float>& curve, float position)
{
    return curve.processSample (std::isfinite (position) ? position : 0.5f); // clamps to 0..1
}

void EngineMain::syncTransport (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int)
{
    const bool playing = position.hasValue() && position->getIsPlaying();
    if (playing)
    {
        const double ppq = position->getPpqPosition().orFallback (0.0);
        masterData.ppqPosition = (float) ppq;
        const auto loop = position->getLoopPoints();
        // A position outside the loop points does not count as looping, so a jump back out there
        // is not taken for a loop wrap.
        const bool looping = position->getIsLooping() && loop.hasValue() && loop->ppqStart <= ppq && ppq <= loop->ppqEnd;

        // Only a sane tempo is published: nothing downstream divides by zero or sizes from it.
        if (auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        {
            const float tempo = juce::jlimit (minTempo, maxTempo, (float) *bpm);
            // The comparison uses the clamped value, so bpm and its inverse are rewritten as a
            // pair and just when the usable tempo changes.
            if (! juce::approximatelyEqual (tempo, lastTempo))
            {
                lastTempo = tempo;
                masterData.bpm = tempo;
                masterData.inverseBpm = 1.0f / tempo;
            }
        }

        // Stopped blocks set needsReset and reset clears it, so this runs once per start. It must
        // come before the loop check, since reset would also wipe a restart requested there.
        if (needsReset)
            reset();

        if (looping)
        {
            // Within a loop the position falls only when it wraps or is moved back: from 3.9 to
            // 0.1 in a loop of 0..4, for example, the sequences restart.
            if (lastPpq > ppq)
                restartRequested = true;
            lastPpq = ppq;
        }
    }
    else
        needsReset = true;

    if (restartRequested)
    {
        modEngineMain.restartSequences();
        restartRequested = false;
    }
    masterData.isPlaying = playing;
}

// One block in fixed order: settle the fade and wiring, run the modulation while the block still
// holds the input, run the lanes, then apply the fade to their result.
void EngineMain::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto main = context.getOutputBlock();
    const int n = (int) main.getNumSamples();

    // The exchange consumes the request, so one request gives one dip: down to zero over 0.04 s,
    // then back up through the test below.
    if (fadeRequested.exchange (false))
        fadeGain.setGainLinear (0.0f);
    followWiring();
    // getGainLinear returns the target, not the momentary gain, so isSmoothing must also be false
    // before the output is really silent. While a wiring change is waiting, the gain is held down.
    if (! switching && ! fadeGain.isSmoothing() && fadeGain.getGainLinear() <= 0.001f)
        fadeGain.setGainLinear (1.0f);

    modEngineMain.process (context);
    wire (main, n);

    // A rising fade already has 1 as its target, so the smoothing test is what keeps it applied to
    // the end. At steady unity the multiply is skipped.
    if (fadeGain.isSmoothing() || fadeGain.getGainLinear() < 1.0f)
        fadeGain.process (context);
}

// Places the crossover at the current cutoffs at once, so it does not glide from those of the
// previous wiring. It reads active, which must already hold the new band mode.
void EngineMain::startSplitterAtCutoffs()
{
    const float upper = active.bandMode == 1 ? masterData.crossoverTwoBand : masterData.crossoverHigh;
    bandSplitter.resetAt (crossoverHz (masterData.crossoverLow), crossoverHz (upper));
}

// Moves from the running wiring to the model's in two stages spread over blocks: fade out first,
// swap once silent. If the gain already rests at zero, both happen in one call.
void EngineMain::followWiring()
{
    const Wiring wanted { masterData.bandMode, masterData.midLanePosition, masterData.singleBandRouting };
    // This also covers a change undone during the fade-out: nothing is swapped, and process brings
    // the gain back up once it reaches zero.
    if (wanted == active)
    {
        switching = false;
        return;
    }
    if (! switching)
    {
        switching = true;
        fadeGain.setGainLinear (0.0f);
    }
    if (! fadeGain.isSmoothing() && fadeGain.getGainLinear() <= 0.001f)
    {
        // Silent now: take the new wiring with fresh crossover states, then fade back in.
        active = wanted;
        masterData.activeBandMode = active.bandMode;
        switching = false;
        startSplitterAtCutoffs();
        for (auto& lane : lanes)
            lane->setWiring (active.bandMode, active.routing);
        // The total latency depends on how the lanes are wired, so it has to be worked out again
        // even though no engine changed.
        masterData.latencyDirty.store (true);
    }
}

void EngineMain::runLane (int lane, const juce::dsp::AudioBlock<float>& block)
{
    // The context needs a non-const block. Copying the block copies just its channel pointers, so
    // the lane still works in place on the caller's samples.
    auto b = block;
    lanes[(size_t) lane]->process (juce::dsp::ProcessContextReplacing<float> (b));
}

// Runs the lanes on main as the active wiring says, using scratch blocks 7 to 9 for the parallel
// branches. planLatency mirrors these paths, so a change to the order here needs the same change
// there.
void EngineMain::wire (const juce::dsp::AudioBlock<float>& main, int n)
{
    const auto channels = main.getNumChannels();
    auto s1 = view (masterData.scratch[7], channels, n);
    auto s2 = view (masterData.scratch[8], channels, n);
    auto s3 = view (masterData.scratch[9], channels, n);
    auto mainView = main;
    juce::dsp::ProcessContextReplacing<float> mainContext (mainView);

    const int mode = active.bandMode;
    if (mode == 2)
    {
        bandSplitter.split3 (mainContext, s3, s2, s1, crossoverHz (masterData.crossoverLow),
                             crossoverHz (masterData.crossoverHigh), n);
        runLane (0, s1);
        runLane (1, s2);
        runLane (2, s3);
        sumOfThree (main, s1, s2, s3, splitMakeUp);
    }
    else if (mode == 1)
    {
        const int midPosition = active.midPosition;
        // Lane 1 handles the full range in this mode: position 0 puts it ahead of the split,
        // position 1 after the sum but before the make-up factor.
        if (midPosition == 0)
            runLane (1, main);
        bandSplitter.split2 (mainContext, s3, s1, crossoverHz (masterData.crossoverTwoBand), n);
        runLane (0, s1);
        runLane (2, s3);
        main.replaceWithSumOf (s1, s3);
        if (midPosition == 1)
            runLane (1, main);
        main.multiplyBy (splitMakeUp);
    }
    else if (mode == 0)
    {
        switch (active.routing)
        {
            // All three in parallel. Lanes work in place, so each needs its own copy of the input.
            case 0:
                s1.copyFrom (main);
                s2.copyFrom (main);
                s3.copyFrom (main);
                runLane (0, s1);
                runLane (1, s2);
                runLane (2, s3);
                main.replaceWithSumOf (s1, s2);
                addInto (main, s3);
                main.multiplyBy (parallelMakeUp);
                break;
            // In series, 0 then 1 then 2, so no copies or level correction are needed.
            case 1:
                runLane (0, main);
                runLane (1, main);
                runLane (2, main);
                break;
            // Lane 1 first, then 0 and 2 in parallel on its output. Halving the sum keeps the
            // level: two lanes that change nothing give (x + x) x 0.5 = x.
            case 2:
                runLane (1, main);
                s1.copyFrom (main);
                s2.copyFrom (main);
                runLane (0, s1);
                runLane (2, s2);
                main.replaceWithSumOf (s1, s2);
                main.multiplyBy (0.5f);
                break;
            // The mirror of the case above: 0 and 2 in parallel, then lane 1 on their halved sum.
            case 3:
                s1.copyFrom (main);
                s2.copyFrom (main);
                runLane (0, s1);
                runLane (2, s2);
                main.replaceWithSumOf (s1, s2);
                main.multiplyBy (0.5f);
                runLane (1, main);
                break;
            default:
                break;
        }
    }
}

// Works out the extra delay per lane that brings parallel branches into line, and the total
// latency. With lane latencies 100, 20 and 60, full parallel gives delays 0, 80, 40 and total 100;
// series gives no delays and 180; lane 1 in series with the other two gives 0, 0, 40 and 120.
EngineMain::LatencyPlan EngineMain::planLatency (const std::array<int, 3>& laneLatency, const Wiring& wiring)
{
    const int l0 = laneLatency[0], l1 = laneLatency[1], l2 = laneLatency[2];
    const int m = juce::jmax (l0, l1, l2);
    const int mode = wiring.bandMode;
    const int routing = wiring.routing;

    LatencyPlan plan;
    // Targets are the latency each lane should end up with. They are never below the lane's own,
    // so the delays cannot be negative.
    auto align = [&] (int t0, int t1, int t2)
    {
        const int targets[3] = { t0, t1, t2 };
        for (size_t i = 0; i < 3; ++i)
            plan.alignment[i] = targets[i] - laneLatency[i];
        plan.aligns = true;
    };

    if ((mode != 0 && mode != 1) || (mode == 0 && routing == 0))
    {
        align (m, m, m);
        plan.total = m;
    }
    else if (mode == 0 && routing == 1)
    {
        align (l0, l1, l2);
        plan.total = l0 + l1 + l2;
    }
    else if (mode == 1 || (mode == 0 && (routing == 2 || routing == 3)))
    {
        const int outer = juce::jmax (l0, l2);
        align (outer, l1, outer);
        plan.total = outer + l1;
    }
    plan.total = juce::jlimit (0, maxLatencySamples, plan.total);
    return plan;
}

EngineMain::Wiring EngineMain::modelWiring() const
{
    return { masterData.bandMode, masterData.midLanePosition, masterData.singleBandRouting };
}

// Uses the wiring that is running, not the one the model asks for, and sets the lanes' alignment
// delays as well as returning the total.
int EngineMain::computeLatency()
{
    for (int i = 0; i < 3; ++i)
        laneLatency[(size_t) i] = lanes[(size_t) i]->getChainLatency();
    const auto plan = planLatency (laneLatency, active);
    if (plan.aligns)
        for (size_t i = 0; i < 3; ++i)
            lanes[i]->setAlignmentDelay (plan.alignment[i]);
    return plan.total;
}

// The total for the model's wiring and the lanes' latest chains, which may not be running yet. It
// leaves the alignment delays alone.
int EngineMain::latestLatency() const
{
    std::array<int, 3> latest {};
    for (size_t i = 0; i < 3; ++i)
        latest[i] = lanes[i]->getLatestChainLatency();
    return planLatency (latest, modelWiring()).total;
}

// False while a wiring change is still fading, a lane's rebuild is pending or its orderChanged
// flag is set; until then computeLatency and latestLatency may differ.
bool EngineMain::runsLatest() const
{
    if (active != modelWiring())
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (lanes[i]->isRebuildPending() || masterData.lanes[i]->orderChanged.load (std::memory_order_acquire))
            return false;
    return true;
}
