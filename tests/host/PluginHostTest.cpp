// The built plug-in binaries loaded by our host tool's library, as a host sees them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostedPlugin.h"
#include "Vst2Host.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
struct Format
{
    const char* name;
    const char* path;
    std::unique_ptr<zvhost::HostedPlugin> (*load) (const std::string&, std::string&);
};

const Format formats[] = {
    { "VST3", ZV_VST3_PATH, zvhost::loadVst3 },
    { "VST2", ZV_VST2_PATH, zvhost::loadVst2 },
};

class BuiltPlugin : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<zvhost::HostedPlugin> load()
    {
        std::string error;
        auto p = GetParam().load (GetParam().path, error);
        EXPECT_NE (p, nullptr) << error;
        return p;
    }
};

const char* const expectedNames[29] = {
    "not-automation", "not-automation", "Hi Band Mute", "Hi Band Solo", "Hi Band Bypass", "Hi Band Gain",
    "Mid Band Mute",  "Mid Band Solo",  "Mid Band Bypass", "Mid Band Gain", "Lo Band Mute", "Lo Band Solo",
    "Lo Band Bypass", "Lo Band Gain",   "In Gain", "Out Gain", "Macro1", "Macro2", "Macro3", "Macro4",
    "Macro5", "Macro6", "Macro7", "Macro8", "Hi Band Mix", "Mid Band Mix", "Lo Band Mix", "Master Mix",
    "Master Power",
};

std::vector<std::vector<float>> sine (int channels, int n, double rate, double freq, float amp)
{
    std::vector<std::vector<float>> s ((size_t) channels, std::vector<float> ((size_t) n));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            s[(size_t) ch][(size_t) i] = amp * (float) std::sin (2.0 * M_PI * freq * (i + 13 * ch) / rate);
    return s;
}
} // namespace

TEST_P (BuiltPlugin, LoadsWithNameVendorVersionAndMidi)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->name(), "ZV-KALDO3 free");
    EXPECT_EQ (p->vendor(), "ZV-Plugins");
    EXPECT_EQ (p->version(), "1.0.2");
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
}

// The one program carries a name (a validator fails a program list entry without one).
TEST_P (BuiltPlugin, HostReadsTheOneProgramNamed)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto names = p->programNames();
    ASSERT_EQ (names.size(), 1u);
    EXPECT_EQ (names[0], "Default");
}

TEST_P (BuiltPlugin, HostSeesBuses)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto buses = p->buses();
    int inChannels = 0, outChannels = 0;
    for (const auto& b : buses)
        (b.isInput ? inChannels : outChannels) += b.enabled ? b.numChannels : 0;
    EXPECT_EQ (inChannels, 3);  // stereo main + mono side-chain
    EXPECT_EQ (outChannels, 2);

    if (std::string (GetParam().name) == "VST3")
    {
        ASSERT_EQ (buses.size(), 3u);
        EXPECT_EQ (buses[0].name, "Input");
        EXPECT_EQ (buses[0].numChannels, 2);
        EXPECT_EQ (buses[1].name, "Sidechain");
        EXPECT_EQ (buses[1].numChannels, 1);
        EXPECT_EQ (buses[2].name, "Output");
        EXPECT_FALSE (buses[2].isInput);
        EXPECT_EQ (buses[2].numChannels, 2);
    }
}

TEST_P (BuiltPlugin, HostSeesTheParameters)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    // Our 29 come first, in host order. JUCE's VST3 wrapper adds its host-bypass
    // parameter and hidden, non-automatable MIDI CC parameters after them (VST3 carries
    // controllers only that way); a VST2 host sees ours alone.
    ASSERT_GE (p->numParameters(), 29);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ (p->parameterInfo (i).name, expectedNames[i]) << i;
    if (std::string (GetParam().name) == "VST2")
        EXPECT_EQ (p->numParameters(), 29);
    else
        for (int i = 30; i < p->numParameters(); ++i)
        {
            ASSERT_EQ (p->parameterInfo (i).name.rfind ("MIDI CC ", 0), 0u) << i;
            ASSERT_FALSE (p->parameterInfo (i).automatable) << i;
        }

    struct TextCase
    {
        int index;
        float normalised;
        const char* text;
    };
    // Index 14 is In Gain (-60..6 dB), 28 Master Power, 0 the lower crossover.
    const TextCase texts[] = {
        { 0, 0.5f, "632" }, { 5, 0.0f, "-12.0dB" }, { 5, 1.0f, "12.0dB" }, { 14, 1.0f, "6.0dB" },
        { 14, 0.0f, "-60.0dB" }, { 28, 1.0f, "ON" }, { 28, 0.0f, "OFF" }, { 27, 0.5f, "50%" }, { 16, 0.5f, "50" },
    };
    for (const auto& t : texts)
        EXPECT_EQ (p->parameterTextFor (t.index, t.normalised), t.text) << t.index;

    // Defaults as a host reads them right after loading.
    EXPECT_NEAR (p->getParameter (0), 0.3333f, 1e-4f);
    EXPECT_NEAR (p->getParameter (14), 60.0f / 66.0f, 1e-4f);
    EXPECT_NEAR (p->getParameter (28), 1.0f, 1e-6f);
    EXPECT_NEAR (p->getParameter (5), 0.5f, 1e-6f);
    if (std::string (GetParam().name) == "VST3")
    {
        EXPECT_TRUE (p->parameterInfo (2).discrete);
        EXPECT_FALSE (p->parameterInfo (5).discrete);
        for (int i = 0; i < 29; ++i)
            EXPECT_TRUE (p->parameterInfo (i).automatable) << i;
    }
}

