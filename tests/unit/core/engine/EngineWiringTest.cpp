// The engine's wiring of the three lanes by band mode and routing, the dry path that
// matches it, and which lanes are heard under every mute, solo and bypass set.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DryProc.h"
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct Wiring
{
    const char* name;
    int mode, midPosition, routing;
};

const Wiring allWirings[] = {
    { "three bands", 2, 0, 0 },
    { "two bands, Mid before the split", 1, 0, 0 },
    { "two bands, Mid after the split", 1, 1, 0 },
    { "two bands, Mid position out of range", 1, 2, 0 },
    { "one band parallel", 0, 0, 0 },
    { "one band serial", 0, 0, 1 },
    { "one band, Mid then Hi|Lo", 0, 0, 2 },
    { "one band, Hi|Lo then Mid", 0, 0, 3 },
    { "one band, routing out of range", 0, 0, 4 },
    { "band mode out of range", 3, 0, 0 },
};

void applyWiring (EngineRig& r, const Wiring& w)
{
    r.set ("Z_a", w.mode);
    r.set ("Z_g", w.midPosition);
    r.set ("Z_h", w.routing);
}

std::function<float (juce::int64)> sine (double hz, float amplitude = 0.5f)
{
    return [=] (juce::int64 i) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate); };
}
} // namespace

// Empty lanes at 0 dB and full mix: the gain each wiring gives a steady sine, after the
// fades and the crossover glide. Split sums carry an all-pass phase, so they are compared
// by RMS; one-band wirings must give the input times their factor sample by sample.
TEST (EngineWiring, GainOfEveryWiringWithEmptyLanes)
{
    struct Case
    {
        Wiring wiring;
        double gain;
        bool sampleExact;
    };
    const Case cases[] = {
        { allWirings[0], 0.96, false },       { allWirings[1], 0.96, false },      { allWirings[2], 0.96, false },
        { allWirings[3], 0.96, false },       { allWirings[4], 1.03923048, true }, { allWirings[5], 1.0, true },
        { allWirings[6], 1.0, true },         { allWirings[7], 1.0, true },        { allWirings[8], 1.0, true },
        { allWirings[9], 1.0, true },
    };
    for (const auto& c : cases)
        for (double hz : { 100.0, 1000.0, 5000.0, 15000.0 })
        {
            EngineRig r (rate, block);
            applyWiring (r, c.wiring);
            const auto in = sine (hz);
            const auto total = r.samples (0.5), window = r.samples (0.1);
            auto out = r.run (total, in);
            std::vector<float> ref ((size_t) total);
            for (juce::int64 i = 0; i < total; ++i)
                ref[(size_t) i] = in (i);
            const auto from = (size_t) (total - window), to = (size_t) total;
            EXPECT_NEAR (rms (out, from, to) / rms (ref, from, to), c.gain, 2e-3) << c.wiring.name << " at " << hz << " Hz";
            if (c.sampleExact)
            {
                float worst = 0;
                for (size_t i = from; i < to; ++i)
                    worst = std::max (worst, std::abs (out[i] - (float) c.gain * ref[i]));
                EXPECT_LT (worst, 1e-5f) << c.wiring.name << " at " << hz << " Hz";
            }
        }
}

