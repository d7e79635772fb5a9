// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/Plugin_MainPanel.h"

#include "gui/looks/ZvLookFonts.h"
#include "gui/modpanels/Shaper_AdvancedPanel.h"
#include "gui/modpanels/StepSeq_AdvancedPanel.h"


//==============================================================================
ZvTooltipBar::ZvTooltipBar()
{
    const auto textColour = theme->colourAt (0);
    const auto background = theme->colourAt (1);

    infoIcon.setLookAndFeel (&infoLook.get());
    infoIcon.setColour (juce::Label::textColourId, textColour);
    infoIcon.setColour (juce::Label::backgroundColourId, background);

    tooltip.setLookAndFeel (&tooltipLook.get());
    tooltip.setColour (juce::Label::textColourId, textColour);
    tooltip.setColour (juce::Label::backgroundColourId, background);
    tooltip.setJustificationType (juce::Justification::centredLeft);

    cornerLabel.setLookAndFeel (&cornerLook.get());
    cornerLabel.setColour (juce::Label::textColourId, textColour);

    addAndMakeVisible (infoIcon);
    addAndMakeVisible (tooltip);
    addAndMakeVisible (cornerLabel);
}

ZvTooltipBar::~ZvTooltipBar()
{
    // The labels keep plain pointers to their looks, so these are cleared before either side is
    // destroyed.
    for (auto* c : { (juce::Component*) &infoIcon, (juce::Component*) &tooltip, (juce::Component*) &cornerLabel })
        c->setLookAndFeel (nullptr);
}

void ZvTooltipBar::resized()
{
    const int w = getWidth(), h = getHeight();
    const int s = juce::jmin (w, h);
    // With a bar of 1000 x 20, s is 20: the icon sits in the left square inset by (int) 2.6 = 2
    // pixels, the tip runs from 24 to 976, and the corner label starts at 980. The jmax calls turn
    // a bar too narrow for all three into zero widths, not negative ones.
    infoIcon.setBounds (juce::Rectangle<int> (0, 0, s, s).reduced ((int) (s * 0.13f)));
    cornerLabel.setBounds (w - s, 0, juce::jmax (0, s - 2), juce::jmax (0, h - 2));
    const int tipX = s + 4;
    tooltip.setBounds (tipX, 0, juce::jmax (0, w - s - 4 - tipX), h);
}

//==============================================================================
ZvSwitchAttachment::ZvSwitchAttachment (juce::RangedAudioParameter& p, juce::Button& b) : parameter (p), button (b)
{
    // Takes over the button's onClick, replacing any handler set earlier. Code that needs its own
    // handler has to wrap this one after construction, as the main panel does for its power
    // button.
    button.onClick = [this] { buttonClicked(); };
    sync();
    startTimer (pollMs);
}

ZvSwitchAttachment::~ZvSwitchAttachment()
{
    stopTimer();
    // The handler captures this attachment, and the button may live on, so it must not stay
    // installed.
    button.onClick = nullptr;
}

void ZvSwitchAttachment::sync()
{
    // The normalised value is split at the middle, with exactly 0.5 counting as on.
    const bool on = parameter.getValue() >= 0.5f;
    if (button.getToggleState() != on)
    {
        // The synchronous notification runs onClick before setToggleState returns. The flag makes
        // buttonClicked() return at once, so a change coming from the parameter is not written
        // back as a user gesture, while a handler wrapped around it still runs.
        const juce::ScopedValueSetter<bool> guard (updating, true);
        button.setToggleState (on, juce::sendNotificationSync);
    }
}

void ZvSwitchAttachment::buttonClicked()
{
    if (updating)
        return;
    // By now the button has already toggled, so its state is the wanted value. An equal parameter
    // is left alone, which keeps empty gestures from reaching the host.
    const float target = button.getToggleState() ? 1.0f : 0.0f;
    if (parameter.getValue() != target)
    {
        // Hosts expect each change made by the user to sit between a begin and an end call, so the
        // three stay together.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (target);
        parameter.endChangeGesture();
    }
}

