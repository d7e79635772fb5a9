// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/AnalyzPanel.h"

#include "core/PluginProcessor.h"
#include "gui/looks/ZvLookFonts.h"

#include <cmath>

namespace
{
// Shows a live spectrum over a cached logarithmic grid and turns dragged dividers into crossover
// parameters. The display polls the analyser on a timer and rebuilds its fill and outline when a
// new spectrum is flagged. A divider hands its mouse events to the main panel, which moves it,
// reads its position back from the pixels and has updateLabel() write that through the hidden
// slider. Changes from the parameter come back through the same slider and place the divider,
// unless it is being written or dragged.
const float lnLow = std::log (20.0f), lnHigh = std::log (20000.0f);
}

//==============================================================================
AnalyzDispPanel::AnalyzDispPanel()
{
    fill.setFill (theme->analyserColour.withAlpha ((juce::uint8) 0x3d));
    outline.setFill (theme->analyserColour);
    for (auto* d : { &fill, &outline })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    // The panel may be gone when the second is over, hence the safe pointer.
    juce::Timer::callAfterDelay (1000, [safe = juce::Component::SafePointer<AnalyzDispPanel> (this)]
    {
        if (safe != nullptr)
            safe->startRefreshing();
    });
}

AnalyzDispPanel::~AnalyzDispPanel() { stopTimer(); }

// Equal frequency ratios take equal widths: 200 Hz lies at ln 10 / ln 1000 = 1/3 of the width, 2
// kHz at 2/3.
float AnalyzDispPanel::gridX (float width, float hz) { return width * (std::log (hz) - lnLow) / (lnHigh - lnLow); }

void AnalyzDispPanel::resized()
{
    display = getLocalBounds();
    buildGrid();
}

void AnalyzDispPanel::buildGrid()
{
    float s = 1.0f;
    if (auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        s = (float) primary->scale;
    // Drawn at the pixel scale it is shown at (the editor's zoom included) once painted.
    s = juce::jmax (s, gridScale > 0.0f && grid.isValid() ? 1.0f / gridScale : s);

    const float W = (float) getWidth(), H = (float) getHeight();
    // At least one pixel each way, so that an empty panel still gets a valid image.
    const int iw = juce::jmax (1, juce::roundToInt (W * s)), ih = juce::jmax (1, juce::roundToInt (H * s));
    grid = juce::Image (juce::Image::RGB, iw, ih, false);
    gridScale = 1.0f / s;
    juce::Graphics g (grid);
    const float ws = W * s, hs = H * s;

    g.fillAll (theme->areaBackground);
    g.setColour (juce::Colour (0xff3a3a3a));
    // Horizontal lines at eighths of the height; the fourth is left out because the middle line is
    // drawn further down in its own colour.
    for (int k : { 1, 2, 3, 5, 6, 7 })
        g.fillRect (0.0f, hs * (float) k / 8.0f - 0.2f * s, ws, 0.4f * s);

    auto vertical = [&] (float hz, float thickness)
    {
        g.fillRect (gridX (ws, hz) - thickness * 0.5f, 0.0f, thickness, hs);
    };
    g.setColour (juce::Colour (0xff3c3c3c));
    // Gives 30..90, 200..900 and 2000..9000 Hz. 20 Hz is skipped, being the left edge, and 100,
    // 1000 and 10000 Hz are drawn with the labels' list below.
    for (float decade : { 10.0f, 100.0f, 1000.0f })
        for (int m = 2; m <= 9; ++m)
            if (decade * (float) m >= 30.0f)
                vertical (decade * (float) m, 0.3f * s);

    g.setColour (juce::Colour (0xff707070));
    g.setFont (zvEmbedded (juce::Font (13.5f * s)));
    const std::pair<const char*, float> labels[] = { { "100", 100.0f }, { "1K", 1000.0f }, { "10K", 10000.0f } };
    for (auto& [text, hz] : labels)
        g.drawText (text, juce::Rectangle<float> (gridX (ws, hz) + 4.0f * s, 0.915f * hs, 0.05f * ws, 0.05f * hs).toNearestInt(),
                    juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xff404040));
    for (auto& l : labels)
        vertical (l.second, 0.6f * s);
    g.setColour (juce::Colour (0xff454545));
    g.fillRect (0.0f, hs * 0.5f - 0.325f * s, ws, 0.65f * s);
    g.setColour (juce::Colour (0xff353535));
    g.drawRect (0, 0, iw, ih, 1);
}

