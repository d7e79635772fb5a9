// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/MacroPanel.h"

#include "core/PluginProcessor.h"
#include "gui/frame/RackPanelBase.h"
#include "gui/widgets/EditorServices.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"
#include "model/MasterData.h"

//==============================================================================
SourceDragHandle::SourceDragHandle (juce::Colour icon, juce::Colour back) : iconColour (icon), backColour (back)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void SourceDragHandle::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    if (r.isEmpty())
        return;
    g.setColour (backColour);
    g.fillRoundedRectangle (r.reduced (0.5f), 2.0f);
    // A four-way arrow cross: drag me anywhere.
    const float s = juce::jmin (r.getWidth(), r.getHeight()) * 0.6f;
    const auto c = r.getCentre();
    juce::Path p;
    const float t = juce::jmax (1.0f, s * 0.09f), a = s * 0.2f, e = s * 0.5f;
    // The bars stop halfway inside the arrow heads, so that their square ends don't show at the
    // tips.
    p.addRectangle (c.x - e + a * 0.5f, c.y - t * 0.5f, 2.0f * e - a, t);
    p.addRectangle (c.x - t * 0.5f, c.y - e + a * 0.5f, t, 2.0f * e - a);
    p.addTriangle (c.x - e, c.y, c.x - e + a, c.y - a * 0.8f, c.x - e + a, c.y + a * 0.8f);
    p.addTriangle (c.x + e, c.y, c.x + e - a, c.y - a * 0.8f, c.x + e - a, c.y + a * 0.8f);
    p.addTriangle (c.x, c.y - e, c.x - a * 0.8f, c.y - e + a, c.x + a * 0.8f, c.y - e + a);
    p.addTriangle (c.x, c.y + e, c.x - a * 0.8f, c.y + e - a, c.x + a * 0.8f, c.y + e - a);
    g.setColour (isMouseOverOrDragging() ? iconColour.brighter (0.4f) : iconColour);
    g.fillPath (p);
}

// Tells the rest of the editor that a source drag begins or ends. The callers guard it with
// dragStarted, so each true is followed by a single false. Without editor services nothing is
// signalled.
void SourceDragHandle::signalDrag (bool active)
{
    auto* editor = findEditorServices (this);
    if (editor == nullptr)
        return;
    editor->getMasterData().sourceDragActive = active;
    // The processor's slot-outline timer tells the knobs to show or hide their drop targets.
    if (auto* ed = findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* p = dynamic_cast<AudioPluginAudioProcessor*> (ed->getAudioProcessor()))
        {
            // The flag is set before the timer starts, so its first tick already sees the new
            // state.
            p->modulationDragFlag = active;
            p->startTimer (3, 10);
        }
}

void SourceDragHandle::mouseEnter (const juce::MouseEvent&)
{
    if (auto* editor = findEditorServices (this))
        editor->getHoveredSourceValue() = description.fromFirstOccurrenceOf ("MA", false, false);
    repaint();
}

void SourceDragHandle::mouseExit (const juce::MouseEvent&)
{
    if (auto* editor = findEditorServices (this))
        editor->getHoveredSourceValue() = juce::String (-1);
    // A drag can end here or in mouseUp(). Whichever comes first clears the flag, so the end is
    // signalled only once.
    if (dragStarted)
    {
        dragStarted = false;
        signalDrag (false);
    }
    repaint();
}

// Called for every move, but dragStarted lets only the first one start a drag. A handle without a
// description can't be dragged, and without a container the flag stays unset.
void SourceDragHandle::mouseDrag (const juce::MouseEvent&)
{
    if (dragStarted || description.isEmpty())
        return;
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        dragStarted = true;
        // Signalled before the drag starts, so the knobs can begin to show their drop targets.
        signalDrag (true);
        container->startDragging (description, this);
    }
}

void SourceDragHandle::mouseUp (const juce::MouseEvent&)
{
    if (dragStarted)
    {
        dragStarted = false;
        signalDrag (false);
    }
}