TEST_P (BuiltPlugin, ParametersSurviveStateIntoFreshInstance)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    const std::pair<int, float> changes[] = { { 0, 0.25f }, { 5, 0.8f }, { 7, 1.0f }, { 14, 0.5f },
                                              { 19, 0.125f }, { 27, 0.3f }, { 28, 0.0f } };
    for (auto [i, v] : changes)
        a->setParameter (i, v);
    std::vector<float> before;
    for (int i = 0; i < a->numParameters(); ++i)
        before.push_back (a->getParameter (i));
    const auto state = a->getState();
    ASSERT_FALSE (state.empty());

    auto b = load();
    ASSERT_NE (b, nullptr);
    EXPECT_NEAR (b->getParameter (5), 0.5f, 1e-6f);
    ASSERT_TRUE (b->setState (state));
    for (int i = 0; i < b->numParameters(); ++i)
        EXPECT_NEAR (b->getParameter (i), before[(size_t) i], 1e-6f) << i;
}

// At defaults (three bands, empty lanes) a sine comes out at the split's make-up level
// 0.96 once the gains and the engine have faded in.
TEST_P (BuiltPlugin, SinePassesFiniteAtTheSplitLevel)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const double rate = 48000;
    const int n = 9000;
    ASSERT_TRUE (p->prepare (rate, 256));
    auto in = sine (3, n, rate, 440.0, 0.5f);
    auto out = in;
    float* channels[3] = { out[0].data(), out[1].data(), out[2].data() };
    p->process (channels, 3, n);
    p->release();
    for (int ch = 0; ch < 2; ++ch)
    {
        double inEnergy = 0, outEnergy = 0;
        for (int i = 0; i < n; ++i)
        {
            const float o = out[(size_t) ch][(size_t) i], x = in[(size_t) ch][(size_t) i];
            ASSERT_TRUE (std::isfinite (o));
            ASSERT_LE (std::abs (o), 0.5f * 1.01f) << ch << ":" << i;
            if (i >= 4800) // whole cycles of 440 Hz after the fades
            {
                inEnergy += (double) x * x;
                outEnergy += (double) o * o;
            }
        }
        EXPECT_NEAR (std::sqrt (outEnergy / inEnergy), 0.96, 0.005) << ch;
    }
}

void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

INSTANTIATE_TEST_SUITE_P (Formats, BuiltPlugin, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BuiltVst2, AnswersSpeakerArrangementQueries)
{
    std::string error;
    auto p = zvhost::loadVst2 (ZV_VST2_PATH, error);
    ASSERT_NE (p, nullptr) << error;
    std::string report;
    EXPECT_TRUE (zvhost::queryVst2SpeakerArrangements (*p, report)) << report;
}

// The lower crossover automated by the host, one value per block, across its whole range
// for 4 s under a 40 Hz and a 700 Hz tone at -18 dBFS: the output's largest step stays that
// of the tones (times the split's 0.96) at a small and a large block size. Coefficients
// that jumped at every block boundary gave steps of 1.9x the tones' at 1024 samples.
TEST_P (BuiltPlugin, AutomatedCrossoverDoesNotZipper)
{
    const double rate = 48000;
    for (int block : { 64, 1024 })
    {
        SCOPED_TRACE (block);
        auto p = load();
        ASSERT_NE (p, nullptr);
        ASSERT_TRUE (p->prepare (rate, block));
        const int preRoll = (int) (0.5 * rate), sweep = (int) (4.0 * rate), total = preRoll + sweep + (int) (0.5 * rate);
        std::vector<std::vector<float>> buffer (3, std::vector<float> ((size_t) block));
        float* channels[3] = { buffer[0].data(), buffer[1].data(), buffer[2].data() };
        const float level = std::pow (10.0f, -18.0f / 20.0f);
        float inStep = 0.0f, outStep = 0.0f, lastIn = 0.0f, lastOut = 0.0f;
        for (int start = 0; start + block <= total; start += block)
        {
            if (start >= preRoll)
                p->setParameter (0, 0.97f * std::min (1.0f, (float) (start - preRoll) / (float) sweep));
            for (int i = 0; i < block; ++i)
            {
                const double t = (start + i) / rate;
                buffer[0][(size_t) i] = buffer[1][(size_t) i]
                    = level * (float) (std::sin (2.0 * M_PI * 40.0 * t) + std::sin (2.0 * M_PI * 700.0 * t));
                buffer[2][(size_t) i] = 0.0f;
            }
            const auto in = buffer[0];
            p->process (channels, 3, block);
            for (int i = 0; i < block; ++i)
            {
                if (start + i > preRoll)
                {
                    inStep = std::max (inStep, std::abs (in[(size_t) i] - lastIn));
                    outStep = std::max (outStep, std::abs (buffer[0][(size_t) i] - lastOut));
                }
                lastIn = in[(size_t) i];
                lastOut = buffer[0][(size_t) i];
            }
        }
        p->release();
        EXPECT_LT (outStep / inStep, 1.05f);
    }
}