//==============================================================================
namespace
{
// Sets the text on a single line and returns its outlines. A minScale of 1.0 forbids squeezing the
// text sideways; 0.8 lets it narrow to 80 percent before it is shortened.
juce::Path glyphPath (const juce::String& text, const juce::String& face, float height, juce::Rectangle<float> box,
                      juce::Justification just, float minScale)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (zvFont (face, height), text, box.getX(), box.getY(), box.getWidth(), box.getHeight(), just, 1,
                          minScale);
    juce::Path p;
    glyphs.createPath (p);
    return p;
}

void appendFitted (juce::Path& target, juce::Path p, juce::Rectangle<float> box)
{
    // An empty path or box has no usable scale, so nothing is added; buildMarkPath() relies on
    // this to drop a mark when its box has no width.
    if (p.isEmpty() || box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;
    // Keeps the proportions and centres the shape, so the marks can be drawn in units of their
    // own. The path was passed by value, and the caller's copy stays as it was.
    p.applyTransform (p.getTransformToScaleToFit (box, true, juce::Justification::centred));
    target.addPath (p);
}
} // namespace

juce::Path Plugin_MainPanel::firstMarkPath()
{
    // The product's name set in the bold face, underlined by a short three-band stroke.
    auto p = glyphPath ("ZV-KALDO3", "Bold", 40.0f, { 0.0f, 0.0f, 400.0f, 48.0f }, juce::Justification::centredLeft, 1.0f);
    const auto b = p.getBounds();
    const float y = b.getBottom() + 4.0f, w = b.getWidth();
    // The bands and gaps add up to the text width: 0.30 + 0.04 + 0.30 + 0.04 + 0.32 = 1. For a
    // width of 200 they cover 0 to 60, 68 to 128 and 136 to 200.
    p.addRectangle (b.getX(), y, w * 0.30f, 3.0f);
    p.addRectangle (b.getX() + w * 0.34f, y, w * 0.30f, 3.0f);
    p.addRectangle (b.getX() + w * 0.68f, y, w * 0.32f, 3.0f);
    return p;
}

juce::Path Plugin_MainPanel::secondMarkPath()
{
    // The maker's sign: a "Z" of three bars beside a "V" chevron, then "free".
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 30.0f, 6.0f);
    p.addRectangle (0.0f, 24.0f, 30.0f, 6.0f);
    juce::Path diagonal;
    // The slanted bar joins the right end of the top bar to the left end of the bottom one,
    // filling the height from 6 to 24 between them.
    diagonal.startNewSubPath (24.0f, 6.0f);
    diagonal.lineTo (30.0f, 6.0f);
    diagonal.lineTo (6.0f, 24.0f);
    diagonal.lineTo (0.0f, 24.0f);
    diagonal.closeSubPath();
    p.addPath (diagonal);
    juce::Path v;
    v.startNewSubPath (34.0f, 0.0f);
    v.lineTo (41.0f, 0.0f);
    v.lineTo (49.0f, 21.0f);
    v.lineTo (57.0f, 0.0f);
    v.lineTo (64.0f, 0.0f);
    v.lineTo (52.0f, 30.0f);
    v.lineTo (46.0f, 30.0f);
    v.closeSubPath();
    p.addPath (v);
    p.addPath (glyphPath ("free", "Bold", 24.0f, { 68.0f, 0.0f, 60.0f, 30.0f }, juce::Justification::centredLeft, 1.0f));
    return p;
}

