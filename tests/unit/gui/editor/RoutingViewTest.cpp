// The routing view's parts offscreen: crossover dividers, meters, macros, band selection and
// the layout of the whole strip.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/RoutingMainPanel.h"
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/looks/LookTestSupport.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <thread>

using namespace zvtest;

namespace
{
// Builds a single-click event with `c` as both the event's and the original component, so `pos`
// and `downPos` are both in `c`'s own coordinates. The press and the event share one time stamp,
// and `dragged` becomes the event's flag for having moved since the press.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, {}, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now, 1, dragged);
}

// Presses a divider at its centre, moves it by dx (when not 0) and releases it.
void dragDivider (BandDivider& d, float dx)
{
    // The press point is taken before the divider moves and is reused for the drag and the
    // release, so `dx` stays measured from the place of the press.
    const juce::Point<float> down ((float) d.getWidth() * 0.5f, (float) d.getHeight() * 0.5f);
    d.mouseDown (mouseEvent (d, down, down, false));
    // With `dx` at 0 no drag event is sent at all, which leaves a bare press and release for the
    // click test below.
    if (dx != 0.0f)
        d.mouseDrag (mouseEvent (d, down.translated (dx, 0.0f), down, true));
    d.mouseUp (mouseEvent (d, down.translated (dx, 0.0f), down, dx != 0.0f));
}

// Returns the normalised value from 0 to 1, not decibels or hertz. A test that wants the real unit
// has to convert it, as the output fader's check does.
float param (AudioPluginAudioProcessor& p, const char* id) { return p.parameterState.getParameter (id)->getValue(); }

// Sets a parameter as the host would and lets the editor's polling see it.
void setParam (AudioPluginAudioProcessor& p, const char* id, float v)
{
    // `v` is normalised too. The attachments poll for changes, so the control moves some time
    // after this call; three poll periods are pumped to give it that time, and tests under load
    // wait longer with `pumpUntil`.
    p.parameterState.getParameter (id)->setValueNotifyingHost (v);
    pump (ZvSliderAttachment::pollMs * 3);
}