//==============================================================================
MacroUnit::MacroUnit (int id, juce::AudioProcessorValueTreeState& params, juce::ValueTree& masterTree, MasterData& m,
                      juce::UndoManager& undo)
    : macroId (id), handle (juce::Colour (0xffb0b0b0), juce::Colour (0xff3c3c3c)), model (m)
{
    body.setFill (juce::Colour (0x0fffffff));
    addAndMakeVisible (body);
    // The undimmed colour is kept, because setActive() derives both header states from it.
    headerBase = theme->colourAt (25).darker (0.8f);
    header.setFill (headerBase);
    addAndMakeVisible (header);
    // Clicks pass through the two backdrops to the unit instead of ending at a drawing.
    body.setInterceptsMouseClicks (false, false);
    header.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (handle);
    handle.setDescription ("MA" + juce::String (macroId));

    addAndMakeVisible (name);
    name.setJustificationType (juce::Justification::centred);
    // One click opens the editor, and losing the focus keeps the typed name instead of discarding
    // it.
    name.setEditable (true, false, false);
    name.setColour (juce::Label::textColourId, juce::Colour (nameColour));
    name.getProperties().set ("fnth", 10.5);
    name.getProperties().set ("fontface", "Medium");
    name.setLookAndFeel (labelLook);
    name.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff101010));
    name.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffd0d0d0));
    // The rename box is only as tall as the name: its text sits in the middle, as the name
    // does, not below the text box's usual top indent.
    name.onEditorShow = [this]
    {
        if (auto* box = name.getCurrentTextEditor())
        {
            box->setIndents (box->getLeftIndent(), 0);
            box->setJustification (juce::Justification::centred);
        }
    };
    bindLabelTextToProperty (masterTree, &undo, nameProperty (macroId), defaultName (macroId), name);

    setupKnobSlider (knob, "-", juce::Colour (0xffeeeeee), juce::Colour (0xff909090), juce::Colour (0xff707070), 0.8f, *this);
    knob.setLookAndFeel (knobLook);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 10);
    knob.setTooltip ("Sets the macro knob value.");
    attachment = ZvSliderAttachment::attach (params, parameterId (macroId), knob);
    // The knob starts disabled and stays so until a usage scan finds the macro in use and calls
    // setActive (true).
    knob.setEnabled (false);
}

MacroUnit::~MacroUnit()
{
    // The attachment refers to the knob, so it goes while the knob still exists. The looks are
    // detached before the components are destroyed.
    attachment.reset();
    knob.setLookAndFeel (nullptr);
    name.setLookAndFeel (nullptr);
}

juce::Colour MacroUnit::getHeaderColour() const
{
    return header.getFill().colour;
}

// Dims an unused macro and disables its knob. Colours are always worked out from the undimmed
// base, so repeated calls don't darken them further: a channel of 200 goes to 200 / 1.7 = 117 and
// stays there.
void MacroUnit::setActive (bool used)
{
    active = used;
    knob.setEnabled (used);
    const float k = used ? 0.0f : 0.7f;
    const auto fillColour = headerBase.darker (k);
    // Every scan comes through here, so the header is only filled again when its colour really
    // changes, which saves repaints.
    if (header.getFill().colour != fillColour)
        header.setFill (fillColour);
    name.setColour (juce::Label::textColourId, juce::Colour (nameColour).darker (k));
}