juce::Path Plugin_MainPanel::buildMarkPath (int W, int H)
{
    // Repeats the header arithmetic of resized(), with the height capped at 32, so a change to one
    // usually has to be made in the other. For 1276 x 836: ih = 29, pad = 5, x0 = 9, o = 1258, lw
    // = rw = 201 and rightX = 1066.
    const int t = juce::jmin (H, 32);
    const int ih = t >= 3 ? t - 3 : 0;
    const int k = (int) (ih * 0.2f);
    const int pad = k >= 2 ? k : 1;
    const int x0 = pad + 4;
    const int y0 = t >= 3 ? 2 : 1;
    const int o = juce::jmax (0, (W >= 9 ? W - 8 : 0) - 2 * pad);
    const int lw = juce::jmin (o, (int) (o * 0.16f));
    const int o2 = o - lw;
    const int rw = juce::jmin (o2, lw);
    const int rightX = x0 + lw + o2 - rw;

    juce::Path path;
    // Starts to the right of the power button, which is at most ih wide. In the 1276-wide case
    // this is 44, and the mark's box is 201 - 110 = 91 wide; once lw falls to 110 or less the mark
    // disappears and the version text remains.
    const float markX = (float) (x0 + ih + 6);
    appendFitted (path, firstMarkPath(), { markX, (float) y0, (float) (lw - juce::jmin (lw, 110)), ih * 0.55f });

    path.addPath (glyphPath ("v" + juce::String (JucePlugin_VersionString), "SemiBold", 9.0f,
                             { markX, y0 + ih * 0.55f, (float) lw, ih * 0.45f }, juce::Justification::centredLeft, 0.8f));

    const int cut = (int) (ih * 0.3f);
    // Right-aligned in the right column: with the same numbers the box is 69 x 21 at (1198, 10),
    // ending at x0 + o = 1267. A column of 132 or less leaves no mark.
    appendFitted (path, secondMarkPath(),
                  { (float) (rightX + juce::jmin (rw, 132)), (float) (y0 + cut), (float) (rw - juce::jmin (rw, 132)),
                    (float) (ih - cut) });
    return path;
}

//==============================================================================
Plugin_MainPanel::Plugin_MainPanel (juce::AudioProcessorValueTreeState& state, MasterData& data, juce::ValueTree& tree,
                                    juce::UndoManager& undo, juce::Value presetName, const LevTracker& in,
                                    const LevTracker& out)
    : routingView (state, data, tree, undo, in, out), modRack (state, tree, undo, data), fxRack (state, tree, undo, data),
      parameterState (state), model (data), masterTree (tree), undoManager (undo), presetNameValue (presetName),
      inputLevel (in), outputLevel (out)
{
    routingView.shaperFactory = makeShaperEditor;
    routingView.stepSeqFactory = makeStepSeqEditor;

    markShape.setFill (theme->colourAt (0));
    markShape.setStrokeThickness (0.0f);
    // Clicks over the marks pass through to what lies beneath.
    markShape.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (markShape);

    addAndMakeVisible (modRack);
    addAndMakeVisible (fxRack);
    addAndMakeVisible (presetBar);
    addAndMakeVisible (tooltipBar);
    presetBar.setPresetNameValue (presetNameValue);

    addAndMakeVisible (powerButton);
    powerButton.getProperties().set ("svgname", "power2");
    powerButton.getProperties().set ("scale", 0.8);
    powerButton.setLookAndFeel (&buttonLook.get());
    // The attachment reads the toggle state after a click, so the button itself has to flip it.
    powerButton.setClickingTogglesState (true);
    powerButton.setTooltip (powerTooltip);
    powerButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffeeeeee));
    powerButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
    powerButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));
    powerButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffeeeeee));

    if (auto* power = parameterState.getParameter ("Z_q"))
    {
        powerAttachment = std::make_unique<ZvSwitchAttachment> (*power, powerButton);
        // The attachment owns onClick; the power state follows every change it reports.
        auto write = powerButton.onClick;
        // The order matters: the parameter is written first, then the areas are switched. The
        // attachment's first sync() ran before this wrapper existed, so the starting state is
        // applied by the delayed call below.
        powerButton.onClick = [this, write]
        {
            if (write)
                write();
            applyPowerState();
        };
    }

    juce::Component::SafePointer<Plugin_MainPanel> safe (this);
    // A delayed call cannot be cancelled, so the safe pointer is what guards against a panel
    // deleted in the meantime.
    juce::Timer::callAfterDelay (650, [safe]
    {
        if (safe != nullptr)
            safe->applyPowerState();
    });
    // Until this runs the routing view is not a child and stays unseen, though resized() already
    // gives it its bounds.
    juce::Timer::callAfterDelay (1000, [safe]
    {
        if (safe != nullptr)
            safe->addAndMakeVisible (safe->routingView);
    });
}

Plugin_MainPanel::~Plugin_MainPanel()
{
    // The attachment's destructor writes to the button, so it goes while the button is still
    // there; this also removes the wrapped handler that captures this panel.
    powerAttachment.reset();
    powerButton.setLookAndFeel (nullptr);
}

