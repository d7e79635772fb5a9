// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/MeterPanel.h"

#include "gui/looks/ZvLookFonts.h"

#include <cfloat>

namespace
{
bool differs (float a, float b)
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return ! (a == b);
    const float diff = std::abs (a - b);
    return diff > FLT_MIN && diff > FLT_EPSILON * juce::jmax (std::abs (a), std::abs (b));
}

void addText (juce::Path& into, const juce::String& text, const char* face, float height, juce::Rectangle<float> area,
              juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (zvFont (face, height), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, 1, 0.9f);
    juce::Path p;
    glyphs.createPath (p);
    into.addPath (p);
}
}

//==============================================================================
LevMeter::LevMeter (const LevTracker& t) : tracker (&t)
{
    setInterceptsMouseClicks (false, false);
    juce::Timer::callAfterDelay (500, [safe = juce::Component::SafePointer<LevMeter> (this)]
    {
        if (safe != nullptr)
            safe->startRefreshing();
    });
}

LevMeter::~LevMeter() { stopTimer(); }

void LevMeter::resized()
{
    const float w = (float) getWidth();
    barWidth = w * 0.5f - 0.5f;
    barX[0] = 0.0f;
    barX[1] = w * 0.5f + 0.5f;
    top = 0.0f;
    bottom = (float) getHeight();
}

bool LevMeter::refresh()
{
    bool changed = false;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float v = tracker->getLevel (ch);
        if (differs (v, trackerLevel[ch]))
        {
            trackerLevel[ch] = v;
            changed = true;
        }
    }
    if (! changed)
        return false;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float v = trackerLevel[ch];
        gain[ch] = v > -100.0f && std::isfinite (v) ? std::pow (10.0f, juce::jmin (v, 200.0f) / 20.0f) : 0.0f;
        shown[ch] = gain[ch] <= 0.000001f ? -120.0f : juce::jmax (20.0f * std::log10 (gain[ch]), -100.0f);
    }
    repaint();
    return true;
}

void LevMeter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backColour));
    const float h = (float) getHeight();
    const float y0 = levelToY (0.0f, top, bottom);
    for (int ch = 0; ch < 2; ++ch)
    {
        if (gain[ch] <= 0.0f)
            continue;
        const float d = shown[ch], y = levelToY (d, top, bottom), x = barX[ch];
        if (d > 0.0f)
        {
            g.setColour (juce::Colour (overColour));
            g.fillRect (x, y, barWidth, y0 - y);
            g.setColour (juce::Colour (levelColour));
            g.fillRect (x, y0, barWidth, h - y0);
        }
        else if (y < h)
        {
            g.setColour (juce::Colour (levelColour));
            g.fillRect (x, y, barWidth, h - y);
        }
    }
}

//==============================================================================
MeterPanel::MeterPanel (juce::AudioProcessorValueTreeState& params, const LevTracker& inputTracker,
                        const LevTracker& outputTracker)
    : bottomRowHeight (theme->meterWidth), inputMeter (inputTracker), outputMeter (outputTracker)
{
    for (auto* c : std::initializer_list<juce::Component*> { &inputMeter, &outputMeter, &scaleText, &labelText,
                                                              &inputFader, &outputFader, &mixBox })
        addAndMakeVisible (*c);
    scaleText.setFill (juce::Colour (0xffa0a0a0));
    labelText.setFill (juce::Colour (0xffa0a0a0));
    scaleText.setInterceptsMouseClicks (false, false);
    labelText.setInterceptsMouseClicks (false, false);
    // The look is shared: every number box of this look gets the dark bubble.
    numboxLook->setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff101010));

    const struct { AniSlider* s; const char* name; const char* tip; } controls[] = {
        { &inputFader, "In", "Adjusts the input gain" },
        { &outputFader, "Out", "Adjusts the output gain" },
        { &mixBox, "Mix", "Adjusts the mix balance" },
    };
    for (auto& c : controls)
    {
        auto& s = *c.s;
        s.setName (c.name);
        s.setTooltip (c.tip);
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
        s.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        s.setColour (juce::Slider::textBoxBackgroundColourId, theme->darkFill);
        s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00a0a0a0));
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffdddddd));
    }
    for (auto* fader : { &inputFader, &outputFader })
    {
        fader->setLookAndFeel (faderLook);
        fader->setSliderStyle (juce::Slider::LinearVertical);
        fader->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff303030));
        fader->setColour (juce::Slider::thumbColourId, juce::Colour (0xffa0a0a0));
        fader->setColour (juce::Slider::trackColourId, juce::Colour (0xff808080));
    }
    mixBox.setLookAndFeel (numboxLook);
    mixBox.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mixBox.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    mixBox.getProperties().set ("outline", 1);
    mixBox.getProperties().set ("fnth", 14.0);
    mixBox.getProperties().set ("numlines", 42);
    mixBox.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff686868));
    mixBox.setColour (juce::Slider::thumbColourId, juce::Colour (0x00dddddd));

    inputAttachment = ZvSliderAttachment::attach (params, "Z_i", inputFader);
    outputAttachment = ZvSliderAttachment::attach (params, "Z_j", outputFader);
    mixAttachment = ZvSliderAttachment::attach (params, "Z_p", mixBox);

    juce::Timer::callAfterDelay (2000, [safe = juce::Component::SafePointer<MeterPanel> (this)]
    {
        if (safe != nullptr)
            safe->enablePopups();
    });
}

