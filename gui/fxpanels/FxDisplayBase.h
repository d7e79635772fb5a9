// Base of the effect panels' live displays: a frame ticker (injectable, for tests) that
// runs only while the display is showing, enabled and its unit unfolded, checked by a
// slow watch timer; and the readers of the values the unit's engine publishes. An absent
// key reads 0 and is never created; the display writes only 0, and only to present keys.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/widgets/ZvFrameTicker.h"
#include "gui/widgets/ZvGuiBase.h"

#include <memory>

class MasterData;

class FxDisplayBase : public ZvGuiBase,
                      private juce::Timer
{
public:
    static constexpr int watchIntervalMs = 100;
    static constexpr int readyKey = 50;

    FxDisplayBase (MasterData& model, int unitId);
    ~FxDisplayBase() override;

    // Whether frames should run now: visible up the parent chain, enabled, the unit unfolded.
    bool shouldRun() const;
    // Starts or stops the ticker to match shouldRun (the watch timer calls it too).
    void updateRunning();

    // The value at unit id * 100 + k, finite; 0 when absent.
    float readValue (int k) const;
    // True once per publication: reads the ready flag and acknowledges it with 0.
    bool takeReadyFlag();

    ZvFrameTicker& getTicker() noexcept { return ticker; }

protected:
    // One display frame (message thread).
    virtual void frame() {}

    // Displays that do more on these call the base's first.
    void visibilityChanged() override { updateRunning(); }
    void enablementChanged() override { updateRunning(); }

    MasterData& model;
    const int unitId;

private:
    void timerCallback() override { updateRunning(); }

    ZvFrameTicker ticker { *this, [this] { frame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxDisplayBase)
};
