// The tri-chorus unit (type 16). Knob "d" (labelled Center) drives the right voice and
// knob "e" (labelled Right) the centre voice, as the unit has always done; saved
// sessions depend on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvTriChorus.h"
#include "engines/CoreEngine.h"

class TriChorusEngine final : public CoreEngine<TriChorusEngine, TriChorusParams, &setTriChorusParam, ZvTriChorus>
{
public:
    TriChorusEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;

private:
    CurveTable<float> rateCurve;
};
