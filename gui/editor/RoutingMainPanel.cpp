// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/RoutingMainPanel.h"

#include "gui/frame/UnitContainers.h"
#include "gui/frame/UnitPanelBases.h"
#include "gui/looks/ZvLookFonts.h"
#include "model/MasterData.h"

//==============================================================================
BandSelectorBase::BandSelectorBase (juce::LookAndFeel& look, std::initializer_list<ButtonSpec> specs, juce::Colour buttonOn,
                                    juce::Colour button, juce::Colour textOn, juce::Colour textOff)
{
    // Turns each spec into an owned AniButton whose colours are set twice: as JUCE colour ids and
    // as the on and off colours of AniButton itself. The two sets have to stay equal when a colour
    // changes.
    for (auto& spec : specs)
    {
        auto b = std::make_unique<AniButton>();
        addAndMakeVisible (*b);
        b->setButtonText (spec.text);
        // JUCE applies a radio group among siblings of one parent, so several selectors can use id
        // 1000 without switching each other's buttons off.
        b->setRadioGroupId (1000, juce::dontSendNotification);
        b->setLookAndFeel (&look);
        b->setClickingTogglesState (true);
        b->setTooltip (spec.tooltip);
        b->getProperties().set ("fnth", 13.0);
        b->getProperties().set ("fontface", "SemiBold");
        b->getProperties().set ("cnr", 0.0);
        // A negative idx means the button gets no "idx" property at all, as with the band-mode
        // tabs. The path selectors pass 0 to 5.
        if (spec.idx >= 0)
            b->getProperties().set ("idx", spec.idx);
        b->setColour (juce::TextButton::buttonOnColourId, buttonOn);
        b->setColour (juce::TextButton::buttonColourId, button);
        b->setColour (juce::TextButton::textColourOnId, textOn);
        b->setColour (juce::TextButton::textColourOffId, textOff);
        b->onColour = buttonOn;
        b->offColour = button;
        b->onAmount = onColourHoverAmount;
        b->offAmount = offColourHoverAmount;
        b->addListener (this);
        buttons.push_back (std::move (b));
    }
    hiddenSlider.setName ("dir");
    // Whole steps from 0 to the last button index: four buttons give 0 to 3. The upper end is held
    // at 1 or more because one button or none would otherwise leave an empty or reversed range.
    hiddenSlider.setRange (0.0, juce::jmax (1.0, (double) buttons.size() - 1.0), 1.0);
}

BandSelectorBase::~BandSelectorBase()
{
    // The look lives in a base that is destroyed after this one, so it still exists here. It has
    // to be detached from the buttons first, since JUCE asserts when a look is deleted while
    // components still refer to it.
    for (auto& b : buttons)
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }
}

// Ignores which button called and searches for the one that is on. If none is on, the slider and
// lastSelected keep their values.
void BandSelectorBase::buttonClicked (juce::Button*)
{
    for (int i = 0; i < (int) buttons.size(); ++i)
        if (buttons[(size_t) i]->getToggleState())
        {
            // The synchronous notification runs slider listeners before the next line, so a
            // listener calling getLastSelected() would still get the previous index.
            hiddenSlider.setValue (i, juce::sendNotificationSync);
            lastSelected = i;
            return;
        }
}

BandSelButton::BandSelButton()
    : BandSelectorBase (*look, { { "", -1, "Selects the single band mode." }, { "", -1, "Selects the two band mode." },
                                 { "3BAND", -1, "Selects the three band mode." } },
                        juce::Colour (0x00ffffff), juce::Colour (0x00ffffff), juce::Colour (0xffd0d0d0), juce::Colour (0xff5e5e5e))
{
    // The engine always runs the three-band wiring: the tabs only show it.
    for (auto& b : buttons)
        b->setInterceptsMouseClicks (false, false);
    // Set without notification, so buttonClicked does not run: lastSelected and the hidden slider
    // stay at 0 although the third tab is lit.
    buttons[2]->setToggleState (true, juce::dontSendNotification);
}

void BandSelButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // The factor lies just under a third and the cast truncates: a width of 234 gives s = 77,
    // placing the tabs at x = 1, 78 and 155, each 75 wide. The clamps below keep a tiny strip from
    // producing negative sizes.
    const int s = (int) (w * 0.333333);
    for (int i = 0; i < 3; ++i)
        buttons[(size_t) i]->setBounds (1 + i * s, 1, juce::jmax (s - 2, 0), juce::jmax (h - 2, 0));
}

OneBndButton::OneBndButton()
    : BandSelectorBase (*look, { { "1bnd1", 2, "Selects the routing path." }, { "1bnd2", 3, "Selects the routing path." },
                                 { "1bnd3", 4, "Selects the routing path." }, { "1bnd4", 5, "Selects the routing path." } },
                        juce::Colour (0xffffffff), juce::Colour (0xff303030), juce::Colour (0xffd0d0d0), juce::Colour (0xff5e5e5e))
{
}

void OneBndButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // The halves are rounded down and the lower row takes what is left: a height of 201 gives hh =
    // 100, an upper row of 96 and a lower row of 97. For an odd width the spare pixel stays empty
    // at the right.
    const int hw = (int) (w * 0.5), hh = (int) (h * 0.5);
    const int bw = juce::jmax (hw - 4, 0), top = juce::jmax (hh - 4, 0), bottom = juce::jmax (h - hh - 4, 0);
    buttons[0]->setBounds (2, 2, bw, top);
    buttons[1]->setBounds (hw + 2, 2, bw, top);
    buttons[2]->setBounds (2, hh + 2, bw, bottom);
    buttons[3]->setBounds (hw + 2, hh + 2, bw, bottom);
}

TwoBndButton::TwoBndButton()
    : BandSelectorBase (*look, { { "2bnd1", 0, "Selects the routing path." }, { "2bnd2", 1, "Selects the routing path." } },
                        juce::Colour (0xffffffff), juce::Colour (0xff303030), juce::Colour (0xffd0d0d0), juce::Colour (0xff5e5e5e))
{
}

void TwoBndButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // Each button loses 10 pixels above and below within its half. At a height of 400 the halves
    // are 200, so the buttons are 180 high at y = 10 and y = 210. Halves of 20 or less give height
    // 0.
    const int hh = (int) (h * 0.5);
    for (int i = 0; i < 2; ++i)
        buttons[(size_t) i]->setBounds (1, 10 + i * hh, juce::jmax (w - 2, 0), hh > 20 ? hh - 20 : 0);
}

//==============================================================================
RoutingPath::RoutingPath()
{
    lines.setFill (juce::Colour (0xffcccccc));
    text.setFill (juce::Colour (0xff303030));
    // The order matters: the text is added second and so paints its dark letters over the light
    // lane boxes that belong to lines.
    for (auto* d : { &lines, &text })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    setInterceptsMouseClicks (false, false);
}

void RoutingPath::resized()
{
    if (mode != 2)
        return;
    const float W = (float) getWidth(), H = (float) getHeight();
    // Columns of 32, 36 and 32 percent. At 200 x 300 the lane boxes start at x = 64 and are 72
    // wide, and the vertical rails stand in the middle of the outer columns, at x = 32 and x =
    // 168.
    const float col = 0.32f * W;
    const float midX = col, midW = W - 2.0f * col;
    const float cL = col * 0.5f, cR = W - col * 0.5f;
    // One sixth and five sixths of the height are the centres of the first and third rows, so the
    // outer connections meet their lane boxes halfway: y = 50 and y = 250 at a height of 300.
    const float yTop = H * 0.1666665f, yBottom = H * 0.8333335f;

    juce::Path p;
    // The path is filled, not stroked, so a line has to be a rectangle one pixel thick, shifted by
    // half a pixel to centre it. This one spans the full width and carries the signal in and out;
    // the others join the two rails.
    p.addRectangle (0.0f, H * 0.5f - 0.5f, W, 1.0f);
    p.addRectangle (cL, yTop - 0.5f, cR - cL, 1.0f);
    p.addRectangle (cL, yBottom - 0.5f, cR - cL, 1.0f);
    p.addRectangle (cL - 0.5f, yTop, 1.0f, H * 0.666667f);
    p.addRectangle (cR - 0.5f, yTop, 1.0f, H * 0.666667f);
    p.addEllipse (cL - 4.5f, H * 0.5f - 4.5f, 9.0f, 9.0f);
    p.addEllipse (cR - 4.5f, H * 0.5f - 4.5f, 9.0f, 9.0f);

    const float rowH = H * 0.333333f;
    juce::Path t;
    const char* names[] = { "HIGH", "MID", "LOW" };
    for (int i = 0; i < 3; ++i)
    {
        const float rowTop = rowH * (float) i;
        // Four pixels are left free above and below, which makes a gap of 8 between neighbouring
        // boxes. The label is fitted to the full row and still lands in the middle of its box.
        p.addRectangle (midX, rowTop + 4.0f, midW, juce::jmax (rowH - 8.0f, 0.0f));
        juce::GlyphArrangement glyphs;
        // One line at most, squeezed horizontally to no less than 90 percent. The glyphs become
        // outlines, so the names can be held in a single DrawablePath.
        glyphs.addFittedText (zvFont ("SemiBold", 13.0f), names[i], midX, rowTop, midW, rowH, juce::Justification::centred, 1, 0.9f);
        juce::Path g;
        glyphs.createPath (g);
        t.addPath (g);
    }
    lines.setPath (p);
    text.setPath (t);
}

