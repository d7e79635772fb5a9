// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxDisplayBase.h"

#include "gui/frame/RackPanelBase.h"
#include "model/MasterData.h"

#include <cmath>

// Runs a display's frame callback only while the display can be seen and used, and reads its
// unit's published values. JUCE sends no visibilityChanged to the children of a hidden parent, so
// a timer rechecks the whole condition every 100 ms.
FxDisplayBase::FxDisplayBase (MasterData& m, int id) : model (m), unitId (id)
{
    startTimer (watchIntervalMs);
}

FxDisplayBase::~FxDisplayBase()
{
    stopTimer();
    ticker.stop();
}

bool FxDisplayBase::shouldRun() const
{
    // Showing: visible up the whole parent chain (a minimised window is the host's affair).
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    if (! isEnabled())
        return false;
    if (auto* panel = findParentComponentOfClass<RackPanelBase>())
        return ! panel->isFolded();
    return true;
}

void FxDisplayBase::updateRunning()
{
    if (shouldRun())
        ticker.start();
    else
        ticker.stop();
}

float FxDisplayBase::readValue (int k) const
{
    const float v = model.fxValues.read (unitId * 100 + k);
    return std::isfinite (v) ? v : 0.0f;
}

bool FxDisplayBase::takeReadyFlag()
{
    // The flag is cleared only after it was seen set, so a caller gets true once for each time it
    // is raised.
    const int key = unitId * 100 + readyKey;
    if (readValue (readyKey) <= 0.5f)
        return false;
    model.fxValues.resetIfPresent (key, 0.0f);
    return true;
}