// Paints at a display scale: the image is enlarged and the same scale is set on the graphics
// context before painting, so vectors and text are drawn at full resolution instead of being
// stretched. The 1264 by 240 view at scale 2 gives 2528 by 480 pixels.
juce::Image render (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (c.getWidth() * scale), juce::roundToInt (c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (BandDividers, LabelsPlacesAndDragLimits)
{
    // The expected values fit 20 * 1000^x cut to a whole number: 0.5 gives 632.4 and reads 632.
    // The top end reads 19999, just short of 20000, so rounding to the nearest number instead
    // would change the labels.
    EXPECT_EQ (BandDivider::frequencyForPosition (0.0f), 20);
    EXPECT_EQ (BandDivider::frequencyForPosition (0.5f), 632);
    EXPECT_EQ (BandDivider::frequencyForPosition (1.0f), 19999);

    AudioPluginAudioProcessor p;
    AnalyzMainPanel panel (p.parameterState);
    panel.setBounds (0, 0, 734, 150);
    // Half of this width, 25.5 px, is the distance from a divider's left edge to its centre, and
    // the parameter checks below add it to turn an edge into a crossover place.
    EXPECT_EQ (panel.getDividerWidth(), 51);
    auto& d0 = panel.divider (0);
    auto& d1 = panel.divider (1);
    EXPECT_EQ (d0.getLabelText(), "199");
    EXPECT_EQ (d1.getLabelText(), "1999");
    EXPECT_NEAR (d0.getBounds().getCentreX(), 734 / 3, 1);
    EXPECT_NEAR (d1.getBounds().getCentreX(), 2 * 734 / 3, 1);
    EXPECT_EQ (panel.divider (2).getTooltip(), AnalyzMainPanel::dividerTooltip);

    // A click without movement writes nothing (the pixel place would round 0.3333 to 0.3331).
    const float before = param (p, "Z_d");
    dragDivider (d0, 0.0f);
    // The comparison is exact on purpose. 0.3333 of 734 px puts the centre at 244.6 and the left
    // edge at pixel 219; writing that back would give (219 + 25.5) / 734 = 0.3331, a change that a
    // tolerance could hide.
    EXPECT_EQ (param (p, "Z_d"), before);
    EXPECT_FALSE (d0.isDragging());

    // Divider 0 dragged into divider 1 stops 4 px before it; the parameter follows.
    dragDivider (d0, 600.0f);
    EXPECT_EQ (d1.getX() - d0.getRight(), 4);
    // The parameter is the divider's centre as a share of the panel's width, worked out from the
    // whole-pixel place where the drag stopped and not from the mouse.
    EXPECT_NEAR (param (p, "Z_d"), (d0.getX() + 25.5f) / 734.0f, 1.0e-4);
    EXPECT_EQ (d0.getLabelText(), juce::String (BandDivider::frequencyForPosition (param (p, "Z_d"))));
    // Divider 1 cannot pass divider 0 nor leave the panel.
    dragDivider (d1, -300.0f);
    // The drag before this one left the dividers 4 px apart, so divider 1 has no room to the left
    // and the 300 px pull must leave the gap as it was. The order of these drags matters.
    EXPECT_EQ (d1.getX() - d0.getRight(), 4);
    dragDivider (d1, 600.0f);
    EXPECT_EQ (d1.getRight(), 734);
    // The right edge at 734 puts the centre at 708.5, so the parameter ends near 0.9653. Together
    // with the left limit of 25.5 / 734 = 0.0347 below, this is the range a drag can reach at this
    // panel width.
    EXPECT_NEAR (param (p, "Z_e"), (734 - 51 + 25.5f) / 734.0f, 1.0e-4);
    dragDivider (d0, -600.0f);
    EXPECT_EQ (d0.getX(), 0);
    EXPECT_NEAR (param (p, "Z_d"), 25.5f / 734.0f, 1.0e-4);
}

TEST (BandDividers, FollowTheCrossoverMovedElsewhere)
{
    AudioPluginAudioProcessor p;
    AnalyzMainPanel panel (p.parameterState);
    panel.setBounds (0, 0, 734, 150);

    // From the message thread (an undo, a loaded state) and from another thread (host automation).
    setParam (p, "Z_d", 0.5f);
    // Exact equality works because the position must be the parameter's own float, not one worked
    // back from whole pixels.
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return panel.divider (0).getPosition() == 0.5f; }));
    EXPECT_EQ (panel.divider (0).getLabelText(), "632");
    EXPECT_NEAR (panel.divider (0).getBounds().getCentreX(), 367, 1);

    // The join guarantees that the write is complete before the message loop is pumped, so the
    // wait after it measures just the divider's catching up. It also keeps the captured reference
    // to `p` valid for the thread's whole life.
    std::thread host ([&p] { p.parameterState.getParameter ("Z_e")->setValueNotifyingHost (0.9f); });
    host.join();
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return panel.divider (1).getPosition() == 0.9f; }));
    EXPECT_NEAR (panel.divider (1).getBounds().getCentreX(), 0.9f * 734, 1);
    // A divider at 0.9 has its left edge near 635.1 px. Had it written its pixel place back, the
    // parameter would be about (635 + 25.5) / 734 = 0.89986, which this check tells apart from
    // 0.9.
    EXPECT_FLOAT_EQ (param (p, "Z_e"), 0.9f) << "following writes nothing back";

    // Disabled: no dividers; enabled again: 0 and 1, never 2.
    panel.setEnabled (false);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (panel.divider (i).isVisible()) << i;
    panel.setEnabled (true);
    EXPECT_TRUE (panel.divider (0).isVisible());
    EXPECT_TRUE (panel.divider (1).isVisible());
    EXPECT_FALSE (panel.divider (2).isVisible());
}