// Name on top, knob and drag handle side by side below. Each size is clamped at 0, so a tiny unit
// gives empty bounds instead of negative ones.
void MacroUnit::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax (W - 4, 0);
    const int lh = juce::jmax (juce::jmin (H - 2, 14), 0);
    const int rh = juce::jmax ((H - 2) - lh, 0);
    const int top = juce::jmax (juce::jmin (H - 1, 16), 0);

    juce::Path b, hd;
    b.addRectangle (0.5f, (float) top + 0.5f, (float) juce::jmax (W - 1, 0), (float) juce::jmax ((H - 1) - top, 0));
    hd.addRectangle (0.5f, 0.5f, (float) juce::jmax (W - 1, 0), (float) top);
    body.setPath (b);
    header.setPath (hd);

    name.setBounds (2, 2, w, lh);
    // The knob's share is 65% of the inner width: a unit 100 wide has w = 96 and k = 62, which
    // puts the knob at 3 to 63 and the handle at 69 to 93.
    const int k = juce::jmin ((int) (w * 0.65), w);
    knob.setBounds (3, lh + 9, juce::jmax (k - 2, 0), juce::jmax (rh - 3, 0));
    handle.setBounds (k + 7, lh + 8, juce::jmax (w - k - 10, 0), juce::jmax (rh - 10, 0));
}

//==============================================================================
MacroPanel::MacroPanel (juce::AudioProcessorValueTreeState& params, juce::ValueTree& masterTree, MasterData& m,
                        juce::UndoManager& undo)
    : model (m)
{
    for (int i = 0; i < numMacros; ++i)
    {
        units[(size_t) i] = std::make_unique<MacroUnit> (MacroUnit::firstId + i, params, masterTree, model, undo);
        addAndMakeVisible (*units[(size_t) i]);
    }
    // The usage scan starts half a second late, and the safe pointer covers a panel that is
    // deleted before then.
    juce::Timer::callAfterDelay (500, [safe = juce::Component::SafePointer<MacroPanel> (this)]
    {
        if (safe != nullptr)
            safe->startTimer (scanMs);
    });
}

MacroPanel::~MacroPanel()
{
    // The timer stops first, because a scan touches the units that are released next.
    stopTimer();
    for (auto& u : units)
        u.reset();
}

void MacroPanel::resized()
{
    // Each unit gets an eighth of the width, rounded down: 805 gives 100. The remaining width caps
    // the last ones, so no unit runs past the right edge.
    const int c = (int) (getWidth() * 0.125);
    int x = 0, remaining = getWidth();
    for (auto& u : units)
    {
        const int w = juce::jmax (0, juce::jmin (remaining, c));
        u->setBounds (x, 0, w, juce::jmax (getHeight(), 0));
        x += w;
        remaining -= w;
    }
}

// Walks the component tree and lets each unit panel or knob mark its macros in used. It doesn't
// descend into those, since they report for themselves. Marks only add up, so the caller must
// clear the array first. Hidden components are visited too, so macros used in a collapsed lane
// count as well.
void MacroPanel::collectUsedMacros (const juce::Component& root, int used[numMacros])
{
    for (auto* child : root.getChildren())
    {
        // A unit panel says which macros it uses: its knobs, not its trigger buttons.
        if (auto* panel = dynamic_cast<RackPanelBase*> (child))
            panel->collectUsedMacros (used);
        else if (auto* knob = dynamic_cast<MKnobPanel*> (child))
            knob->markUsedMacros (used);
        else
            collectUsedMacros (*child, used);
    }
}

// An explicitly set scan root wins. Otherwise the climb starts at this panel and stops at the
// ancestor directly below the editor; outside an editor the result is null.
juce::Component* MacroPanel::findScanRoot() const
{
    if (scanRoot != nullptr)
        return scanRoot.getComponent();
    // The main panel: the editor's child that holds the routing view.
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return nullptr;
    const juce::Component* c = this;
    while (c->getParentComponent() != nullptr && c->getParentComponent() != editor)
        c = c->getParentComponent();
    return c->getParentComponent() == editor ? const_cast<juce::Component*> (c) : nullptr;
}

// Counts from zero each time, so a macro whose last use has gone is dimmed by the next scan.
// Without a scan root nothing is marked and all units become inactive.
void MacroPanel::scanUsage()
{
    int used[numMacros] {};
    if (auto* root = findScanRoot())
        collectUsedMacros (*root, used);
    for (int i = 0; i < numMacros; ++i)
        units[(size_t) i]->setActive (used[i] != 0);
}
