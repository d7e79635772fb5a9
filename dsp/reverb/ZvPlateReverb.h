// The chain every reverb unit runs: a high- and a low-pass on the input, the plate
// diffuser, (for the modulated reverb) a chorus, the plate tank and an output gain;
// (for the tremolo reverb) a tremolo before or after all that; a ducker on the wet
// signal and the dry/wet mix. Settings are plain numbers, taken once per block.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/TptOnePole.h"
#include "dsp/dynamics/ZvDucker.h"
#include "dsp/modfx/ZvChorus.h"
#include "dsp/modfx/ZvSmpTremolo.h"
#include "dsp/reverb/ZvPlate.h"
#include "dsp/tables/SharedTable.h"

#include <juce_dsp/juce_dsp.h>

class ZvPlateReverb : public juce::dsp::ProcessorBase
{
public:
    enum class Extra
    {
        none,
        chorus,  // between the diffuser and the tank
        tremolo  // before or after the chain, by position
    };

    explicit ZvPlateReverb (Extra extra = Extra::none);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // ---- per-block settings (audio thread, before process); x are 0..1 knob values
    void setPreDelay (float x) noexcept { diffuser.setPreDelay (x); }
    void setDamping (float x) noexcept { tank.setDamping (x); }
    void setDecay (float x) noexcept { tank.setDecay (x); }
    // Cutoff positions: 20..1300 Hz and 300..20000 Hz curves, one glide step per call.
    void setHighPass (float x) noexcept;
    void setLowPass (float x) noexcept;
    void setWetProportion (float w) noexcept;
    void setGainDecibels (float dB) noexcept;
    // Sensitivity 0 switches the ducker off (and resets it once).
    void setDucking (float sensitivity, float release) noexcept;
    // Tremolo rate in Hz and depth 0..1; position 0 before the reverb, 1 after, others none.
    void setTremolo (float rateHz, float depth) noexcept;
    void setTremoloPosition (int p) noexcept { tremoloPosition = p; }
    // Power off: the chain keeps running with the wet part at 0.
    void muteWet() noexcept { setWetProportion (0.0f); }
    // A shared dry store; one smaller than the prepared size is refused.
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    ZvChorus& getChorus() noexcept { return chorus; }
    DattoroTank& getTank() noexcept { return tank; }
    const DattoroTank& getTank() const noexcept { return tank; }
    const DattoroDiffuser& getDiffuser() const noexcept { return diffuser; }
    const ZvChorus& getChorus() const noexcept { return chorus; }
    const ZvSmpTremolo& getTremolo() const noexcept { return tremolo; }
    float getHighPassHz() const noexcept { return highPassHz; }
    float getLowPassHz() const noexcept { return lowPassHz; }
    float getWetProportion() const noexcept { return mixer.getWetMixProportion(); }
    float getGainTarget() const noexcept { return gain.getGainLinear(); }
    bool isDucking() const noexcept { return duckingActive; }
    Extra getExtra() const noexcept { return extra; }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    void runChain (juce::dsp::AudioBlock<float> stereo) noexcept;

    Extra extra;
    SharedTablePtr sharedTable;
    TptOnePole highPass, lowPass;
    DattoroDiffuser diffuser;
    ZvChorus chorus;
    DattoroTank tank;
    juce::dsp::Gain<float> gain;
    ZvSmpTremolo tremolo;
    ZvDucker_Engine ducker;
    BlockDryWetMixer mixer { 512 };
    juce::AudioBuffer<float> dryStore, monoWork;
    Ramp hpPosition, lpPosition;
    float highPassHz = 20.0f, lowPassHz = 20000.0f;
    float sensitivity = 0.0f, release = 0.5f;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    int tremoloPosition = 0;
    bool duckingActive = false;
    bool prepared = false;
};

// The chains of the modulated and the tremolo reverb.
struct ZvModPlateReverb : ZvPlateReverb
{
    ZvModPlateReverb() : ZvPlateReverb (Extra::chorus) {}
};

struct ZvTremPlateReverb : ZvPlateReverb
{
    ZvTremPlateReverb() : ZvPlateReverb (Extra::tremolo) {}
};
