// The formant panel: the Vowel knob in its box beside the vowel the engine is singing right
// now (modulation included) in big letters, Smooth / Gain / Mix and the voice selector.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxDisplayBase.h"

// The sung vowel, read from the engine at unit id * 100 + 51 ("A" before it has run).
class VowelDisplay : public FxDisplayBase
{
public:
    static constexpr int vowelKey = 51;

    VowelDisplay (MasterData& model, int unitId);

    // The glyph outline of a vowel name fitted into a w x h area.
    static juce::Path letterPath (const juce::String& name, float w, float h);

    static const juce::StringArray& names();
    juce::DrawablePath& getLetter() noexcept { return letter; }
    // The vowel drawn, or -1 when it is to be drawn afresh.
    int getShownIndex() const noexcept { return shown; }

    void resized() override;

private:
    void frame() override;
    void visibilityChanged() override;
    void draw();

    juce::DrawablePath letter;
    int shown = -1;
};

class FX_FormantPnl : public FX_TablePnl
{
public:
    FX_FormantPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void updatePowerState() override;
    VowelDisplay& getDisplay() noexcept { return display; }
    juce::DrawablePath& getUnderlay() noexcept { return underlay; }
    juce::Rectangle<float> getDisplayArea() const noexcept { return displayArea; }

protected:
    void layoutExtras() override;

private:
    juce::DrawablePath underlay;
    VowelDisplay display;
    juce::Rectangle<float> displayArea;
};