void AnalyzDispPanel::paint (juce::Graphics& g)
{
    if (! grid.isValid())
        return;
    // A zoomed editor would blur a grid drawn for fewer pixels: draw it again once at the new scale.
    const float shown = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (shown > 0.0f && std::abs (shown * gridScale - 1.0f) > 0.05f)
    {
        // Set before the call, since buildGrid() reads the wanted scale from it.
        gridScale = 1.0f / shown;
        buildGrid();
    }
    g.drawImageTransformed (grid, juce::AffineTransform::scale (gridScale));
}

// An analyser set by hand wins. Null when the panel sits in no editor, or in one whose processor
// is of another class, so callers have to check.
Analyser<float>* AnalyzDispPanel::findAnalyser() const
{
    if (analyserOverride != nullptr)
        return analyserOverride;
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* p = dynamic_cast<AudioPluginAudioProcessor*> (editor->getAudioProcessor()))
            return &p->analyser;
    return nullptr;
}

void AnalyzDispPanel::timerCallback()
{
    auto* analyser = findAnalyser();
    // The exchange takes the flag down as it reads it, so each finished spectrum is drawn once; a
    // tick without a new one leaves the last paths standing.
    if (analyser == nullptr || ! analyser->spectrumReady.exchange (false))
        return;

    const float W = (float) display.getWidth(), H = (float) display.getHeight();
    analyser->makeSpectrumPath (spectrum, display.toFloat(), 20.0f);
    // Closed along the bottom edge, so the fill is the area under the spectrum.
    spectrum.lineTo (W, H);
    spectrum.lineTo (0.0f, H);
    spectrum.closeSubPath();
    fill.setPath (spectrum);

    juce::Path stroked;
    // The stroke is turned into a shape to be filled, and it follows the closed path, so the sides
    // and the bottom edge are outlined too.
    juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, spectrum);
    outline.setPath (stroked);
}

//==============================================================================
BandDivider::BandDivider (juce::AudioProcessorValueTreeState& params, AnalyzMainPanel* ownerPanel, int dividerIndex)
    : index (dividerIndex), owner (ownerPanel)
{
    line.setFill (juce::Colour (0xfffafdff));
    labelBackground.setFill (juce::Colour (0xfffafdff));
    labelGlyphs.setFill (juce::Colour (0xff000000));
    for (auto* d : { &line, &labelBackground, &labelGlyphs })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    setTooltip (AnalyzMainPanel::dividerTooltip);

    hiddenSlider.setRange (0.0, 1.0);
    // Divider 2 has no parameter: its attachment stays null, which is why the gesture calls test
    // for it. The position is read before the callback below is set, so nothing is placed during
    // construction.
    if (index < 2)
    {
        const char* id = index == 0 ? "Z_d" : "Z_e";
        attachment = ZvSliderAttachment::attach (params, id, hiddenSlider);
        position = juce::jlimit (0.0f, 1.0f, (float) hiddenSlider.getValue());
    }
    // The crossover moved elsewhere (host automation, a loaded state): follow it, unless the
    // user is dragging this divider.
    hiddenSlider.onValueChange = [this]
    {
        // updateLabel() sets the slider with writing raised; without this test that write would
        // place the divider, which calls updateLabel() again.
        if (writing || dragging)
            return;
        takePositionFromParameter();
    };
}

