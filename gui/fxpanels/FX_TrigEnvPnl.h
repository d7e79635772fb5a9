// The triggered envelope's panel: a held trigger in its box, the attack-hold-decay curve
// beside it, Shape and Gain boxes under both and the Attack, Hold, Decay and Mix knobs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxTriggerBox.h"

// The envelope the Attack, Hold, Decay and Shape controls describe, as one filled stroke.
class EnvDispPanel : public juce::Component
{
public:
    EnvDispPanel();

    float attack = 0.0f, hold = 0.3f, decay = 0.5f, shape = 0.5f;

    void updateEnvelopePath();
    void resized() override;

    juce::Rectangle<float> getPlotArea() const noexcept { return plot; }
    juce::DrawablePath& getCurve() noexcept { return curve; }
    int getRebuilds() const noexcept { return rebuilds; }

private:
    juce::Rectangle<float> plot;
    float top = 0.0f, bottom = 0.0f;
    juce::DrawablePath curve;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvDispPanel)
};

class FX_TrigEnvPnl : public FX_TriggerBoxPnl, private juce::MultiTimer
{
public:
    static constexpr int refreshTimer = 0;
    static constexpr int refreshDelayMs = 3;

    FX_TrigEnvPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_TrigEnvPnl() override;

    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void powerToggled() override;

    EnvDispPanel& getDisplay() noexcept { return display; }
    // Copies the four controls into the display and redraws it (the debounce's end).
    void refreshDisplay();
    // Restarts the short debounce after a change of Attack, Hold, Decay or Shape.
    void scheduleRefresh (int ms = refreshDelayMs) { startTimer (refreshTimer, ms); }
    bool isRefreshPending() const { return isTimerRunning (refreshTimer); }

protected:
    void layoutExtras() override;
    void layoutTriggerPanel (const fxlayout::TriggerBoxAreas&) override;

private:
    void timerCallback (int timerId) override;

    EnvDispPanel display;
};
