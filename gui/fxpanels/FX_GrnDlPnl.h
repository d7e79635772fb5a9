// The grain delay's panel: the delay section with a side column of Tune and Fine over
// Grain and the Pre/FDBK selector, under a read-out of the total pitch shift of the two
// pitch knobs. A burst of pitch changes redraws the read-out once, 10 ms after the last.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_DelayPnl.h"

class PtchPosButton;

class FX_GrnDlPnl : public FX_DelayPnl,
                    private juce::MultiTimer,
                    private juce::Value::Listener
{
public:
    FX_GrnDlPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_GrnDlPnl() override;

    void updatePowerState() override;
    // Rebuilds the read-out from the Tune and Fine knobs' own values.
    void updatePitchReadout();

    PtchPosButton& getPositionSelector() const;
    juce::DrawablePath& getReadoutPath() noexcept { return readoutPath; }
    juce::Rectangle<float> getReadoutBox() const noexcept { return readoutBox; }
    // Read-outs built since construction.
    int getReadoutBuilds() const noexcept { return readoutBuilds; }
    bool isReadoutPending() const { return isTimerRunning (0); }

protected:
    void attachExtras (juce::ValueTree&) override;
    void layoutColumn (juce::Rectangle<int> column, juce::Path& background) override;
    void enablementChanged() override;

private:
    void timerCallback (int id) override;
    void valueChanged (juce::Value&) override;
    void scheduleReadout (int ms) { startTimer (0, ms); }

    juce::DrawablePath readoutPath;
    juce::Rectangle<float> readoutBox;
    int readoutBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_GrnDlPnl)
};
