// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/AsgmKnob.h"

#include "dsp/tables/SharedTable.h"
#include "gui/widgets/EditorServices.h"
#include "gui/widgets/ModTargetPanel.h"
#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvValueRead.h"
#include "model/MasterData.h"
#include "modulation/ModSrcHandler.h"

namespace
{
// Ties a small depth knob to two properties of a unit tree: the id of a modulation source and the
// depth in percent. setAttachment binds them, and tryLink joins the editor's shared values once
// the knob is shown there, retrying every second until then. After that, valueChanged reacts to
// refreshes, to the hovered source and to changes of the source list. Drops and removals write the
// tree, and updateModTargetDisp brings the knob's look in line. An id below 1 stands for an empty
// slot, whose depth is kept at 0.
constexpr int blinkPeriodMs = 350;
const juce::Identifier rackListKey { "Z_b" };
} // namespace

void AsgmKnob::PopupSlider::mouseDown (const juce::MouseEvent& e)
{
    // A right press opens the slot's menu and is kept from the slider, so it cannot begin a drag.
    if (e.mods.isRightButtonDown())
        slot.openPopupMenu (e);
    else
        juce::Slider::mouseDown (e);
}

AsgmKnob::AsgmKnob (juce::Component& ownerToUse, juce::UndoManager& undo)
    : owner (ownerToUse), undoManager (&undo)
{
    const auto white = juce::Colour (0xffffffff);
    setupKnobSlider (depthSlider, "Test", white, white, white, 12.0f, *this);
    depthSlider.setLookAndFeel (modKnobLook);
    depthSlider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff202020));
    // The angles are 189 and 531 degrees clockwise from the top: a sweep of 342 with a gap of 18
    // centred at the bottom.
    depthSlider.setRotaryParameters (juce::MathConstants<float>::pi * 1.05f, juce::MathConstants<float>::pi * 2.95f, true);
    depthSlider.setMouseCursor (juce::MouseCursor::NormalCursor);
    // The slider covers the whole slot and receives the mouse events, so the slot listens to them
    // there.
    depthSlider.addMouseListener (this, false);
    depthSlider.getProperties().set ("modsrc", "-");
    depthSlider.getProperties().set ("indicator", 0);

    highlight.setFill (juce::Colour (0xffffffff));
    highlight.setInterceptsMouseClicks (false, false);
    addChildComponent (highlight);

    // One more attempt to link after two seconds, skipped if the slot has been deleted by then.
    juce::Timer::callAfterDelay (2000, [weak = juce::WeakReference<AsgmKnob> (this)]
    {
        if (weak != nullptr)
            weak->tryLink();
    });
}

AsgmKnob::~AsgmKnob()
{
    stopTimer (blinkTimer);
    stopTimer (linkRetryTimer);
    tree.removeListener (this);
    depthSlider.removeMouseListener (this);
    depthSlider.setLookAndFeel (nullptr);
}

void AsgmKnob::setAttachment (juce::ValueTree& unitTree, juce::UndoManager& undo, const juce::String& sourceId,
                              const juce::String& depthId)
{
    // A slot can be bound again, so it leaves the old tree before the handle is replaced.
    tree.removeListener (this);
    tree = unitTree;
    tree.addListener (this);
    undoManager = &undo;
    sourceProperty = sourceId;
    depthProperty = depthId;

    bindSliderToProperty (tree, undoManager, depthId, 0.0f, juce::NormalisableRange<double> (-100.0, 100.0, 1.0, 1.0), depthSlider);
    // A slot without a source holds no depth; one read with a stray depth is mended outside
    // the history (reading is no edit), so a new source starts from 0.
    if (! hasSource() && (double) tree.getProperty (depthProperty) != 0.0)
        tree.setProperty (depthProperty, 0.0, nullptr);
    depthSlider.onValueChange = [this] { revealSource(); };
    updateModTargetDisp();
    // Must be set before tryLink, which refuses a slot that is not attached.
    attached = true;

    // A slot bound while hidden links as soon as it is shown; until then it keeps checking.
    if (! tryLink())
        startTimer (linkRetryTimer, 1000);
}

int AsgmKnob::getSourceId() const
{
    // An invalid tree reads as no source. The property may hold text, since a drop stores the id
    // as a string.
    return tree.isValid() ? zvread::sourceId (tree.getProperty (sourceProperty)) : 0;
}

bool AsgmKnob::tryLink()
{
    // Linking happens once; later calls return here and do not add the listeners again.
    if (linked)
        return true;

    auto* editor = findEditorServices (this);
    if (! attached || editor == nullptr || ! isShownInEditor (*this, *editor))
        return false;

    linked = true;
    stopTimer (linkRetryTimer);
    // Each value is pointed at the editor's shared one before listening starts, and valueChanged
    // later tells them apart by that source.
    refreshValue.referTo (editor->getSlotRefreshValue());
    hoveredSourceValue.referTo (editor->getHoveredSourceValue());
    sourceListValue.referTo (editor->getSourceListValue());
    refreshValue.addListener (this);
    hoveredSourceValue.addListener (this);
    sourceListValue.addListener (this);
    // Before linking, the display may have run without an editor and set only the source property,
    // so it runs again.
    updateModTargetDisp();

    // A source removed while the slot was unlinked is cleared now.
    if (hasSource() && ! SharedTable::modSourceExists (editor->getMasterTree(), rackListKey, getSourceId()))
        clearSource (nullptr);

    return true;
}