// The dry path's split and re-sum is flat at 0.96 in two and three bands and a wire in one
// band; with power off it is a wire in every mode.
TEST (EngineDryPath, MagnitudeIsFlat)
{
    struct Case
    {
        const char* what;
        int mode;
        bool power;
        double gain;
        bool sampleExact;
    };
    const Case cases[] = {
        { "three bands", 2, true, 0.96, false }, { "two bands", 1, true, 0.96, false },
        { "one band", 0, true, 1.0, true },      { "three bands, power off", 2, false, 1.0, true },
        { "two bands, power off", 1, false, 1.0, true },
    };
    for (const auto& c : cases)
        for (double hz : { 30.0, 200.0, 630.0, 2000.0, 8000.0, 19000.0 })
        {
            EngineRig r (rate, block); // lends the scratch blocks
            r.set ("Z_a", c.mode);
            r.data.activeBandMode = c.mode; // as once the engine has switched to it
            r.set ("Z_q", c.power ? 1 : 0);
            DryProc dry (&r.data);
            dry.prepare (r.spec);
            const auto in = sine (hz);
            const auto total = r.samples (0.5), window = r.samples (0.1);
            std::vector<float> out, ref;
            juce::AudioBuffer<float> buf (2, block);
            for (juce::int64 done = 0; done < total; done += block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        buf.setSample (ch, i, in (done + i));
                dry.processDry (juce::dsp::AudioBlock<float> (buf));
                for (int i = 0; i < block; ++i)
                {
                    out.push_back (buf.getSample (0, i));
                    ref.push_back (in (done + i));
                    ASSERT_EQ (buf.getSample (0, i), buf.getSample (1, i));
                }
            }
            const auto to = out.size(), from = to - (size_t) window;
            EXPECT_NEAR (rms (out, from, to) / rms (ref, from, to), c.gain, 2e-3) << c.what << " at " << hz << " Hz";
            if (c.sampleExact)
                for (size_t i = from; i < to; ++i)
                    ASSERT_NEAR (out[i], (float) c.gain * ref[i], 1e-6f) << c.what << " at " << hz << " Hz, sample " << i;
        }
}

// Blending dry and wet never comb-filters only if the dry path is the empty wet path sample
// by sample, phase included; the same holds after the crossovers move and, once the
// engine's switching fade is over, after a change between two and three bands.
TEST (EngineDryPath, EqualsTheEmptyWetPath)
{
    struct Case
    {
        const char* what;
        int mode;
        float low, high, twoBand;
    };
    const Case cases[] = {
        { "three bands, defaults", 2, 0.3333f, 0.6666f, 0.5f },
        { "three bands, crossed cutoffs", 2, 0.8f, 0.2f, 0.5f },
        { "two bands", 1, 0.1f, 0.9f, 0.5f },
        { "two bands, high crossover", 1, 0.3333f, 0.6666f, 0.95f },
    };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        r.set ("Z_a", c.mode);
        r.set ("Z_g", 0);
        r.set ("Z_d", c.low);
        r.set ("Z_e", c.high);
        r.set ("Z_k", c.twoBand);
        DryProc dry (&r.data);
        dry.prepare (r.spec);
        juce::Random random (7);
        juce::AudioBuffer<float> wet (2, block), dryBuf (2, block);
        float worst = 0, level = 0;
        for (int b = 0; b < 300; ++b)
        {
            if (b == 100) // move the crossovers: both paths glide alike
            {
                r.set ("Z_d", c.high);
                r.set ("Z_e", c.low);
                r.set ("Z_k", 1.0f - c.twoBand);
            }
            if (b == 200)
                r.set ("Z_a", 3 - c.mode);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    wet.setSample (ch, i, random.nextFloat() - 0.5f);
            dryBuf.makeCopyOf (wet);
            dry.processDry (juce::dsp::AudioBlock<float> (dryBuf));
            r.processBlock (juce::dsp::AudioBlock<float> (wet));
            if (b < 20 || (b >= 200 && b < 270)) // the engine's fades, and the switched splitters converging
                continue;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                {
                    worst = std::max (worst, std::abs (wet.getSample (ch, i) - dryBuf.getSample (ch, i)));
                    level = std::max (level, std::abs (wet.getSample (ch, i)));
                }
        }
        EXPECT_GT (level, 0.1f) << c.what;
        // The dry path runs the all-passes the bands add up to, the wet path adds the
        // bands: equal in exact arithmetic, a few roundings of a float apart.
        EXPECT_LT (worst, 2e-6f) << c.what;
    }
}