//==============================================================================
BandSelnPanel::BandSelnPanel()
{
    // Added before the strip and the diagram so that the highlights paint behind them. They stay
    // hidden until applyBandView picks one.
    for (auto& h : tabHighlights)
    {
        h.setFill (juce::Colour (0xff252627));
        h.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (h);
        h.setVisible (false);
    }
    addAndMakeVisible (modeStrip);
    addAndMakeVisible (diagram);
    addAndMakeVisible (twoBandPaths);
    addAndMakeVisible (oneBandPaths);
    // During construction the panel has no parent, so applyBandView could not find the routing
    // panel and its analyser. The call is put off by 300 ms, and the safe pointer covers a panel
    // deleted in the meantime.
    juce::Timer::callAfterDelay (300, [safe = juce::Component::SafePointer<BandSelnPanel> (this)]
    {
        if (safe != nullptr)
            safe->applyBandView();
    });
}

BandSelnPanel::~BandSelnPanel() = default;

juce::Path BandSelnPanel::tabOutline (int i, int wi, int hi)
{
    const float w = (float) wi, h = (float) hi;
    // Whole-pixel tab width, at least 3. A panel 242 wide gives 234 / 3 = 78, so tab 1 runs from x
    // = 82 to x = 160 and tab 2 ends at 238, flush with the body.
    const float t = (float) (juce::jmax (wi - 8, 9) / 3);
    const float left = 4.0f + (float) i * t, right = 4.0f + (float) (i + 1) * t;
    juce::Path p;
    p.startNewSubPath (left, 4.0f);
    p.lineTo (left, 36.0f);
    // The first tab's left edge already lies on the body's edge at x = 4, so this step would be a
    // segment of zero length there.
    if (i > 0)
        p.lineTo (4.0f, 36.0f);
    p.lineTo (4.0f, h - 4.0f);
    p.lineTo (w - 4.0f, h - 4.0f);
    p.lineTo (w - 4.0f, 36.0f);
    p.lineTo (right, 36.0f);
    p.lineTo (right, 4.0f);
    p.lineTo (left, 4.0f);
    p.closeSubPath();
    return p.createPathWithRoundedCorners (2.0f);
}

void BandSelnPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The strip covers y = 4 to 36, the same heights at which tabOutline draws the tabs and the
    // top of the body. Change one and the other has to follow.
    modeStrip.setBounds (4, 4, juce::jmax (w - 8, 0), 32);
    for (int i = 0; i < 3; ++i)
        tabHighlights[(size_t) i].setPath (tabOutline (i, w, h));
    diagram.setBounds (16, 64, juce::jmax (w - 32, 0), juce::jmax (h - 96, 0));
    // Both selectors get the same rectangle, and it overlaps the diagram, so one of the three at
    // most should be visible at a time. applyBandView sees to that.
    oneBandPaths.setBounds (16, 42, juce::jmax (w - 32, 0), juce::jmax (h - 52, 0));
    twoBandPaths.setBounds (16, 42, juce::jmax (w - 32, 0), juce::jmax (h - 52, 0));
}