juce::String AsgmKnob::depthText (double depthPercent) const
{
    const int id = getSourceId();
    const double x = zvread::finiteIn (depthPercent, -100.0, 100.0);
    const double d = x * 0.01;

    // The number comes from the last three digits less 99, so an id ending in 102 is shown as 3.
    juce::String text = ModSrcHandler::modSourceTypeLabel (id) + juce::String (id % 1000 - 99) + ": ";
    if (d > 0.0)
        text << "+";
    // Rounded down, not towards zero: -37.5 reads -38. A plus sign is added above 0 only.
    text << juce::String ((int) std::floor (x));

    if (auto* panel = findParentComponentOfClass<ModTargetPanel>())
    {
        const bool bipolar = (int) depthSlider.getProperties().getWithDefault ("polindex", 0) != 0;
        // The panel gets the depth as a fraction, 0.25 for 25 percent, along with the polarity
        // that updateModTargetDisp stored on the slider.
        text << panel->getModRangeText (d, bipolar);
    }

    return text;
}

void AsgmKnob::updateModTargetDisp()
{
    const int id = getSourceId();
    depthSlider.getProperties().set ("modsrc", id < 1 ? juce::String ("-") : juce::String (id));

    // Colours, cursor and bubble need the editor; without one only the "modsrc" property changes.
    if (auto* editor = findEditorServices (this))
    {
        if (id > 0)
        {
            depthSlider.getProperties().set ("polindex", editor->getMasterData().sourcePolarity.read (id));
            const auto colour = theme->sourceColour (id);
            depthSlider.setColour (juce::Slider::trackColourId, colour);
            depthSlider.setColour (juce::Slider::textBoxTextColourId, colour.brighter (0.2f));
            depthSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff000000));
            depthSlider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
            depthSlider.setPopupDisplayEnabled (true, true, &editor->getEditorComponent(), -1);
            // The text is worked out when asked for, so the bubble follows the current source and
            // depth.
            depthSlider.textFromValueFunction = [this] (double v) { return depthText (v); };
        }
        else
        {
            depthSlider.setColour (juce::Slider::trackColourId, juce::Colour (0x00000000));
            depthSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0x00000000));
            depthSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
            depthSlider.setMouseCursor (juce::MouseCursor::NormalCursor);
            // No bubble for an empty slot: there is no source to name. The display writes
            // nothing: whatever clears a source clears its depth in the same step.
            depthSlider.setPopupDisplayEnabled (false, false, nullptr);
            depthSlider.textFromValueFunction = nullptr;
        }
    }

    depthSlider.repaint();
    // Posted, so the owner refreshes after the current change has finished.
    owner.postCommandMessage (ModTargetPanel::refreshCommand);
}

void AsgmKnob::clearSource (juce::UndoManager* undo)
{
    // The depth first, so that no step (nor its redo) leaves a depth on an empty slot.
    if (tree.isValid())
    {
        // With a null undo manager both writes stay out of the history.
        tree.setProperty (depthProperty, 0.0, undo);
        tree.setProperty (sourceProperty, 0, undo);
    }
    // Called directly as well, because the tree listener stays silent if the source was already 0.
    updateModTargetDisp();
}

void AsgmKnob::resetToDefault()
{
    // Goes through the slider with a synchronous notification, so the depth is reset before the
    // source is cleared.
    depthSlider.setValue (depthSlider.getDoubleClickReturnValue(), juce::sendNotificationSync);
    if (tree.isValid())
        tree.setProperty (sourceProperty, 0, undoManager);
    updateModTargetDisp();
}

bool AsgmKnob::slotAndParentEnabled() const
{
    return isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
}

void AsgmKnob::openPopupMenu (const juce::MouseEvent&)
{
    auto* editor = findEditorServices (this);
    if (! slotAndParentEnabled() || editor == nullptr)
        return;

    // The editor supplies the menu; an empty one gets a single entry for removal.
    auto menu = editor->getSlotMenu();
    if (menu.getNumItems() == 0)
        menu.addItem (1, "Remove assignment");

    // The menu scales with the main panel: 1200 by 800 gives a minimum width of 120 and items 22
    // high.
    const auto area = editor->getMainPanelBounds();
    auto options = juce::PopupMenu::Options()
                       .withParentComponent (&editor->getEditorComponent())
                       .withTargetScreenArea ({ juce::Desktop::getMousePosition(), juce::Desktop::getMousePosition() })
                       .withMinimumWidth ((int) ((double) area.getWidth() * 0.1))
                       .withStandardItemHeight ((int) ((double) area.getHeight() * 0.028))
                       .withMaximumNumColumns (8);

    // The menu returns at once and answers later, when the slot may already be deleted.
    menu.showMenuAsync (options, [weak = juce::Component::SafePointer<AsgmKnob> (this)] (int result)
    {
        if (weak != nullptr)
            weak->handleMenuResult (result);
    });
}