//==============================================================================
// Which lanes are heard. Each lane's engine adds its own DC tag (Hi 0.01, Mid 0.02, Lo 0.04)
// and the input is DC 0.2 plus a Nyquist tone of 0.1. DC reaches only the Lo band and the
// Nyquist tone only the Hi band (the crossovers' low-pass has a zero at Nyquist, the
// all-pass is 1 at DC), so the output's DC and Nyquist parts show, per lane, whether it ran
// with its effect (W), passed its input without the effect (P) or was silent (0).
namespace
{
struct Sig
{
    double dc = 0, nyquist = 0;
};
Sig operator+ (Sig a, Sig b) { return { a.dc + b.dc, a.nyquist + b.nyquist }; }
Sig operator* (double k, Sig a) { return { k * a.dc, k * a.nyquist }; }

constexpr double tags[3] = { 0.01, 0.02, 0.04 };

Sig lane (const std::string& states, int i, Sig x)
{
    switch (states[(size_t) i])
    {
        case 'W': return { x.dc + tags[i], x.nyquist };
        case 'P': return x;
        default: return {};
    }
}
Sig hiBand (Sig x) { return { 0.0, x.nyquist }; }
Sig loBand (Sig x) { return { x.dc, 0.0 }; }

// What each wiring makes of the lanes' states, from the engine's wiring table.
Sig expectedOutput (const Wiring& w, const std::string& s, Sig x)
{
    if (w.mode == 2)
        return 0.96 * (lane (s, 0, hiBand (x)) + lane (s, 1, Sig {}) + lane (s, 2, loBand (x)));
    if (w.mode == 1)
    {
        if (w.midPosition == 0)
        {
            const auto y = lane (s, 1, x);
            return 0.96 * (lane (s, 0, hiBand (y)) + lane (s, 2, loBand (y)));
        }
        const auto y = lane (s, 0, hiBand (x)) + lane (s, 2, loBand (x));
        return w.midPosition == 1 ? 0.96 * lane (s, 1, y) : 0.96 * y;
    }
    if (w.mode == 0)
    {
        switch (w.routing)
        {
            case 0: return 0.34641016 * (lane (s, 0, x) + lane (s, 1, x) + lane (s, 2, x));
            case 1: return lane (s, 2, lane (s, 1, lane (s, 0, x)));
            case 2:
            {
                const auto y = lane (s, 1, x);
                return 0.5 * (lane (s, 0, y) + lane (s, 2, y));
            }
            case 3: return lane (s, 1, 0.5 * (lane (s, 0, x) + lane (s, 2, x)));
            default: return x;
        }
    }
    return x;
}

Sig measure (const std::vector<float>& out, juce::int64 firstIndex, size_t from)
{
    Sig m;
    for (size_t i = from; i < out.size(); ++i)
    {
        m.dc += out[i];
        m.nyquist += ((firstIndex + (juce::int64) i) % 2 == 0 ? 1.0 : -1.0) * out[i];
    }
    const auto n = (double) (out.size() - from);
    return { m.dc / n, std::abs (m.nyquist / n) };
}
} // namespace