TEST (AnalyserDisplay, GridAndSpectrumOfASine)
{
    Analyser<float> analyser;
    analyser.prepare (48000.0);
    analyser.start();
    // The analyser becomes ready on its own time after `start`, so this polls for up to 400 * 5
    // ms, two seconds. The assertion after it ends the test on a timeout, since the later steps
    // need a working analyser.
    for (int i = 0; i < 400 && ! analyser.isReady(); ++i)
        juce::Thread::sleep (5);
    ASSERT_TRUE (analyser.isReady());
    AnalyzDispPanel display;
    // The display is given a pointer, so the analyser must outlive it. Declaring the analyser
    // first ensures that, because locals are destroyed in reverse order.
    display.setAnalyser (&analyser);
    display.setBounds (0, 0, 734, 150);

    // Grid: background, the 1K line, the middle line.
    auto image = paintComponent (display);
    const float x1k = AnalyzDispPanel::gridX (734.0f, 1000.0f);
    EXPECT_TRUE (near (pixel (image, 100.0f, 30.0f), juce::Colour (0xff191a1b)));
    EXPECT_GT (pixel (image, x1k, 30.0f).getBrightness(), pixel (image, x1k + 3.0f, 30.0f).getBrightness());
    // The middle line of the 150 px height lies at y = 75. Comparing with a point 5 px above tests
    // that the line stands out without fixing its colour.
    EXPECT_GT (pixel (image, 100.0f, 75.0f).getBrightness(), pixel (image, 100.0f, 70.0f).getBrightness());

    // No average yet: nothing drawn.
    display.refreshSpectrum();
    EXPECT_TRUE (display.getSpectrumFill().getPath().isEmpty());

    // A quarter of a second of a 1 kHz sine at half of full scale, 12000 samples at 48 kHz. It is
    // pushed in one call, then the loop below waits up to a second for four finished frames.
    juce::AudioBuffer<float> tone (1, 48000 / 4);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / 48000.0));
    analyser.pushSamples (tone, 1);
    for (int i = 0; i < 200 && analyser.getFramesDone() < 4; ++i)
        juce::Thread::sleep (5);
    juce::Thread::sleep (30);
    display.refreshSpectrum();
    image = paintComponent (display);
    zvtest::keepPng (image, "analyser-display.png");
    // The spectrum's highest point lies at the 1 kHz position of the spectrum (ten octaves
    // from 20 Hz across the width), a little left of the grid's 1K line.
    const auto bounds = display.getSpectrumFill().getPath().getBounds();
    EXPECT_LT (bounds.getY(), 40.0f);
    // 1000 / 20 is 50, or 5.64 octaves; at 73.4 px an octave the peak belongs at about x = 414.
    const float xPeak = 73.4f * std::log2 (1000.0f / 20.0f);
    // Looks for the highest point of the outline. Smaller y is higher on screen, so the search
    // starts from a huge y that the first point replaces, and the strict comparison keeps the
    // leftmost of equal points when the path runs from left to right.
    juce::Path::Iterator it (display.getSpectrumFill().getPath());
    juce::Point<float> peak (0.0f, 1.0e9f);
    while (it.next())
        if (it.y1 < peak.y)
            peak = { it.x1, it.y1 };
    EXPECT_NEAR (peak.x, xPeak, 2.0f);
    // Drawn: the area under the peak is lit, the area beside it is the grid.
    EXPECT_GT (pixel (image, peak.x, 100.0f).getGreen(), 0x38);
    // x = 200 is about 2.7 octaves above 20 Hz, near 132 Hz, far enough below the tone for the
    // spectrum to stay under this pixel.
    EXPECT_TRUE (near (pixel (image, 200.0f, 100.0f), juce::Colour (0xff191a1b)));
    EXPECT_NEAR (xPeak, x1k, 20.0f);
    analyser.stop();
}

