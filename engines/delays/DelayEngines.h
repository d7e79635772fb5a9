// The delay units: simple (type 10), grain (11), filter (12), modulated (13) and tape (14).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/delays/ZvFilterDelay.h"
#include "dsp/delays/ZvGrainDelay.h"
#include "dsp/delays/ZvModDelay.h"
#include "dsp/delays/ZvTapeDelay.h"
#include "engines/delays/DelayEngine.h"

class SmpDlEngine final : public DelayEngine<SmpDlEngine, DlParams, &setSmpDlParam, ZvDelayCore>
{
public:
    using DelayEngine::DelayEngine;
};

class GrnDlEngine final : public DelayEngine<GrnDlEngine, GrnDlParams, &setGrnDlParam, ZvGrainDelay>
{
public:
    using DelayEngine::DelayEngine;
    void applyOwn() noexcept;

    // Coarse -24..+24 and fine -0.5..+0.5 semitones, held inside +-12.5 together.
    static float semitonesFor (float tune, float fine) noexcept;
};

class FltDlEngine final : public DelayEngine<FltDlEngine, FltDlParams, &setFltDlParam, ZvFilterDelay>
{
public:
    using DelayEngine::DelayEngine;
    void applyOwn() noexcept;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Keys under the unit's display base: the panel reads the band when flagKey holds
    // a value other than 0 and writes 0 there to ask for the next one.
    static constexpr int flagKey = 60, drawnKey = 50, frequencyKey = 51, widthKey = 52;
    // The panel's band at frequency and width 0..1: b0, b1, b2, a0, a1, a2 at 44.1 kHz.
    static std::array<float, 6> displayBand (float frequency, float width) noexcept;

private:
    void publishDisplay() noexcept;

    float frequencyInUse = 0.0f, widthInUse = 0.0f;
    float publishedFrequency = -1.0f, publishedWidth = -1.0f;
};

class ModDlEngine final : public DelayEngine<ModDlEngine, ModDlParams, &setModDlParam, ZvModDelay>
{
public:
    ModDlEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);
    void applyOwn() noexcept;

    // Free LFO rate 0.05 .. 20 Hz: (96^v - 1) / 95 x 19.95 + 0.05.
    static float freeRateHz (float v) noexcept;
};

class TapeDlEngine final : public DelayEngine<TapeDlEngine, TapeDlParams, &setTapeDlParam, ZvTapeDelay>
{
public:
    TapeDlEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);
    void applyOwn() noexcept;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // The wobble's display value (its wow phase) under the unit's display base + 50.
    static constexpr int wobbleKey = 50;
    // Wow 0.3 .. 6 Hz and flutter 7 .. 80 Hz: (64^x - 1) / 63 on each span.
    static float wowHz (float x) noexcept;
    static float flutterHz (float x) noexcept;

private:
    CurveTable<float> wowCurve, flutterCurve;
    int wobbleSlot = -1; // where the display value was last published
};
