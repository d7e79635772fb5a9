// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/delays/DelayEngines.h"

#include <cmath>

namespace
{
// Turns the own knobs of the grain, filter, modulated and tape delays into settings for their
// cores. The shared base applies the common knobs and then calls applyOwn(), which adds each
// knob's modulation sum to its stored value and clamps the result, so a sum that is not finite
// falls to the low bound. The filter and tape units also publish display values once the base's
// process() has returned.
float knobIn (float base, float sum, float lo, float hi) noexcept
{
    const float v = base + sum;
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : lo;
}
} // namespace

//==============================================================================
float GrnDlEngine::semitonesFor (float tune, float fine) noexcept
{
    const float fineSemis = juce::jlimit (-0.5f, 0.5f, fine - 0.5f);
    // The cast drops the fraction towards zero: tune 0.75 gives 12.25 and so 12, tune 0.25 gives
    // -12.25 and so -12. Zero therefore covers everything between -1 and 1, twice the width of the
    // steps beside it.
    const float semis = (float) (int) (tune * 49.0f - 24.5f);
    return juce::jlimit (-ZvGrainDelay::maxSemitones, ZvGrainDelay::maxSemitones, semis + fineSemis);
}

void GrnDlEngine::applyOwn() noexcept
{
    core.setPitchInLoop (params.pitchInLoop);
    const float fine = knobIn (params.fine.value, knobs.sum (9), 0.000001f, 0.9999999f);
    const float tune = knobIn (params.tune.value, knobs.sum (8), 0.000001f, 0.9999999f);
    core.setSemitones (semitonesFor (tune, fine));
    core.setGrainSize (knobIn (params.grain.value, knobs.sum (10), 0.000001f, 0.9999999f));
}

//==============================================================================
void FltDlEngine::applyOwn() noexcept
{
    // These two are the stored values without modulation. The modulated ones go to the core and
    // stay in frequencyInUse and widthInUse, from which publishDisplay() draws the band.
    masterData->fxValues.publish (displayKeyBase + frequencyKey, params.frequency.value);
    masterData->fxValues.publish (displayKeyBase + widthKey, params.width.value);
    frequencyInUse = knobIn (params.frequency.value, knobs.sum (8), 0.000001f, 0.9999999f);
    widthInUse = knobIn (params.width.value, knobs.sum (9), 0.000001f, 0.9999999f);
    core.setFrequency (frequencyInUse);
    core.setWidth (widthInUse);
}

void FltDlEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    DelayEngine::process (context);
    publishDisplay();
}

std::array<float, 6> FltDlEngine::displayBand (float frequency, float width) noexcept
{
    // Exponential sweep from 50 Hz at 0 to 18000 Hz at 1; 0.5 gives about 949 Hz. The top stays
    // below half of 44100, so the tangent in the next step remains positive.
    const double fd = 50.0 * std::pow (360.0, (double) frequency);
    const double K = 1.0 / std::tan (juce::MathConstants<double>::pi * fd / 44100.0);
    // Wider means a lower Q: width 0 gives 2.5, width 0.5 about 0.73 and width 1 gives 0.1.
    const double Qd = (std::pow (8.0, 1.0 - (double) width) - 1.0) / 7.0 * 2.4 + 0.1;
    const double t = 1.0 / Qd;
    // Dividing by the denominator's first term makes a0 exactly 1, and the band's peak gain is 1
    // whatever the width.
    const double u = 1.0 / (t * K + 1.0 + K * K);
    return { (float) (u * K * t), 0.0f, (float) (-u * K * t), 1.0f, (float) (2.0 * u * (1.0 - K * K)),
             (float) ((1.0 - t * K + K * K) * u) };
}

void FltDlEngine::publishDisplay() noexcept
{
    auto& values = masterData->fxValues;
    // Nothing is sent while both values are unchanged and the flag is still up. A 0 written by the
    // panel forces a new band even without a change, and the starting values of -1 lie outside the
    // knob range, so the first call publishes too.
    if (frequencyInUse == publishedFrequency && widthInUse == publishedWidth
        && values.read (displayKeyBase + flagKey) != 0.0f)
        return;
    publishedFrequency = frequencyInUse;
    publishedWidth = widthInUse;
    const auto band = displayBand (frequencyInUse, widthInUse);
    masterData->filterDisplay.publish (fxId, band.data(), (int) band.size());
    values.publish (displayKeyBase + drawnKey, 1.0f);
    // Raised last, so that the band has been handed over before the panel is told to read it.
    values.publish (displayKeyBase + flagKey, 1.0f);
}

//==============================================================================
ModDlEngine::ModDlEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : DelayEngine (id, masterTree, data)
{
}

// The exponential curve gives slow rates most of the knob's travel: v = 0.5 yields about 1.9 Hz,
// not the 10 Hz of a straight line.
float ModDlEngine::freeRateHz (float v) noexcept
{
    return (std::exp (std::log (96.0f) * v) - 1.0f) / 95.0f * 19.95f + 0.05f;
}

void ModDlEngine::applyOwn() noexcept
{
    core.setShape (params.lfoShape);
    core.setTarget (params.modTarget);

    const float bpm = temposync::flooredTempo (masterData->bpm);
    // Both branches below use this one knob and sum; only the synced one takes the tempo into
    // account.
    const float rateSum = knobs.sum (8);
    float hz;
    if (params.lfoSync)
        hz = syncDivisionRate (knobIn (params.rate.value, rateSum, 0.0f, 1.0f), bpm);
    else
        hz = freeRateHz (knobIn (params.rate.value, rateSum, 0.0000001f, 0.9999999f));
    core.setRate (hz);
    core.setDepth (knobIn (params.depth.value, knobs.sum (9), 0.000001f, 0.9999999f));
    core.setStereo (knobIn (params.stereo.value, knobs.sum (10), 0.000001f, 0.9999999f));
}

//==============================================================================
float TapeDlEngine::wowHz (float x) noexcept { return (std::exp (std::log (64.0f) * x) - 1.0f) / 63.0f * 5.7f + 0.3f; }

float TapeDlEngine::flutterHz (float x) noexcept { return (std::exp (std::log (64.0f) * x) - 1.0f) / 63.0f * 73.0f + 7.0f; }

TapeDlEngine::TapeDlEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : DelayEngine (id, masterTree, data)
{
    // applyOwn() evaluates both curves, so they have to be initialised before it first runs.
    wowCurve.initialise ([] (float x) { return wowHz (x); }, 0.0f, 1.0f);
    flutterCurve.initialise ([] (float x) { return flutterHz (x); }, 0.0f, 1.0f);
}

void TapeDlEngine::applyOwn() noexcept
{
    // Speeds and depths alternate in the knob order (8 wow speed, 9 wow depth, 10 flutter speed,
    // 11 flutter depth), while the core takes them as a pair of rates and a pair of amounts.
    core.setWobbleRates (wowCurve (knob (8, params.wowSpeed)), flutterCurve (knob (10, params.flutterSpeed)));
    const float flutter = knob (11, params.flutterDepth);
    // The flutter depth acts squared: fine amounts stay fine.
    core.setWobbleAmounts (knob (9, params.wowDepth), flutter * flutter);
}

void TapeDlEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    DelayEngine::process (context);
    masterData->fxValues.publish (displayKeyBase + wobbleKey, core.getWowFlutter().getLastWowPhase(), wobbleSlot);
}
