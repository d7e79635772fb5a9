// The common look of the plug-in's GUI: fonts, popup menus, bubbles, scroll bars, labels,
// a plain linear slider and the title-bar buttons of document windows. Every ZvCLAF_ look
// derives from it. Looks are stateless: what they vary is read from the component on
// every paint (size, state, colours, short component properties).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvLookFonts.h"

class ZvCLAF_Base : public juce::LookAndFeel_V4
{
public:
    ZvCLAF_Base();

    // One fitted line of text in a typeface word and a point height; nothing for empty text.
    static void drawStyledText (juce::Graphics&, const juce::String& text, const juce::String& typefaceName,
                                juce::Rectangle<float> area, float pointHeight, juce::Colour colour,
                                int justification, float minimumHorizontalScale);
    // The glyphs drawStyledText draws: narrowed down to the minimum scale, then cut with an
    // ellipsis.
    static juce::GlyphArrangement styledTextGlyphs (const juce::String& text, const juce::String& typefaceName,
                                                    juce::Rectangle<float> area, float pointHeight, int justification,
                                                    float minimumHorizontalScale);

    // A component property read as a number, or the default when it is missing.
    static double prop (const juce::Component&, const juce::Identifier& key, double defaultValue);
    static juce::String propText (const juce::Component&, const juce::Identifier& key, const juce::String& defaultValue);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    // Items are as wide as their text, up to maxPopupMenuItemWidth.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    static constexpr int maxPopupMenuItemWidth = 420;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    // A label whose text colour is fully transparent draws nothing (the alert window keeps
    // such a label over its text for screen readers).
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // The framework's alert box with its icon inside the frame (alertIconArea) instead of
    // cut off by the top-left corner.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    static juce::Rectangle<int> alertIconArea (const juce::AlertWindow&);

    // The file browser's name box keeps Escape to itself; here it closes the file dialog
    // around it as the dialog's Cancel button would.
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int, int, bool, bool) override {}
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH,
                                        juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    // The popup menu's tick (20 x 20 design box) and sub-menu chevron (7 x 16).
    static juce::Path menuTickPath();
    static juce::Path menuChevronPath();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvCLAF_Base)
};

// Title-bar button of the plug-in's document windows.
class LookAndFeel_V4_DocumentWindowButton : public juce::Button
{
public:
    LookAndFeel_V4_DocumentWindowButton (const juce::String& name, juce::Colour colour,
                                         const juce::Path& normalShape, const juce::Path& toggledShape);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour colour;
    juce::Path normalShape, toggledShape;
};