TEST (Meters, LevelMappingAndBars)
{
    // The scale runs from +6.5 dB at the top to -60 dB at the bottom, a span of 66.5 dB over 192
    // px. 0 dB is therefore 6.5 / 66.5 of the way down, at about y = 18.8.
    EXPECT_FLOAT_EQ (LevMeter::levelToY (6.5f, 0.0f, 192.0f), 0.0f);
    EXPECT_FLOAT_EQ (LevMeter::levelToY (-60.0f, 0.0f, 192.0f), 192.0f);
    EXPECT_NEAR (LevMeter::levelToY (0.0f, 0.0f, 192.0f), 192.0f * 6.5f / 66.5f, 1.0e-4);

    LevTracker tracker;
    LevMeter meter (tracker);
    meter.setBounds (0, 0, 29, 192);
    // Every sample of a channel has the same value, so peak and RMS agree and the expected level
    // is simply 20 * log10 of that value.
    auto feed = [&tracker] (float left, float right)
    {
        juce::AudioBuffer<float> b (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            b.setSample (0, i, left);
            b.setSample (1, i, right);
        }
        tracker.process (b);
    };
    const juce::Colour back (LevMeter::backColour), level (LevMeter::levelColour), over (LevMeter::overColour);

    // Silence draws no bar.
    EXPECT_TRUE (meter.refresh()) << "the tracker's first -100 dB";
    // `refresh` reports whether the shown level changed, so the first call has to take up the
    // tracker's starting level before a second one can return false.
    EXPECT_FALSE (meter.refresh());
    auto image = paintComponent (meter);
    EXPECT_TRUE (near (pixel (image, 5, 190), back));

    // +3 dB left: red from y(3) to the 0 dB line, green below; -20 dB right.
    feed (std::pow (10.0f, 3.0f / 20.0f), 0.1f);
    EXPECT_TRUE (meter.refresh());
    EXPECT_FALSE (meter.refresh()) << "an unchanged level repaints nothing";
    EXPECT_NEAR (meter.getShownLevel (0), 3.0f, 0.01f);
    image = paintComponent (meter);
    // The probes lie on both sides of each edge. On the left, +3 dB starts at y = 192 * 3.5 / 66.5
    // = 10.1 and the colour changes at the 0 dB line, 18.8: 5 is above the bar, 14 in the red part
    // and 22 in the green. On the right, 0.1 is -20 dB, which starts at 76.5, between the probes
    // at 70 and 85.
    const struct { float x, y; juce::Colour c; } probes[] = {
        { 5, 5, back }, { 5, 14, over }, { 5, 22, level }, { 5, 150, level },
        { 22, 70, back }, { 22, 85, level }, { 22, 190, level },
    };
    for (auto& pr : probes)
        EXPECT_TRUE (near (pixel (image, pr.x, pr.y), pr.c)) << pr.x << ", " << pr.y;

    // -60 dB or lower shows nothing visible.
    for (int i = 0; i < 2000; ++i)
        feed (0.0009f, 0.0f);
    // 0.0009 is about -60.9 dB, just under the bottom of the scale. The 2000 blocks before this,
    // 128000 samples a channel, give the tracker time to fall from the earlier +3 dB and -20 dB.
    meter.refresh();
    image = paintComponent (meter);
    EXPECT_TRUE (near (pixel (image, 5, 191), back));
    EXPECT_TRUE (near (pixel (image, 22, 191), back));
}

TEST (Meters, PanelLayoutAndParameterTexts)
{
    AudioPluginAudioProcessor p;
    MeterPanel panel (p.parameterState, p.inputLevels, p.outputLevels);
    panel.setBounds (0, 0, 146, 224);
    // The meters and faders mirror each other about the middle of the 146 px width: the input
    // meter ends at 58 and the output meter starts at 146 - 58 = 88; the input fader ends at 22
    // and the output fader starts at 124.
    EXPECT_EQ (panel.inputMeter.getBounds(), juce::Rectangle<int> (29, 4, 29, 192));
    EXPECT_EQ (panel.outputMeter.getBounds(), juce::Rectangle<int> (88, 4, 29, 192));
    EXPECT_EQ (panel.inputFader.getBounds(), juce::Rectangle<int> (1, 1, 21, 183));
    EXPECT_EQ (panel.outputFader.getBounds(), juce::Rectangle<int> (124, 1, 21, 183));
    EXPECT_EQ (panel.mixBox.getBounds(), juce::Rectangle<int> (4, 207, 107, 15));
    EXPECT_EQ (panel.inputFader.getTextFromValue (panel.inputFader.getValue()), "0.0dB");
    EXPECT_EQ (panel.mixBox.getTextFromValue (panel.mixBox.getValue()), "100%");
    EXPECT_EQ (panel.numboxLook->findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (0xff101010));

    // The faders write their parameters.
    panel.outputFader.setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (p.parameterState.getParameter ("Z_j")->convertFrom0to1 (param (p, "Z_j")), -12.0f, 1.0e-3);
}

