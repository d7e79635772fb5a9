// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxReverbSection.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxTriggerBox.h"

namespace fxlayout
{
// Describes six knobs and three number boxes without positions. The knobs are tied to the
// properties b to g, while the caller names the properties of the three boxes. placeReverbSection
// later finds the controls by these same names, so the two functions must be given the same sens,
// release and gain.
PanelContent reverbSectionRows (const juce::String& sens, const juce::String& release, const juce::String& gain)
{
    // Left empty because the bounds are set once the section's size is known.
    const juce::Rectangle<float> placed;
    return {
        modKnob ("b", 0, "PreDelay", 0.0f, placed, "Sets the pre-delay time.").withText (TextRule::preDelay),
        modKnob ("c", 1, "HiDamp", 0.5f, placed, "Sets the hi damp factor, reduces the high-frequency in the reverb.")
            .withText (TextRule::plainAmount),
        modKnob ("d", 2, "Decay", 0.35f, placed, "Sets the decay time.").withText (TextRule::plainAmount),
        modKnob ("e", 3, "HP", 0.0f, placed, "Sets the cutoff frequency of the highpass filter.")
            .withText (TextRule::reverbHighPass),
        modKnob ("f", 4, "LP", 1.0f, placed, "Sets the cutoff frequency of the lowpass filter.")
            .withText (TextRule::reverbLowPass),
        modKnob ("g", 5, "Mix", 0.3f, placed, "Adjusts the mix balance.").withText (TextRule::percent),
        numberBox (sens, "Sens", 0.0f, TextRule::plainAmount, 24,
                   "The higher this value, the ducking will occur at a lower threshold level."),
        numberBox (release, "Release", 0.5f, TextRule::releaseTime, 24,
                   "Sets the time it takes the ducking signal to return to initial value."),
        numberBox (gain, "Gain", 0.5f, TextRule::reverbGain, 25, "Sets the output gain.").withProperty ("bi", 1),
    };
}

// Computes areas, background and captions without touching a control. With a knob row of 40 and a
// section 250 high, the lower row is at 210..250, the upper at 168..208, the gain strip at
// 141..163 and the ducker box at 0..140.
ReverbSectionAreas reverbSection (juce::Rectangle<int> section, int knobRowHeight, float corner)
{
    ReverbSectionAreas a;
    auto work = section.withSize (juce::jmax (0, section.getWidth()), juce::jmax (0, section.getHeight()));
    // Changes work with each call, so the calls below must stay in bottom-to-top order. In a
    // section that is too low the later slices shrink to 0, and the ducker box, which gets the
    // rest, goes first.
    auto take = [&work] (int n) { return work.removeFromBottom (juce::jmin (n, work.getHeight())); };

    a.lowerRow = take (knobRowHeight);
    auto upper = take (knobRowHeight + 2);
    a.upperRow = upper.removeFromTop (juce::jmin (knobRowHeight, upper.getHeight()));
    take (5);
    auto band = take (23);
    a.gainStrip = band.withTrimmedTop (juce::jmin (1, band.getHeight()));
    a.duckerBox = work;
    // Gives three cells even in a narrow row, which placeReverbSection relies on when it indexes
    // them.
    a.upperKnobs = knobRow (a.upperRow, 3);
    a.lowerKnobs = knobRow (a.lowerRow, 3);

    // The strip is rounded only below and the ducker box only above, so the two read as one card
    // with a 1 px split.
    addCard (a.background, a.gainStrip.toFloat(), corner, false, false, true, true);
    addCard (a.background, a.duckerBox.toFloat(), corner, true, true, false, false);

    // Ducker box: two halves of captions over boxes.
    const auto q = a.duckerBox.toFloat().reduced (1.0f);
    const juce::Rectangle<float> inner { q.getX() + 4.0f, q.getY(), juce::jmax (0.0f, q.getWidth() - 8.0f),
                                         juce::jmax (0.0f, q.getHeight()) };
    const float rightWidth = juce::jmin (inner.getWidth(), inner.getWidth() * 0.5f);
    // Taken as the remainder, so the two halves fill the inner width exactly.
    const float leftWidth = inner.getWidth() - rightWidth;
    const float captionHeight = juce::jmax (0.0f, 0.3f * q.getHeight());
    const juce::Rectangle<float> leftHalf { inner.getX(), inner.getY(), leftWidth, inner.getHeight() };
    const juce::Rectangle<float> rightHalf { inner.getX() + leftWidth, inner.getY(), rightWidth, inner.getHeight() };
    addLabel (a.captions, "Duck Sens", leftHalf.withHeight (juce::jmin (captionHeight, leftHalf.getHeight())));
    addLabel (a.captions, "Release", rightHalf.withHeight (juce::jmin (captionHeight, rightHalf.getHeight())));
    // Rounded to whole pixels (halves to even), then inset by d from the left box's width.
    auto roundEven = [] (float v) { return (int) std::nearbyint (v); };
    // Keeps what lies under the caption. In a ducker box of 200 x 140 the caption takes 41.4 px,
    // and the left area becomes 95 x 97 at (5, 42).
    auto boxArea = [&] (juce::Rectangle<float> half)
    {
        const auto r = half.withTrimmedTop (juce::jmin (captionHeight, half.getHeight()));
        return juce::Rectangle<int> (roundEven (r.getX()), roundEven (r.getY()), roundEven (r.getWidth()),
                                     roundEven (r.getHeight()));
    };
    const auto leftBox = boxArea (leftHalf), rightBox = boxArea (rightHalf);
    // Truncated and shared by both boxes: a width of 95 gives 9, so the Sens box ends up 77 wide
    // and 87 high.
    const int d = (int) (0.1 * leftBox.getWidth());
    auto inset = [d] (juce::Rectangle<int> r)
    {
        r = r.reduced (d, 5);
        return r.withSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));
    };
    a.sensBox = inset (leftBox);
    a.releaseBox = inset (rightBox);

    // Gain strip: 32 px off both ends, caption then box.
    auto strip = a.gainStrip.reduced (juce::jmin (32, a.gainStrip.getWidth() / 2), 0);
    const auto caption = strip.removeFromLeft (juce::jmin (strip.getWidth(), (int) (0.3 * strip.getWidth())));
    addCentredLabel (a.captions, "Gain", caption.toFloat());
    strip.removeFromLeft (juce::jmin (1, strip.getWidth()));
    // From those 95 px and the strip's 22 px of height the Gain box comes out 89 x 14.
    const auto g = strip.reduced (3, 4);
    a.gainBox = g.withSize (juce::jmax (0, g.getWidth()), juce::jmax (0, g.getHeight()));
    return a;
}

// Needs a panel that already holds the controls of reverbSectionRows, since the look-ups are used
// without a null check. Call it again with new areas after a change of size.
void placeReverbSection (FX_TablePnl& panel, const ReverbSectionAreas& a, const juce::String& sens,
                         const juce::String& release, const juce::String& gain)
{
    int i = 0;
    for (auto* p : { "b", "c", "d" })
        panel.findControl (p)->setBounds (a.upperKnobs[(size_t) i++]);
    // The counter starts again because the lower row has its own list of cells.
    i = 0;
    for (auto* p : { "e", "f", "g" })
        panel.findControl (p)->setBounds (a.lowerKnobs[(size_t) i++]);
    panel.findControl (sens)->setBounds (a.sensBox);
    panel.findControl (release)->setBounds (a.releaseBox);
    panel.findControl (gain)->setBounds (a.gainBox);
}
} // namespace fxlayout
