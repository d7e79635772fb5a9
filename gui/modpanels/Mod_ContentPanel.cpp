// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_ContentPanel.h"

#include "gui/modpanels/ModDisplays.h"
#include "gui/widgets/MKnobPanel.h"
#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvValueRead.h"

// Builds a unit panel from a table of controls and keeps table and widgets paired by position. The
// constructor makes one knob or toggle per entry, bindContent attaches each to its tree property,
// and the reset and lookup methods walk the same two lists. Entry i and widget i must stay the
// same control, so neither list may be reordered or filtered alone. Edits in the unit's tree come
// back through the listener as unitPropertyChanged.
juce::Colour unitAccentColour (juce::Colour base) { return moddisplay::darken (base, 0.4761905f); }

Mod_ContentPanel::Mod_ContentPanel (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                    MasterData& m, int width, juce::Colour accentBase,
                                    PanelContent table, ToggleLook toggleLook)
    : Mod_UnitPanelBase (id, title, tree, undo, m), content (std::move (table))
{
    panelWidth = width;
    accentColour = unitAccentColour (accentBase);
    titleBar.setAccentColour (accentColour);

    displayBackground.setFill (theme->darkFill);
    // Only a backdrop: with both flags false, neither it nor its children take mouse clicks.
    displayBackground.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (displayBackground);

    using Kind = PanelControl::Kind;
    for (const auto& c : content)
    {
        juce::Component* widget = nullptr;
        if (c.kind == Kind::modKnob)
        {
            auto* k = new MKnobPanel (m, undo, c.name);
            // Unit 3 with knob index 2 gets key 302, so indexes must stay below 100 or they run
            // into the next unit's keys.
            k->displayKey = id * 100 + c.knobIndex;
            k->knob.setDoubleClickReturnValue (true, c.defaultValue);
            if (c.tooltip.isNotEmpty())
                k->knob.setTooltip (c.tooltip);
            addAndMakeVisible (k);
            widget = k;
        }
        else
        {
            auto* b = new AniButton();
            setupTextButton (*b, c.name, true, 12.0f, theme->toggleCornerSize, 0, theme->toggleOn, theme->darkFill,
                             theme->toggleTextOn, theme->toggleTextOff, c.tooltip, *this);
            if (toggleLook == ToggleLook::icon)
                b->setLookAndFeel (&iconLook.get());
            else
                b->setLookAndFeel (&textLook.get());
            b->onColour = theme->toggleOn;
            b->offColour = theme->darkFill;
            b->onAmount = onColourHoverAmount;
            b->offAmount = offColourHoverAmount;
            widget = b;
        }
        // Added for both kinds, once per entry and in table order; skipping one would shift every
        // later lookup.
        controls.add (widget);
    }
    // Registered last, so a tree callback finds all widgets built. JUCE keeps listeners with this
    // ValueTree object, so the destructor must remove it from the same member.
    unitTree.addListener (this);
}

Mod_ContentPanel::~Mod_ContentPanel()
{
    // Comes first so that no tree change can call into a panel whose widgets are going away.
    unitTree.removeListener (this);
    // Toggles were given a look in the constructor and must let go of it before that look can be
    // destroyed; knobs were not given one there.
    for (auto* c : controls)
        if (auto* b = dynamic_cast<juce::Button*> (c))
            b->setLookAndFeel (nullptr);
    controls.clear();
}

juce::Component* Mod_ContentPanel::control (const juce::String& property) const
{
    // The first entry with the property wins; an unknown name gives null.
    for (size_t i = 0; i < content.size(); ++i)
        if (content[i].property == property)
            return controls[(int) i];
    return nullptr;
}

MKnobPanel* Mod_ContentPanel::knob (const juce::String& property) const
{
    // Null both for an unknown property and for one that belongs to a toggle, so callers must
    // check.
    return dynamic_cast<MKnobPanel*> (control (property));
}

AniButton* Mod_ContentPanel::toggle (const juce::String& property) const
{
    return dynamic_cast<AniButton*> (control (property));
}

void Mod_ContentPanel::bindContent (juce::ValueTree& tree)
{
    titleBar.setDragDescription ("MA" + juce::String (unitId));
    attachButtonToProperty (tree, undoManager, "a", true, titleBar.powerButton);
    // All knobs store 0..1 in the tree; scaling to units such as Hz is left to the value texts.
    const juce::NormalisableRange<double> unit (0.0, 1.0);
    for (size_t i = 0; i < content.size(); ++i)
    {
        const auto& c = content[i];
        if (auto* k = dynamic_cast<MKnobPanel*> (controls[(int) i]))
        {
            k->setAttachment (tree, undoManager, c.property, c.defaultValue, unit, true);
            // The same formula as in the constructor; change both together.
            k->displayKey = unitId * 100 + c.knobIndex;
        }
        else if (auto* b = dynamic_cast<juce::Button*> (controls[(int) i]))
        {
            // Toggles share the knobs' numeric default field, where anything above 0.5 means on.
            attachButtonToProperty (tree, undoManager, c.property, c.defaultValue > 0.5f, *b);
        }
    }
}

