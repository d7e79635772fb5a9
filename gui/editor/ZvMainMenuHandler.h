// The menu base of the editor: the preset menu over the scanned preset folder and the
// plug-in menu. Every chosen item id goes to menuItemChosen.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/MainPresetFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZvMainMenuHandler
{
public:
    // Item ids: presets are 1..N in scan order; commands start above every possible preset.
    enum MenuId
    {
        idSaveOver = 100000001,
        idSaveAs = 100000002,
        idSetPresetFolder = 100000006,
        idOpenPresetFolder = 100000007,
        idVisitVendor = 100000008,
        idManual = 100000009,
        idBugReport = 100000010,
        idAbout = 100000013,
        idResetSize = 100000014,
        idZoomFirst = 100000019,   // "50%"
        idZoomLast = 100000034,    // "200%"
        idNoPresets = 100000040,   // the disabled note of an empty preset menu
    };

    // The design size the zoom factors apply to.
    static constexpr int designWidth = 1276, designHeight = 836;
    // What the preset menu shows, disabled, when the folder holds no preset.
    static inline const juce::String noPresetsText { "No presets yet" };

    static constexpr int pluginMenuMinWidth = 180;
    static constexpr int presetMenuMinWidth = 200;
    static constexpr int menuItemHeight = 32;

    ZvMainMenuHandler();
    virtual ~ZvMainMenuHandler();

    virtual void menuItemChosen (int itemId);

    // Scans the folder, refills presetFiles and returns the preset menu; the item of the
    // current file (exact path) is ticked. Without a preset the menu holds only the
    // disabled note noPresetsText (after any empty sub-folders).
    juce::PopupMenu buildPresetMenu (const juce::String& folder, const juce::String& currentFile);

    // The file of a preset id, or an empty File; currentFile becomes its path when found.
    juce::File getPresetFile (int itemId, juce::String& currentFile, juce::String& folder);

    // The id of the next or previous preset after a fresh scan, or 0. With no current file
    // the search starts from the first preset of the given name.
    int findNeighbourPreset (bool next, juce::String& currentFile, juce::String& folder, const juce::String& presetName);

    // The plug-in menu; the Resize item nearest the zoom in force (within 5 %) is ticked,
    // none for a zoom of 0 or one far off the list.
    juce::PopupMenu createPluginMenu (float zoomInForce = 0.0f);
    // The zoom of an editor: its width over the design width.
    static float zoomOf (const juce::Component& editor);

    // The parent is the editor, whose size gives the zoom the menu ticks.
    void openMyPluginMenu (juce::Button* button, juce::Component* parent);
    void openMyPresetMenu (juce::Button* button, juce::String& folder, juce::String& currentFile,
                           juce::Component* parent);

    // The zoom factor of a zoom id (0.5 .. 2.0), in single precision.
    static float zoomFactorOf (int itemId);

    juce::StringArray presetFiles;
    const juce::String presetWildcard { zvpresets::wildcard };
    const juce::String presetExtension { zvpresets::extension };
    zvpresets::ScanLimits scanLimits;

protected:
    juce::HyperlinkButton vendorLink, manualLink, bugReportLink;

private:
    juce::PopupMenu menuOf (const zvpresets::Folder& folder, const juce::String& currentFile);
    void showMenu (juce::PopupMenu menu, juce::Button* button, int minWidth);

    bool ticked = false;
    // Answers of menus still open go nowhere once the handler is gone.
    std::shared_ptr<ZvMainMenuHandler*> alive;

    JUCE_DECLARE_NON_COPYABLE (ZvMainMenuHandler)
};