namespace
{
// A macro panel inside a larger root component. The panel takes references to the processor's
// state and is a child of `root`, so it is declared last and destroyed first.
struct MacroRig
{
    AudioPluginAudioProcessor p;
    juce::Component root;
    std::unique_ptr<MacroPanel> panel;
    MacroRig()
    {
        // Both names must be in the tree before the panel is built, because the panel fills in
        // missing names then. One is a real name and one is empty, to show that an empty name
        // counts as present.
        p.masterTree.setProperty ("D_b", "Cutoff", nullptr);
        p.masterTree.setProperty ("D_c", "", nullptr);
        panel = std::make_unique<MacroPanel> (p.parameterState, p.masterTree, p.masterData, p.undoManager);
        root.setBounds (0, 0, 800, 200);
        root.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 728, 64);
        // The root is where the usage scan looks for knobs. A test's controls have to be added
        // under it to be counted.
        panel->setScanRoot (&root);
    }
};
}

TEST (Macros, LayoutNamesAndHandles)
{
    MacroRig rig;
    auto& u = rig.panel->unit (0);
    EXPECT_EQ (u.getBounds(), juce::Rectangle<int> (0, 0, 91, 64));
    // Eight units share 728 px, 91 px each, so the last starts at 7 * 91 = 637.
    EXPECT_EQ (rig.panel->unit (7).getBounds(), juce::Rectangle<int> (637, 0, 91, 64));
    // The half-pixel offsets centre a one-pixel outline on whole pixels, which keeps it sharp. The
    // header's bottom and the body's top are both at 16.5, so the two outlines share one line.
    EXPECT_EQ (u.header.getPath().getBounds(), juce::Rectangle<float> (0.5f, 0.5f, 90.0f, 16.0f));
    EXPECT_EQ (u.body.getPath().getBounds(), juce::Rectangle<float> (0.5f, 16.5f, 90.0f, 47.0f));
    EXPECT_EQ (u.name.getBounds(), juce::Rectangle<int> (2, 2, 87, 14));
    EXPECT_EQ (u.knob.getBounds(), juce::Rectangle<int> (3, 23, 54, 45));
    EXPECT_EQ (u.handle.getBounds(), juce::Rectangle<int> (63, 22, 21, 38));
    for (int i = 0; i < MacroPanel::numMacros; ++i)
    {
        // The source ids run from 20100 for the first macro to 20107 for the eighth. The usage
        // tests below write these same ids into modulation slots.
        EXPECT_EQ (rig.panel->unit (i).handle.getDescription(), "MA" + juce::String (20100 + i));
        EXPECT_EQ (rig.panel->unit (i).knob.getTooltip(), "Sets the macro knob value.");
    }

    // Missing names are created with their default; existing ones, also empty, are kept.
    const struct { int i; const char* prop; const char* text; } names[] = {
        { 0, "D_a", "Macro 1" }, { 1, "D_b", "Cutoff" }, { 2, "D_c", "" }, { 7, "D_h", "Macro 8" },
    };
    for (auto& n : names)
    {
        EXPECT_EQ (rig.p.masterTree.getProperty (n.prop).toString(), n.text);
        EXPECT_EQ (rig.panel->unit (n.i).name.getText(), n.text);
    }
    // Creating the default names must not leave an undo step, or the user's first undo would take
    // away a name they had not typed.
    EXPECT_FALSE (rig.p.undoManager.canUndo());

    // A name edit is one undo step; the knob moves the macro parameter.
    rig.p.undoManager.beginNewTransaction();
    rig.panel->unit (3).name.setText ("Drive", juce::sendNotificationSync);
    EXPECT_EQ (rig.p.masterTree.getProperty ("D_d").toString(), "Drive");
    EXPECT_TRUE (rig.p.undoManager.undo());
    // Undo brings back "Macro 4" rather than an empty text because the default had been written to
    // the tree and not just shown in the label.
    EXPECT_EQ (rig.panel->unit (3).name.getText(), "Macro 4");
    setParam (rig.p, "A_e", 0.75f);
    // 0.75 is exact in both float and double, so the knob can be compared without a tolerance.
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return rig.panel->unit (4).knob.getValue() == 0.75; }))
        << rig.panel->unit (4).knob.getValue();
}