BandDivider::~BandDivider()
{
    // The callback goes first, so that nothing the slider does while the attachment is taken down
    // can reach the owner.
    hiddenSlider.onValueChange = nullptr;
    attachment.reset();
}

// Position 0.5 gives 20 * 1000^0.5 = 632.45, shown as 632.
int BandDivider::frequencyForPosition (float p)
{
    return (int) std::floor (std::exp (std::log (20.0f) + (std::log (20000.0f) - std::log (20.0f)) * p));
}

void BandDivider::takePositionFromParameter()
{
    position = juce::jlimit (0.0f, 1.0f, (float) hiddenSlider.getValue());
    if (owner != nullptr)
        owner->placeDivider (*this);
}

void BandDivider::mouseEnter (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); }
void BandDivider::mouseExit (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NormalCursor); }

void BandDivider::mouseDown (const juce::MouseEvent& e)
{
    if (owner == nullptr)
        return;
    const int W = owner->getWidth(), d = owner->getDividerWidth();
    constrainer.y = 0;
    constrainer.height = owner->getHeight();
    constrainer.offset = 0;
    // Limits are worked out at each press because the neighbour may have moved. With W = 1000, d =
    // 70 and divider 1 at x = 600, divider 0 gets width 526: a left edge there ends at 596, 4 px
    // short of its neighbour. For divider 1, x + width is W - d, where it touches the panel's
    // right side.
    switch (index)
    {
        case 0:
            constrainer.x = 0;
            constrainer.width = owner->divider (1).getX() - d - 4;
            break;
        case 1:
            constrainer.x = owner->divider (0).getRight() + 4;
            constrainer.width = (W - d) - constrainer.x;
            break;
        default:
            constrainer.x = 0;
            constrainer.width = W - d - 4;
            break;
    }
    owner->mouseDown (e.getEventRelativeTo (owner));
    dragging = true;
    if (attachment != nullptr)
        attachment->beginGesture();
}

void BandDivider::mouseDrag (const juce::MouseEvent& e)
{
    if (owner != nullptr)
        owner->mouseDrag (e.getEventRelativeTo (owner));
}

void BandDivider::mouseUp (const juce::MouseEvent& e)
{
    if (owner != nullptr)
        owner->mouseUp (e.getEventRelativeTo (owner));
    // The owner's mouseUp() may make the last write, so the flag and the host gesture end only
    // after it.
    dragging = false;
    if (attachment != nullptr)
        attachment->endGesture();
}

void BandDivider::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    labelArea = { 0.0f, 0.44f * h, w, 0.12f * h };

    juce::Path l;
    const float top = juce::jmin (h, 1.0f);
    l.addRectangle (w * 0.5f - 0.5f, top, 1.0f, h - top);
    line.setPath (l);

    juce::Path bg;
    bg.addRoundedRectangle (1.0f, 0.44f * h, juce::jmax (w - 2.0f, 0.0f), 0.12f * h, 2.0f);
    labelBackground.setPath (bg);
    updateLabel();
}

void BandDivider::updateLabel()
{
    labelText = juce::String (frequencyForPosition (position));
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (zvFont ("SemiBold", 12.0f), labelText, labelArea.getX(), labelArea.getY(), labelArea.getWidth(),
                          labelArea.getHeight(), juce::Justification::centred, 1, 0.9f);
    juce::Path text;
    glyphs.createPath (text);
    // The glyphs are scaled into the label less 4.6 px above and below: at height 200 the label is
    // 24 high and the box 14.8. At 76 the label is 9.12 high, the box is empty and the glyphs keep
    // their fitted size.
    const juce::Rectangle<float> box (labelArea.getX(), labelArea.getY() + 4.6f, labelArea.getWidth(),
                                      juce::jmax (labelArea.getHeight() - 9.2f, 0.0f));
    if (! text.isEmpty() && ! box.isEmpty())
        text.applyTransform (text.getTransformToScaleToFit (box, true));
    labelGlyphs.setPath (text);

    // The notification is synchronous, so onValueChange runs inside setValue() and finds the flag
    // raised; the guard restores it on leaving.
    const juce::ScopedValueSetter<bool> guard (writing, true);
    hiddenSlider.setValue (position, juce::sendNotificationSync);
}