void BandSelnPanel::applyBandView()
{
    tabHighlights[2].setVisible (true);
    tabHighlights[0].setVisible (false);
    tabHighlights[1].setVisible (false);
    diagram.setVisible (true);
    oneBandPaths.setVisible (false);
    twoBandPaths.setVisible (false);
    // Outside a RoutingMainPanel the lookup gives null and just the panel's own children change.
    if (auto* routing = findParentComponentOfClass<RoutingMainPanel>())
        routing->analyser.showBandDividers();
}

//==============================================================================
RoutingMainPanel::RoutingMainPanel (juce::AudioProcessorValueTreeState& params, MasterData& m, juce::ValueTree& tree,
                                    juce::UndoManager& undo, const LevTracker& inputTracker, const LevTracker& outputTracker)
    : analyser (params),
      meters (params, inputTracker, outputTracker),
      macros (params, tree, m, undo),
      masterTree (tree),
      undoManager (&undo),
      model (&m)
{
    // The member tree is a handle to the same data as the caller's, not a copy of it. The undo
    // manager and the model are held as plain pointers and have to outlive this panel, because a
    // delayed open still uses them.
    addAndMakeVisible (bandSelection);
    addAndMakeVisible (analyser);
    addAndMakeVisible (meters);
    addAndMakeVisible (macros);
}

RoutingMainPanel::~RoutingMainPanel()
{
    // The editors go first, while the tree and the other panels still exist. A JUCE component
    // leaves its parent in its own destructor, so the shaper editor needs no separate removal.
    // Delayed calls still waiting find their safe pointer null.
    if (stepSeqEditor != nullptr)
        removeChildComponent (stepSeqEditor.get());
    stepSeqEditor.reset();
    shaperEditor.reset();
}

void RoutingMainPanel::resized()
{
    auto inner = getLocalBounds();
    inner.removeFromLeft (36);
    inner.removeFromLeft (2);
    inner = inner.reduced (11);
    inner.setSize (juce::jmax (inner.getWidth(), 0), juce::jmax (inner.getHeight(), 0));

    auto meterColumn = inner.removeFromRight (juce::jmin (208, inner.getWidth()));
    // The cuts take 68 pixels from the left and 2 more go at the right, leaving 138 of the 208.
    // The meters then grow by 3 and 5 sideways to 146, and by 3 at the top and bottom.
    for (int cut : { 8, 22, 36, 2 })
        meterColumn.removeFromLeft (cut);
    meterColumn.removeFromRight (2);
    meters.setBounds (meterColumn.withTrimmedLeft (-3).withTrimmedRight (-5).expanded (0, 3));

    // Kept as a member because an editor is built long after the layout and takes its bounds from
    // here. The meter column is already cut off, so the meters stay visible beside an open editor.
    editorArea = inner;
    auto area = inner;
    bandSelection.setBounds (area.removeFromLeft (242));
    area.removeFromLeft (20);
    auto macroArea = area.removeFromBottom (68);
    analyser.setBounds (area);
    // Starts 8 pixels below the analyser and is 64 high, so it ends 4 pixels below its 68-pixel
    // strip, inside the 11-pixel border.
    macros.setBounds (macroArea.getX() + 3, macroArea.getY() + 8, juce::jmax (macroArea.getWidth() - 6, 0),
                      juce::jmax (macroArea.getHeight() - 4, 0));

    for (auto* e : { stepSeqEditor.get(), shaperEditor.get() })
        if (e != nullptr)
            e->setBounds (editorArea);
}

void RoutingMainPanel::openStepSeqAdvPanel (int unitId, juce::Component& unitPanel) { open (true, unitId, unitPanel); }
void RoutingMainPanel::openShaperAdvPanel (int unitId, juce::Component& unitPanel) { open (false, unitId, unitPanel); }
void RoutingMainPanel::closeStepSeqAdvPanel() { close (true); }
void RoutingMainPanel::closeShaperAdvPanel() { close (false); }