TEST (Macros, RenameBoxHoldsItsLettersWhole)
{
    MacroRig rig;
    for (const auto* name : { "Macro 1", "Hgjpqy Width" })
    {
        auto& u = rig.panel->unit (0);
        // Without a notification the label's new text is not reported as an edit, so this test
        // exercises the text box alone.
        u.name.setText (name, juce::dontSendNotification);
        u.name.showEditor();
        auto* box = u.name.getCurrentTextEditor();
        ASSERT_NE (box, nullptr);
        // It writes in the font the name is drawn with, and every letter, descenders too,
        // lies inside its one-pixel frame.
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), zvFont ("Medium", 10.5f).getHeight());
        const auto text = box->getTextBounds ({ 0, box->getTotalNumChars() }).getBounds();
        EXPECT_FALSE (text.isEmpty());
        EXPECT_TRUE (box->getLocalBounds().reduced (1).contains (text)) << text.toString() << " in " << box->getLocalBounds().toString();
        // In the middle, as the name is drawn.
        EXPECT_NEAR (text.getCentreY(), box->getHeight() / 2, 1) << text.toString();
        // The outline is painted alone on an empty image, so a clear pixel in row 1 at mid-width
        // shows that the frame takes up row 0 and no more.
        const auto frame = zvtest::paint (box->getWidth(), box->getHeight(), [box] (juce::Graphics& g)
        { box->getLookAndFeel().drawTextEditorOutline (g, box->getWidth(), box->getHeight(), *box); });
        EXPECT_EQ (frame.getPixelAt (box->getWidth() / 2, 1).getAlpha(), 0) << "a one-pixel frame";
        // Closes the box and discards its content, so that the next name gets a newly made box.
        // `box` must not be used after this.
        u.name.hideEditor (true);
    }
}

TEST (Macros, UnusedMacrosAreDimmedAfterTheScan)
{
    MacroRig rig;
    juce::ValueTree unit ("F10001");
    rig.p.masterTree.appendChild (unit, nullptr);
    MKnobPanel knobA (rig.p.masterData, rig.p.undoManager, "Rate"), knobB (rig.p.masterData, rig.p.undoManager, "Depth");
    juce::Component lane;
    lane.addAndMakeVisible (knobA);
    lane.addAndMakeVisible (knobB);
    rig.root.addAndMakeVisible (lane);
    knobA.setAttachment (unit, &rig.p.undoManager, "c", 0.5f, { 0.0, 1.0 }, false);
    knobB.setAttachment (unit, &rig.p.undoManager, "d", 0.5f, { 0.0, 1.0 }, false);
    // A slot's property is the knob's property plus a digit. Macro 3 (20103) is named by both
    // knobs, macro 0 (20100) by one, and 10100 lies outside the macros' ids, so it must mark none
    // of them.
    unit.setProperty ("c1", 20103, nullptr);
    unit.setProperty ("d3", 20103, nullptr);
    unit.setProperty ("d5", 20100, nullptr);
    unit.setProperty ("c3", 10100, nullptr);
    // The knobs take in the property changes through the message loop. A scan made before this
    // could still see their old slots.
    pump (20);

    // Before the first scan every macro is bright but its knob disabled.
    EXPECT_EQ (rig.panel->unit (3).getHeaderColour(), juce::Colour (0xff8a4716));
    EXPECT_FALSE (rig.panel->unit (3).knob.isEnabled());

    rig.panel->scanUsage();
    for (int i = 0; i < 8; ++i)
    {
        const bool used = i == 0 || i == 3;
        auto& u = rig.panel->unit (i);
        EXPECT_EQ (u.isActive(), used) << i;
        EXPECT_EQ (u.knob.isEnabled(), used) << i;
        EXPECT_EQ (u.getHeaderColour(), juce::Colour (used ? 0xff8a4716 : 0xff51290c)) << i;
        EXPECT_EQ (u.name.findColour (juce::Label::textColourId), juce::Colour (used ? 0xffdddddd : 0xff818181)) << i;
    }

    // Used by two knobs: bright until both let go.
    unit.setProperty ("c1", 0, nullptr);
    pump (20);
    rig.panel->scanUsage();
    EXPECT_TRUE (rig.panel->unit (3).isActive());
    unit.setProperty ("d3", 0, nullptr);
    pump (20);
    rig.panel->scanUsage();
    EXPECT_FALSE (rig.panel->unit (3).isActive());

    // Without a scan root nothing is in use.
    rig.panel->setScanRoot (nullptr);
    rig.panel->scanUsage();
    EXPECT_FALSE (rig.panel->unit (0).isActive());
}

