// Settings record of the shaper modulation unit (type 19), its setter, and the segment
// curve that the shaper source and the shape editor share.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModParam.h"
#include "model/Relaxed.h"

#include <juce_core/juce_core.h>

#include <array>

class ModSrcData;

// One breakpoint: position in the cycle (0..1), level (0..1) and the curvature (-1..1)
// of the segment that starts here.
struct ShaperPoint
{
    float x = 0.0f, y = 0.0f, curve = 0.0f;

    bool operator== (const ShaperPoint& o) const noexcept { return x == o.x && y == o.y && curve == o.curve; }
    bool operator!= (const ShaperPoint& o) const noexcept { return ! operator== (o); }
};

struct ShaperParams
{
    static constexpr int maxPoints = 200;

    ShaperParams() noexcept { setDefaultPoints(); }
    explicit ShaperParams (ModSrcData& rackModel) noexcept : ShaperParams() { rack = &rackModel; }

    Relaxed<bool> on { true };            // "a"
    Relaxed<bool> synced { false };       // "b"
    Relaxed<bool> bipolar { false };      // "c"
    ModParam rate { 0.5f };               // "d"
    ModParam jitter { 0.0f };             // "e"
    ModParam smooth { 0.0f };             // "f"
    ModParam level { 1.0f };              // "g"
    Relaxed<bool> pointsChanged { false }; // any "Z..." property: a new list waits in MasterData

    // The engine's copy of the breakpoint list; only the audio thread touches it once the
    // engine runs.
    std::array<ShaperPoint, maxPoints> points {};
    int numPoints = 0;

    ModSrcData* rack = nullptr;           // its bipolar-changed flag is raised on "c"

    void setDefaultPoints() noexcept
    {
        points[0] = { 0.0f, 0.0f, 0.0f };
        points[1] = { 0.5f, 1.0f, 0.0f };
        numPoints = 2;
    }
};

// Selects the field by the property's first character; unknown letters do nothing.
void setShaperParam (ShaperParams& p, const juce::String& propertyId, float value);

// The level at x on the segment (x0, y0) -> (x1, y1); positions in thousandths of a
// cycle. curve 0 is straight, > 0 starts slow, < 0 starts fast. Not clamped.
float shaperCurveValue (float x, float x0, float y0, float x1, float y1, float curve) noexcept;