//==============================================================================
AnalyzMainPanel::AnalyzMainPanel (juce::AudioProcessorValueTreeState& params)
{
    addAndMakeVisible (display);
    for (int i = 0; i < numDividers; ++i)
    {
        dividers[(size_t) i] = std::make_unique<BandDivider> (params, this, i);
        addAndMakeVisible (*dividers[(size_t) i]);
    }
    juce::Timer::callAfterDelay (2000, [safe = juce::Component::SafePointer<AnalyzMainPanel> (this)]
    {
        if (safe != nullptr)
            safe->showBandDividers();
    });
}

AnalyzMainPanel::~AnalyzMainPanel() = default;

void AnalyzMainPanel::showBandDividers()
{
    const bool enabled = isEnabled();
    divider (0).setVisible (enabled);
    divider (1).setVisible (enabled);
    divider (2).setVisible (false);
}

// JUCE also calls this when a parent is enabled or disabled, and isEnabled() takes the parents
// into account.
void AnalyzMainPanel::enablementChanged() { showBandDividers(); }

// With W = 1000, position 0.25 and a width of 70, x is 250 - 35 = 215. The label is refreshed here
// because setBounds() calls resized() only when the size changes, not on a pure move.
void AnalyzMainPanel::placeDivider (BandDivider& d)
{
    const int W = getWidth();
    d.setBounds ((int) ((float) W * d.getPosition()) - dividerWidth / 2, 0, dividerWidth, getHeight());
    d.updateLabel();
}

// Undoes placeDivider(): (215 + 35) / 1000 = 0.25, to within the whole-pixel rounding. The lower
// bound of 10 keeps a panel without a size from dividing by zero.
float AnalyzMainPanel::positionOf (const BandDivider& d) const
{
    return juce::jlimit (0.0f, 1.0f, ((float) d.getX() + (float) d.getWidth() * 0.5f) / (float) juce::jmax (getWidth(), 10));
}

void AnalyzMainPanel::resized()
{
    display.setBounds (getLocalBounds());
    // Needed before the loop, which places by this width. Dividers are laid out from their stored
    // positions, not from their old pixels, so resizing leaves the crossovers alone.
    dividerWidth = (int) ((float) getWidth() * 0.07f);
    for (auto& d : dividers)
        placeDivider (*d);
    dragArea = getLocalBounds();
}

void AnalyzMainPanel::mouseDown (const juce::MouseEvent& e)
{
    // An event passed on by a divider names this panel as eventComponent and keeps the divider in
    // originalComponent. A press on the bare panel matches none, and draggedDivider stays null.
    for (auto& d : dividers)
        if (e.eventComponent == d.get() || e.originalComponent == d.get())
        {
            draggedIndex = d->getIndex();
            draggedDivider = d.get();
            dragger.startDraggingComponent (d.get(), e);
            return;
        }
}

void AnalyzMainPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedDivider == nullptr)
        return;
    // The move comes first: the position is read from the constrained place, and updateLabel()
    // then writes that position to the parameter.
    dragger.dragComponent (draggedDivider, e, &draggedDivider->constrainer);
    draggedDivider->setPosition (positionOf (*draggedDivider));
    draggedDivider->updateLabel();
}

void AnalyzMainPanel::mouseUp (const juce::MouseEvent& e)
{
    if (draggedDivider == nullptr)
        return;
    // A click that did not move the divider writes nothing: its pixel place would round the
    // stored crossover.
    if (e.mouseWasDraggedSinceMouseDown())
    {
        draggedDivider->setPosition (positionOf (*draggedDivider));
        draggedDivider->updateLabel();
    }
    draggedDivider = nullptr;
}