// Inside a unit panel only what the panel itself counts marks a macro: its knobs, not a
// trigger button's slots.
TEST (Macros, ATriggerButtonsSlotDoesNotMarkItsMacroUsed)
{
    MacroRig rig;
    auto unit = rig.p.masterTree.getOrCreateChildWithName ("F47100", nullptr);
    std::unique_ptr<FX_UnitPanelBase> trigEnv;
    createUnitPanel (trigEnv, 47100, 47, unit, rig.p.undoManager, rig.p.masterData, rig.root);
    // The factory hands the panel back through the pointer passed to it, so this stops the test
    // before an empty one is used.
    ASSERT_NE (trigEnv, nullptr);
    rig.root.addAndMakeVisible (*trigEnv);
    trigEnv->setAttaches (trigEnv->getUnitTree());
    // The trigger slot names macro 5 and the knob's slot names macro 2. The final loop expects
    // index 2 alone, so it would fail if the button were counted as well as if the knob were
    // missed.
    unit.setProperty ("h1", 20105, nullptr); // the trigger button
    unit.setProperty ("b3", 20102, nullptr); // the Attack knob
    pump (20);
    rig.panel->scanUsage();
    for (int i = 0; i < MacroPanel::numMacros; ++i)
        EXPECT_EQ (rig.panel->unit (i).isActive(), i == 2) << i;
}