void AsgmKnob::handleMenuResult (int result)
{
    // 0 means the menu was dismissed; any other result clears the slot.
    if (result == 0)
        return;
    // Depth and source are cleared within one new transaction, so a single undo brings both back.
    undoManager->beginNewTransaction();
    clearSource (undoManager);
}

bool AsgmKnob::isAssignDescription (const juce::var& description)
{
    // Assignment drags carry "MA" followed by the source id.
    return description.toString().startsWith ("MA");
}

bool AsgmKnob::isInterestedInDragSource (const SourceDetails& details)
{
    if (! slotAndParentEnabled() || ! isAssignDescription (details.description))
        return false;

    // Only handles of this editor: another editor of the plug-in (another instance in the
    // same host) has its own unit ids.
    auto* editor = findEditorServices (this);
    auto* source = details.sourceComponent.get();
    return editor != nullptr && source != nullptr
           && (source == &editor->getEditorComponent() || editor->getEditorComponent().isParentOf (source));
}

void AsgmKnob::itemDragEnter (const SourceDetails& details)
{
    if (isAssignDescription (details.description))
        highlight.setVisible (true);
}

void AsgmKnob::itemDragExit (const SourceDetails&) { highlight.setVisible (false); }

void AsgmKnob::itemDropped (const SourceDetails& details)
{
    if (tree.isValid())
    {
        undoManager->beginNewTransaction();
        // "MA1101" is stored as "1101". The tree listener then updates the display. The depth is
        // not touched, so a slot that already had a source keeps its depth for the new one.
        tree.setProperty (sourceProperty, details.description.toString().replace ("MA", ""), undoManager);
    }

    // A drop is not followed by itemDragExit, so the highlight is switched off here.
    highlight.setVisible (false);
}

void AsgmKnob::resized()
{
    const int w = getWidth(), h = getHeight();
    depthSlider.setBounds (0, 0, w, h);
    juce::Path ellipse;
    // Half a pixel of inset keeps the outline inside: a 30 by 30 slot gets a circle of 29.
    ellipse.addEllipse (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));
    highlight.setPath (ellipse);
    highlight.toFront (false);
}

void AsgmKnob::revealSource()
{
    // Only the first depth change after the hover flag was set reveals the source; the flag is
    // cleared at the end.
    if (! hovered)
        return;

    auto* panel = dynamic_cast<ModTargetPanel*> (&owner);
    // Knobs that belong to a modulation unit, or whose owner is no target panel, reveal nothing.
    if (panel == nullptr || panel->isModulationUnitKnob())
        return;

    if (auto* editor = findEditorServices (this); editor != nullptr && hasSource())
        editor->revealModulationSource (getSourceId());

    hovered = false;
}

void AsgmKnob::timerCallback (int timerId)
{
    if (timerId == linkRetryTimer)
    {
        tryLink();
        return;
    }

    // The first tick comes 10 ms after the hover begins; from then on the indicator flips between
    // 0 and 1 every 350 ms.
    startTimer (blinkTimer, blinkPeriodMs);
    auto& props = depthSlider.getProperties();
    props.set ("indicator", 1 - (int) props.getWithDefault ("indicator", 0));
    depthSlider.repaint();
}

void AsgmKnob::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (refreshValue))
    {
        updateModTargetDisp();
    }
    else if (value.refersToSameSourceAs (hoveredSourceValue))
    {
        if (! slotAndParentEnabled())
            return;

        // An unreadable value falls back to -1, which means that no source is hovered.
        const int hoveredId = (int) zvread::finiteVar (hoveredSourceValue.getValue(), -1.0, 2.0e9, -1.0);
        if (! hasSource() || hoveredId == -1 || hoveredId != getSourceId())
        {
            stopTimer (blinkTimer);
            // Blinking may stop while the indicator is lit, so it is put out here; an unlit one
            // needs no repaint.
            if ((int) depthSlider.getProperties().getWithDefault ("indicator", 0) == 1)
            {
                depthSlider.getProperties().set ("indicator", 0);
                depthSlider.repaint();
            }
        }
        else
        {
            startTimer (blinkTimer, 10);
        }
    }
    else if (value.refersToSameSourceAs (sourceListValue))
    {
        auto* editor = findEditorServices (this);
        // Removing a source clears its slots in the same step; a slot still naming a missing
        // source came so from a loaded document and is mended outside the history.
        if (editor != nullptr && hasSource()
            && ! SharedTable::modSourceExists (editor->getMasterTree(), rackListKey, getSourceId()))
            clearSource (nullptr);
    }
}

void AsgmKnob::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // The listener also hears other nodes below the tree and other properties. Depth changes are
    // left out, as the bound slider follows them itself.
    if (changed == tree && property == sourceProperty)
        updateModTargetDisp();
}
