// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/FxLaneStrip.h"

#include "gui/editor/Plugin_MainPanel.h"
#include "gui/looks/ZvLookFonts.h"
#include "gui/widgets/EditorServices.h"
#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvSliderAttachment.h"

#include <cmath>

namespace
{
const char* const buttonTexts[] = { "M", "S", "B" };
const char* const buttonTooltips[] = {
    "Clicking on this button switches this FX lane to mute mode.",
    "Clicking on this button switches this FX lane to solo mode.",
    "Clicking on this button switches this FX lane to bypass mode.",
};
const char* const cornerFlags[] = { "1010", "0000", "0101" };
} // namespace

std::array<juce::String, 5> FX_BandCtrlPanel::parameterIds (int lane)
{
    switch (lane)
    {
        case 0: return { "C_a", "C_b", "C_c", "C_d", "C_m" };
        case 1: return { "C_e", "C_f", "C_g", "C_h", "C_n" };
        case 2: return { "C_i", "C_j", "C_k", "C_l", "C_o" };
        default: return {};
    }
}

juce::String FX_BandCtrlPanel::gainText (double v)
{
    return juce::String (v > 0.5 ? "+" : "") + juce::String (std::floor (v * 2400.0 - 1200.0) * 0.01) + " dB";
}

juce::String FX_BandCtrlPanel::mixText (double v) { return juce::String (std::floor (v * 100.0)) + " %"; }

FX_BandCtrlPanel::FX_BandCtrlPanel (int laneIndex, juce::AudioProcessorValueTreeState& parameters, juce::ValueTree&,
                                    juce::UndoManager&, MasterData&)
    : lane (laneIndex)
{
    addAndMakeVisible (namePath);
    namePath.setFill (juce::Colour (0xffeeeeee));
    namePath.setInterceptsMouseClicks (false, false);
    laneName = lane == 0 ? "HIGH" : lane == 1 ? "MID" : "LOW";

    const auto on = theme->colourAt (13), off = theme->colourAt (7).brighter (0.1f);
    const auto textOn = theme->colourAt (15), textOff = theme->colourAt (16);
    for (int i = 0; i < 3; ++i)
    {
        auto& b = buttons[(size_t) i];
        setupTextButton (b, buttonTexts[i], true, 12.0f, theme->toggleCornerSize, 0, on, off, textOn, textOff,
                         buttonTexts[i], *this);
        b.setLookAndFeel (&buttonLook.get());
        b.onColour = on;
        b.offColour = off;
        b.onAmount = 0.2f;
        b.offAmount = 0.09f;
        b.getProperties().set ("cnrflg", cornerFlags[i]);
        b.setTooltip (buttonTooltips[i]);
    }

    const auto ids = parameterIds (lane);
    if (ids[0].isNotEmpty())
        for (int i = 0; i < 3; ++i)
            if (auto* p = parameters.getParameter (ids[(size_t) i]))
                buttonAttachments[(size_t) i] = std::make_unique<ZvSwitchAttachment> (*p, buttons[(size_t) i]);

    struct KnobSpec
    {
        AniSlider& knob;
        const char* name;
        const char* tooltip;
        bool centred;
        std::function<juce::String (double)> text;
    };
    KnobSpec knobs[] = { { gainKnob, "Gain", "Sets the track gain.", true, &FX_BandCtrlPanel::gainText },
                         { mixKnob, "Mix", "Adjusts the track mix.", false, &FX_BandCtrlPanel::mixText } };
    for (int i = 0; i < 2; ++i)
    {
        auto& k = knobs[i];
        setupKnobSlider (k.knob, k.name, juce::Colour (0xffd0d0d0), juce::Colour (0xff909090), juce::Colour (0xff707070),
                         0.8f, *this);
        k.knob.setLookAndFeel (&knobLook.get());
        if (k.centred)
            k.knob.getProperties().set ("center", 1);
        k.knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 10);
        k.knob.setTooltip (k.tooltip);
        if (ids[0].isNotEmpty())
            if (auto* p = parameters.getParameter (ids[(size_t) (3 + i)]))
            {
                sliderAttachments[(size_t) i] = std::make_unique<ZvSliderAttachment> (*p, k.knob);
                k.knob.setDoubleClickReturnValue (true, p->getDefaultValue());
            }
        k.knob.textFromValueFunction = k.text;
    }

    juce::Component::SafePointer<FX_BandCtrlPanel> safe (this);
    juce::Timer::callAfterDelay (500, [safe]
    {
        if (safe == nullptr)
            return;
        if (auto* editor = findEditorServices (safe.getComponent()))
            for (auto* k : { &safe->gainKnob, &safe->mixKnob })
                k->setPopupDisplayEnabled (true, true, &editor->getEditorComponent(), -1);
        safe->updateLaneName();
    });
}

FX_BandCtrlPanel::~FX_BandCtrlPanel()
{
    for (auto& a : sliderAttachments)
        a.reset();
    for (auto& a : buttonAttachments)
        a.reset();
    for (auto& b : buttons)
        b.setLookAndFeel (nullptr);
    gainKnob.setLookAndFeel (nullptr);
    mixKnob.setLookAndFeel (nullptr);
}

void FX_BandCtrlPanel::updateLaneName()
{
    if (lane >= 0 && lane <= 2)
        laneName = lane == 0 ? "HIGH" : lane == 1 ? "MID" : "LOW";
    updateNamePath();
}

void FX_BandCtrlPanel::updateNamePath()
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (zvFont ("Medium", 11.0f), laneName, nameArea.getX(), nameArea.getY(), nameArea.getWidth(),
                          nameArea.getHeight(), juce::Justification::centred, 1, 0.9f);
    juce::Path p;
    glyphs.createPath (p);
    namePath.setPath (p);
}

void FX_BandCtrlPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int t = juce::jmin (H, 25);
    const float m = juce::jmin ((float) W, 0.9f * (float) t);
    nameArea = { m, 0.0f, juce::jmax (0.0f, (float) W - 2.0f * m), (float) t };

    const int r = juce::jmin (H - t, 28);
    int a = juce::jmax (0, W - 8);
    int x = 4;
    const int bh = juce::jmax (0, juce::jmax (0, r - 2) - 8);
    for (auto& b : buttons)
    {
        const int bw = juce::jmin (a, 22);
        b.setBounds (x, t + 2, bw, bh);
        a -= bw;
        const int gap = juce::jmin (a, 1);
        a -= gap;
        x += bw + gap;
    }

    const int rest = H - t - r;
    const int y = t + r + 2;
    const int kh = juce::jmax (0, rest - 8);
    const int half = juce::jmin (W, (int) (0.5f * (float) W));
    gainKnob.setBounds (2, y, juce::jmax (0, half - 4), kh);
    mixKnob.setBounds (half + 2, y, juce::jmax (0, W - half - 4), kh);
    updateNamePath();
}