void Mod_ContentPanel::resetContent()
{
    titleBar.powerButton.setToggleState (true, juce::sendNotificationSync);
    // Unfolded as a click would, so that the rack gives the unit its width again.
    foldButton.setToggleState (false, juce::sendNotificationSync);
    // Knobs go back first and toggles in a second pass, so a toggle's click action already finds
    // the knobs at their defaults.
    for (size_t i = 0; i < content.size(); ++i)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (controls[(int) i]))
            k->resetToDefault();
    }
    for (size_t i = 0; i < content.size(); ++i)
    {
        if (auto* b = dynamic_cast<juce::Button*> (controls[(int) i]))
        {
            // A change runs the click action, as a click would.
            b->setToggleState (content[i].defaultValue > 0.5f, juce::sendNotificationSync);
        }
    }
}

void Mod_ContentPanel::enableContent (bool on)
{
    // Reaches the table's controls only; the title bar is left alone, so the power button can
    // still switch the unit on again.
    for (auto* c : controls)
        c->setEnabled (on);
}

void Mod_ContentPanel::setDisplayBackground (const juce::Path& p)
{
    displayBackground.setPath (p);
    // Read from the theme on every call, so a changed theme colour is picked up with the next
    // path.
    displayBackground.setFill (theme->darkFill);
}

Mod_ContentPanel::TopDisplayArea Mod_ContentPanel::layoutTopDisplay (juce::Component& display)
{
    layoutFrame();
    // Done before the early return so that a folded unit's display is disabled too; the live
    // displays update only while enabled.
    display.setEnabled (! isFolded() && isPowerButtonOn());
    TopDisplayArea a;
    if (isFolded())
        return a;

    a.folded = false;
    const auto body = getBodyArea();
    const int m = theme->unitMargin;
    a.rowHeight = theme->unitRowHeight;
    a.x = body.getX() + m;
    a.y = body.getY() + m;
    // Two margins can exceed a very small body, so width and height stop at 0 instead of turning
    // negative.
    a.w = juce::jmax (0, body.getWidth() - 2 * m);
    a.h = juce::jmax (0, body.getHeight() - 2 * m);
    const float r0 = theme->displayCornerRadius;

    // Normally 41 pixels, 40 for the display and one as a gap below it; a body only 25 high gives
    // 25 and 24.
    a.top = juce::jmin (41, a.h);
    a.displayHeight = juce::jmax (0, a.top - 1);
    // The four flags round the two top corners and leave the bottom ones square. With no area the
    // path stays empty.
    if (a.w > 0 && a.displayHeight > 0)
        a.background.addRoundedRectangle ((float) a.x, (float) a.y, (float) a.w, (float) a.displayHeight, r0, r0, true,
                                          true, false, false);
    display.setBounds (a.x, a.y, a.w, a.displayHeight);
    return a;
}

void Mod_ContentPanel::afterConstruction (std::function<void (Mod_ContentPanel&)> f)
{
    // The panel may be deleted during the 300 ms wait; the safe pointer then reads null and the
    // call is dropped. Whatever f captures needs its own protection, as only the panel is watched.
    juce::Component::SafePointer<Mod_ContentPanel> safe (this);
    juce::Timer::callAfterDelay (300, [safe, f]
    {
        if (safe != nullptr)
            f (*safe);
    });
}

void Mod_ContentPanel::collectUsedMacros (int used[8])
{
    // The array is not cleared here, so marks from several panels can add up in it; the caller
    // sets its starting values.
    for (auto* c : controls)
        if (auto* k = dynamic_cast<MKnobPanel*> (c))
            k->markUsedMacros (used);
}

void Mod_ContentPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // JUCE also reports property changes in child trees to this listener; the comparison lets
    // through only the unit's own.
    if (tree == unitTree)
        unitPropertyChanged (id);
}

float Mod_ContentPanel::readUnitValue (const juce::Identifier& id, float lo, float hi, float defaultValue) const
{
    // The default serves twice: for a missing property here and as the fallback passed on with the
    // limits.
    return (float) zvread::finiteVar (unitTree.getProperty (id, defaultValue), lo, hi, defaultValue);
}