void Plugin_MainPanel::closeAdvPanel (bool stepSeq, int unitId)
{
    // An editor showing another unit stays open: with unit 3 shown, closing unit 5 leaves the
    // editor alone but still notifies unit 5's panel.
    const int shown = routingView.getEditorUnitId (stepSeq);
    if (shown < 0 || shown == unitId)
    {
        if (stepSeq)
            routingView.closeStepSeqAdvPanel();
        else
            routingView.closeShaperAdvPanel();
    }
    tellUnitPanelEditorClosed (unitId);
}

void Plugin_MainPanel::tellUnitPanelEditorClosed (int unitId)
{
    auto& rack = modRack.getContent();
    for (int i = 0; i < rack.getNumEntries(); ++i)
        if (rack.getEntryId (i) == unitId)
            if (auto* panel = rack.getEntryPanel (i))
                panel->postCommandMessage (1000);
}

void Plugin_MainPanel::applyPowerState()
{
    // Reads the button, not the parameter, so the button must be in step first. The power button
    // itself is not disabled here, otherwise it could not be switched on again.
    const bool on = powerButton.getToggleState();
    for (ZvGuiBase* area : { (ZvGuiBase*) &routingView, (ZvGuiBase*) &modRack, (ZvGuiBase*) &fxRack })
        area->setEnabled (on);
    presetBar.setEnabled (on);
}

void Plugin_MainPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // Rows are cut from the top: header, routing, modulation, effects, with the tooltip bar at the
    // bottom. Each is limited to the height still left, so a short panel shrinks the later rows to
    // zero.
    const int t = juce::jmin (H, theme->intAt (0));
    const int ih = t >= 3 ? t - 3 : 0;
    const int k = (int) (ih * 0.2f);
    const int pad = k >= 2 ? k : 1;
    const int x0 = pad + 4;
    const int y0 = t >= 3 ? 2 : 1;
    const int o = juce::jmax (0, (W >= 9 ? W - 8 : 0) - 2 * pad);
    const int lw = juce::jmin (o, (int) (o * 0.16f));
    const int s = ih >= 3 ? ih - 2 : 0;
    powerButton.setBounds (x0 - 1, y0 + 1, s, s);

    const int o2 = o - lw;
    const int rw = juce::jmin (o2, lw);
    const int g = (int) ((o2 - rw) * 0.14f);
    // Centres the preset bar between the side columns, with 14 percent of the space free on either
    // side. At width 1276 and a header of 32, the space is 856, g is 119, and the bar runs from
    // 329 to 947.
    presetBar.setBounds (x0 + lw + g, y0, juce::jmax (0, o2 - rw - 2 * g), ih);

    // The path is in panel coordinates, so it is rebuilt on every resize.
    const auto marks = buildMarkPath (W, H);
    markShape.setPath (marks);

    const int r = H - t;
    const int b = juce::jmin (r, theme->intAt (1));
    tooltipBar.setBounds (juce::Rectangle<int> (0, t + r - b, W, b).withTrimmedLeft (1).withTrimmedRight (1)
                              .withTrimmedTop (3).withTrimmedBottom (4));

    const int margin = theme->intAt (8), gap = theme->intAt (9);
    const int routingRow = juce::jmin (r - b, theme->intAt (2));
    // The gap comes off the view's height, not the row's, so the next row still starts at t +
    // routingRow.
    routingView.setBounds (margin, t, juce::jmax (0, W - 2 * margin), juce::jmax (0, routingRow - gap));

    const int modRow = juce::jmin (r - b - routingRow, theme->intAt (3));
    const int tab = theme->intAt (10) + theme->intAt (11);
    // The tab width shifts the left edge and is taken off the width too, keeping the right edge in
    // line with the other rows.
    modRack.setBounds (margin + tab, t + routingRow, juce::jmax (0, W - 2 * margin - tab), juce::jmax (0, modRow - gap));

    // Takes all the height that remains above the tooltip bar, including what rounding or a taller
    // panel adds.
    fxRack.setBounds (margin, t + routingRow + modRow, juce::jmax (0, W - 2 * margin),
                      juce::jmax (0, r - b - routingRow - modRow));
}