MeterPanel::~MeterPanel()
{
    inputAttachment.reset();
    outputAttachment.reset();
    mixAttachment.reset();
    for (auto* s : { &inputFader, &outputFader, &mixBox })
        s->setLookAndFeel (nullptr);
}

void MeterPanel::enablePopups()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return;
    for (auto* s : { &inputFader, &outputFader, &mixBox })
        s->setPopupDisplayEnabled (true, true, editor, -1);
}

void MeterPanel::resized()
{
    const int w = getWidth(), h = getHeight(), L = bottomRowHeight;
    const int a = juce::jmax (h - 8, 0);
    const int hs = a - juce::jmin (a, L);
    const int c1 = juce::jmin (w, (int) (0.4 * w));
    const int c2 = juce::jmin (w - c1, c1);
    const int r = w - c1 - c2;
    const int m = juce::jmin (c1, (int) (0.5 * c1));
    const int m2 = juce::jmin (c2, (int) (0.5 * c2));

    inputMeter.setBounds (c1 - m, 4, m, hs);
    scaleColumn = { (float) c1, 4.0f, (float) r, (float) hs };
    outputMeter.setBounds (c1 + r, 4, m2, hs);

    const int f0 = juce::jmax (hs - 2, 0) + 8;
    const int cut = juce::jmin (f0, (int) (0.08 * f0));
    const int fh = f0 - cut;
    const int lh = cut - 1;
    const int inW = juce::jmax (c1 - m - 8, 0);
    inputFader.setBounds (1, 1, inW, fh);
    const int outX = outputMeter.getRight() + 7;
    const int outW = juce::jmax (c2 - m2 - 8, 0);
    outputFader.setBounds (outX, 1, outW, fh);

    const int mixY = hs + 15, mixH = juce::jmax (L - 9, 0);
    const int cutMix = (int) (0.23 * (w - 8));
    const int mixW = juce::jmax ((w - 8) - cutMix, 0);
    mixBox.setBounds (4, mixY, mixW, mixH);

    juce::Path labels;
    addText (labels, "In", "Bold", 11.0f, { 1.0f, (float) fh + 2.0f, (float) inW, (float) lh }, juce::Justification::centred);
    addText (labels, "Out", "Bold", 11.0f, { (float) outX, (float) fh + 2.0f, (float) outW, (float) lh }, juce::Justification::centred);
    addText (labels, "Mix", "Bold", 12.0f, { (float) (4 + mixW + 4), (float) mixY, (float) (cutMix - 4), (float) mixH },
             juce::Justification::centredRight);
    labelText.setPath (labels);
    rebuildScale();
}

void MeterPanel::rebuildScale()
{
    const float st = (float) juce::jmax (getHeight() - bottomRowHeight, 0) / 12.0f;
    juce::Path p;
    for (int i = 0; i < 12; ++i)
        addText (p, juce::String (6 - 6 * i), "Bold", 10.0f, { scaleColumn.getX(), (float) i * st, scaleColumn.getWidth(), st },
                 juce::Justification::centredTop);
    scaleText.setPath (p);
}