TEST (LaneTruth, MuteSoloBypassInEveryWiring)
{
    // Sets as lane masks (bit 0 Hi, 1 Mid, 2 Lo). States are written per wiring family:
    // parallel (three bands, one band parallel), series (one band routings 1 to 3) and two bands.
    struct Case
    {
        const char* what;
        int mute, solo, bypass;
        const char *parallel, *series, *twoBands;
    };
    const Case cases[] = {
        { "nothing set", 0, 0, 0, "WWW", "WWW", "WWW" },
        { "Hi muted", 1, 0, 0, "0WW", "PWW", "0WW" },
        { "Mid muted", 2, 0, 0, "W0W", "WPW", "WPW" },
        { "Mid and Lo muted", 6, 0, 0, "W00", "WPP", "WP0" },
        { "all muted", 7, 0, 0, "000", "000", "000" },
        { "Hi soloed", 0, 1, 0, "W00", "WPP", "WP0" },
        { "Mid soloed", 0, 2, 0, "0W0", "PWP", "PWP" },
        { "Hi and Mid soloed", 0, 3, 0, "WW0", "WWP", "WW0" },
        { "Mid and Lo soloed", 0, 6, 0, "0WW", "PWW", "0WW" },
        { "all soloed", 0, 7, 0, "WWW", "WWW", "WWW" },
        { "Lo bypassed", 0, 0, 4, "WWP", "WWP", "WWP" },
        { "Hi muted and soloed", 1, 1, 0, "000", "PPP", "0P0" },
        { "Mid soloed and bypassed", 0, 2, 2, "0P0", "PPP", "PPP" },
        { "Lo muted, Mid soloed", 4, 2, 0, "0W0", "PWP", "PWP" },
        { "Hi bypassed and muted", 1, 0, 1, "0WW", "PWW", "0WW" },
    };
    const Sig input { 0.2, 0.1 };
    const char* muteIds[3] = { "C_a", "C_e", "C_i" };
    const char* soloIds[3] = { "C_b", "C_f", "C_j" };
    const char* bypassIds[3] = { "C_c", "C_g", "C_k" };

    for (const auto& c : cases)
        for (const auto& w : allWirings)
        {
            const bool series = w.mode == 0 && w.routing >= 1 && w.routing <= 3;
            const std::string states = w.mode == 1 ? c.twoBands : (series ? c.series : c.parallel);

            EngineRig r (rate, block);
            applyWiring (r, w);
            r.setChain (0, "92010");
            r.setChain (1, "92020");
            r.setChain (2, "92040");
            for (int i = 0; i < 3; ++i)
            {
                r.param (muteIds[i], (c.mute >> i) & 1 ? 1.0f : 0.0f);
                r.param (soloIds[i], (c.solo >> i) & 1 ? 1.0f : 0.0f);
                r.param (bypassIds[i], (c.bypass >> i) & 1 ? 1.0f : 0.0f);
            }
            auto out = r.run (r.samples (0.4), [&] (juce::int64 i) { return (float) (input.dc + (i % 2 == 0 ? input.nyquist : -input.nyquist)); });
            const auto got = measure (out, 0, out.size() - 1024);
            const auto want = expectedOutput (w, states, input);
            EXPECT_NEAR (got.dc, want.dc, 2e-4) << c.what << " / " << w.name << " (lanes " << states << ")";
            EXPECT_NEAR (got.nyquist, want.nyquist, 2e-4) << c.what << " / " << w.name << " (lanes " << states << ")";
        }
}

// Bypass keeps the lane gain; the gain control spans -12..+12 dB.
TEST (LaneTruth, LaneGainAppliesToWetAndBypassedLanes)
{
    struct Case
    {
        const char* what;
        float gain;
        bool bypass;
        double expected; // per unit of input, lane engine x 2
    };
    const Case cases[] = {
        { "0 dB", 0.5f, false, 2.0 },
        { "-12 dB", 0.0f, false, 2.0 * 0.25118864 },
        { "+12 dB", 1.0f, false, 2.0 * 3.98107171 },
        { "bypassed at 0 dB", 0.5f, true, 1.0 },
        { "bypassed at -12 dB", 0.0f, true, 0.25118864 },
    };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        r.set ("Z_a", 0);
        r.set ("Z_h", 1);
        r.setChain (1, "91200");
        r.param ("C_h", c.gain);
        r.param ("C_g", c.bypass ? 1.0f : 0.0f);
        auto out = r.run (r.samples (0.4), [] (juce::int64) { return 0.1f; });
        EXPECT_NEAR (out.back(), 0.1 * c.expected, 1e-5) << c.what;
    }
}