TEST (RoutingView, LayoutBandViewAndEditors)
{
    AudioPluginAudioProcessor p;
    RoutingMainPanel view (p.parameterState, p.masterData, p.masterTree, p.undoManager, p.inputLevels, p.outputLevels);
    view.setBounds (0, 0, 1264, 240);
    EXPECT_EQ (view.bandSelection.getBounds(), juce::Rectangle<int> (49, 11, 242, 218));
    EXPECT_EQ (view.analyser.getBounds(), juce::Rectangle<int> (311, 11, 734, 150));
    EXPECT_EQ (view.macros.getBounds(), juce::Rectangle<int> (314, 169, 728, 64));
    EXPECT_EQ (view.meters.getBounds(), juce::Rectangle<int> (1110, 8, 146, 224));
    // The editor area runs from the band selection's left edge, 49, to the analyser's right edge,
    // 311 + 734 = 1045. The meters start at 1110, outside it, which is why they can stay visible
    // while an editor is open.
    EXPECT_EQ (view.getEditorArea(), juce::Rectangle<int> (49, 11, 996, 218));

    auto& bands = view.bandSelection;
    EXPECT_EQ (bands.modeStrip.getBounds(), juce::Rectangle<int> (4, 4, 234, 32));
    EXPECT_EQ (bands.diagram.getBounds(), juce::Rectangle<int> (16, 64, 210, 122));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bands.modeStrip.button (i).getBounds(), juce::Rectangle<int> (1 + 77 * i, 1, 75, 30)) << i;
    EXPECT_EQ (bands.oneBandPaths.button (3).getBounds(), juce::Rectangle<int> (107, 85, 101, 79));
    EXPECT_EQ (bands.twoBandPaths.button (0).getBounds(), juce::Rectangle<int> (1, 10, 208, 63));
    EXPECT_EQ (bands.twoBandPaths.button (1).getBounds(), juce::Rectangle<int> (1, 93, 208, 63));
    EXPECT_EQ (bands.tabOutline (2, 242, 218).getBounds(), juce::Rectangle<float> (4.0f, 4.0f, 234.0f, 210.0f));

    // The diagram: three lane boxes with their names in the middle column.
    const auto lines = bands.diagram.getLines().getPath().getBounds();
    EXPECT_NEAR (lines.getX(), 0.0f, 0.01f);
    EXPECT_NEAR (lines.getRight(), 210.0f, 0.01f);
    EXPECT_FALSE (bands.diagram.getText().getPath().isEmpty());

    // The band view: only tab 3 and the diagram; "3BAND" stays selected and takes no clicks.
    bands.applyBandView();
    EXPECT_TRUE (bands.tabHighlights[2].isVisible());
    EXPECT_FALSE (bands.tabHighlights[0].isVisible());
    EXPECT_FALSE (bands.oneBandPaths.isVisible());
    EXPECT_FALSE (bands.twoBandPaths.isVisible());
    EXPECT_TRUE (bands.diagram.isVisible());
    EXPECT_TRUE (bands.modeStrip.button (2).getToggleState());
    for (int i = 0; i < 3; ++i)
    {
        bool self = true, children = true;
        bands.modeStrip.button (i).getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }
    const auto modeBefore = p.masterTree.getProperty ("Z_a");
    // `triggerClick` posts its click, so the messages have to be pumped before the selection is
    // read. It reaches the button although the selector is hidden in this view.
    bands.twoBandPaths.button (1).triggerClick();
    pump (20);
    EXPECT_EQ (bands.twoBandPaths.getLastSelected(), 1);
    EXPECT_EQ (p.masterTree.getProperty ("Z_a"), modeBefore) << "the selectors write nothing";

    // Editors: opening one hides the band selection, analyser and macros; switching kinds
    // keeps them hidden; closing the last shows them again 100 ms later.
    int closes = 0;
    // Both factories return a plain component, so the test covers the opening, swapping and
    // closing of editors without building a real one.
    view.stepSeqFactory = view.shaperFactory = [] (juce::ValueTree, juce::UndoManager&, MasterData&, int, juce::Component&)
    {
        return std::make_unique<juce::Component>();
    };
    // The view asks its owner to close an editor instead of removing it itself. This handler finds
    // out which kind it is by its address and must not touch `e` afterwards, since closing takes
    // the editor away.
    view.requestEditorClose = [&] (juce::Component& e)
    {
        ++closes;
        if (&e == view.getStepSeqEditor()) view.closeStepSeqAdvPanel();
        else view.closeShaperAdvPanel();
    };
    juce::Component unitPanel;
    view.openStepSeqAdvPanel (22100, unitPanel);
    // The same unit is opened twice before the first request has been carried out. The count of
    // one close further down shows that the repeat did not make the view close and reopen the
    // editor.
    view.openStepSeqAdvPanel (22100, unitPanel);
    pump (120);
    zvtest::pumpUntil ([&] { return view.getStepSeqEditor() != nullptr; }); // later under load
    ASSERT_NE (view.getStepSeqEditor(), nullptr);
    EXPECT_EQ (view.getStepSeqEditor()->getBounds(), view.getEditorArea());
    EXPECT_FALSE (view.analyser.isVisible());
    EXPECT_FALSE (view.macros.isVisible());
    EXPECT_TRUE (view.meters.isVisible());

    view.openShaperAdvPanel (24100, unitPanel);
    // Switching kinds closes the old editor inside the call, while the new one arrives through the
    // message loop. For a moment neither exists, so the shaper editor is checked after the pump.
    EXPECT_EQ (view.getStepSeqEditor(), nullptr) << "closed at once";
    EXPECT_EQ (closes, 1);
    pump (200);
    ASSERT_NE (view.getShaperEditor(), nullptr);
    // The 200 ms pumped are longer than the 100 ms delay before the strip returns, so a return
    // left pending by the step editor's close would have shown the band selection by now.
    EXPECT_FALSE (view.bandSelection.isVisible()) << "still hidden after the step editor's 100 ms";
    view.closeShaperAdvPanel();
    EXPECT_EQ (view.getShaperEditor(), nullptr);
    // The editor is gone as soon as the close call returns, but the hidden parts come back after
    // the delay, so their visibility can be checked only after this pump.
    pump (200);
    EXPECT_TRUE (view.bandSelection.isVisible());
    EXPECT_TRUE (view.analyser.isVisible());
    EXPECT_TRUE (view.macros.isVisible());

    // Undo and loads: the dividers take their parameters.
    setParam (p, "Z_d", 0.25f);
    view.refreshFromModel();
    EXPECT_FLOAT_EQ (view.analyser.divider (0).getPosition(), 0.25f);

    // The images are kept for looking at by eye; nothing compares them, so a change in appearance
    // alone does not fail here.
    zvtest::keepPng (render (view, 1.0f), "routing-1x.png");
    zvtest::keepPng (render (view, 2.0f), "routing-2x.png");
}