// Works in two stages: editors already open are asked to close now, and the new one is built 50 ms
// later, after checking again that it is still wanted and that its slot is free.
void RoutingMainPanel::open (bool stepSeq, int unitId, juce::Component& unitPanel)
{
    // Close the other kind first, then an editor of the same kind; each through its own
    // close request, so its unit panel's toggle goes off too.
    for (bool kind : { ! stepSeq, stepSeq })
        if (auto* e = (kind ? stepSeqEditor : shaperEditor).get())
        {
            // A RoutingEditor closes through its own request, another component through the
            // callback if one is set. The last resort, close(), drops the editor without telling
            // its unit's panel. The editor may be gone after any of these, so e must not be used
            // again.
            if (auto* editor = dynamic_cast<RoutingEditor*> (e))
                editor->requestClose();
            else if (requestEditorClose)
                requestEditorClose (*e);
            else
                close (kind);
        }

    // Either component can be deleted during the 50 ms, hence safe pointers and not the references
    // themselves.
    juce::Timer::callAfterDelay (50, [safe = juce::Component::SafePointer<RoutingMainPanel> (this), stepSeq, unitId,
                                       panel = juce::Component::SafePointer<juce::Component> (&unitPanel)]
    {
        if (safe == nullptr || panel == nullptr)
            return;
        // Its toggle went off again before the editor was built.
        if (auto* unit = dynamic_cast<Mod_UnitPanelBase*> (panel.getComponent()); unit != nullptr && ! unit->editToggleState())
            return;
        auto& self = *safe;
        auto& slot = stepSeq ? self.stepSeqEditor : self.shaperEditor;
        auto& factory = stepSeq ? self.stepSeqFactory : self.shaperFactory;
        // An editor that did not close, or one built by an earlier request within the same 50 ms,
        // keeps its place. Calling an empty factory would throw.
        if (slot != nullptr || ! factory)
            return;
        // Unit 3 reads the child "M3". If there is no such child, the factory receives an invalid
        // tree.
        auto unitTree = self.masterTree.getChildWithName ("M" + juce::String (unitId));
        slot = factory (unitTree, *self.undoManager, *self.model, unitId, *panel);
        // Leaving before anything is hidden keeps the routing content on screen when the factory
        // builds nothing.
        if (slot == nullptr)
            return;
        (stepSeq ? self.stepSeqUnitId : self.shaperUnitId) = unitId;
        self.addAndMakeVisible (*slot);
        // Raises the editor without taking the keyboard focus.
        slot->toFront (false);
        self.bandSelection.setVisible (false);
        self.analyser.setVisible (false);
        self.macros.setVisible (false);
        slot->setBounds (self.editorArea);
    });
}

void RoutingMainPanel::close (bool stepSeq)
{
    auto& slot = stepSeq ? stepSeqEditor : shaperEditor;
    // With an empty slot the id is still reset and the restore still scheduled, so a repeated
    // close does no more than run the same restore again.
    if (slot != nullptr)
    {
        removeChildComponent (slot.get());
        slot.reset();
    }
    (stepSeq ? stepSeqUnitId : shaperUnitId) = -1;
    // The wait is longer than the 50 ms in open(). When one editor replaces another, the new one
    // is in its slot before this fires and the panels behind do not flash up in between.
    juce::Timer::callAfterDelay (100, [safe = juce::Component::SafePointer<RoutingMainPanel> (this)]
    {
        if (safe != nullptr)
            safe->restoreRoutingContent();
    });
}

void RoutingMainPanel::restoreRoutingContent()
{
    // An editor of either kind still covers the area. Its own close schedules the next restore.
    if (stepSeqEditor != nullptr || shaperEditor != nullptr)
        return;
    bandSelection.setVisible (true);
    analyser.setVisible (true);
    macros.setVisible (true);
}

void RoutingMainPanel::refreshFromModel()
{
    for (int i = 0; i < AnalyzMainPanel::numDividers; ++i)
        analyser.divider (i).takePositionFromParameter();
    // Called directly because the analyser's size has not changed, so setting its bounds again
    // would not trigger a layout.
    analyser.resized();
    for (auto* e : { stepSeqEditor.get(), shaperEditor.get() })
        if (auto* editor = dynamic_cast<RoutingEditor*> (e))
            editor->refreshFromModel();
}
