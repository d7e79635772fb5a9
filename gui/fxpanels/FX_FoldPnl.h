// The wavefolder's panel: a sine whose amplitude follows the unit's modulated drive,
// passed through the fold function and drawn over centre axes; Drive / Gain / Mix and an
// HP / LP strip.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxDisplayBase.h"

#include <juce_dsp/juce_dsp.h>

// 2 sgn(x) |x/2 - n(x/2)|, n rounding halves away from zero: x up to 1, then back and forth
// between 0 and 1, never of the opposite sign.
float foldFunction (float x);

// The live curve. Its frames poll the drive the engine publishes at unit id * 100 + 50 and
// rebuild only on a real change.
class FoldDisplay : public FxDisplayBase
{
public:
    FoldDisplay (MasterData& model, int unitId);

    void rebuild();
    float getLastDrive() const noexcept { return lastDrive; }
    int getRebuilds() const noexcept { return rebuilds; }
    juce::DrawablePath& getCurve() noexcept { return curve; }
    juce::DrawablePath& getAxes() noexcept { return axes; }
    // The curve's target box in the display's coordinates.
    juce::Rectangle<float> getTarget() const;

    void resized() override;

private:
    void frame() override;

    juce::dsp::LookupTableTransform<float> table { foldFunction, -8.1f, 8.1f, 128 };
    juce::DrawablePath axes, curve;
    float lastDrive = -1.0f;
    int rebuilds = 0;
};

class FX_FoldPnl : public FX_TablePnl
{
public:
    FX_FoldPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void updatePowerState() override;
    FoldDisplay& getDisplay() noexcept { return display; }

protected:
    void layoutExtras() override;

private:
    FoldDisplay display;
};
