// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/ZvMainMenuHandler.h"

#include <cstdlib>

// The addresses are given at construction: the framework's URL assignment copies an empty
// buffer through a null pointer.
ZvMainMenuHandler::ZvMainMenuHandler()
    : vendorLink ("Visit ZV-Plugins", juce::URL ("https://zv-plugins.example.org/")),
      manualLink ("Go to Manual Page", juce::URL ("https://zv-plugins.example.org/kaldo3-free/manual")),
      bugReportLink ("Bug Report", juce::URL ("https://zv-plugins.example.org/bugs")),
      alive (std::make_shared<ZvMainMenuHandler*> (this))
{
}

// The callback of an open menu holds a weak reference to this shared cell. Clearing the pointer
// makes a late result find null even if the cell itself is still held somewhere.
ZvMainMenuHandler::~ZvMainMenuHandler()
{
    *alive = nullptr;
}

void ZvMainMenuHandler::menuItemChosen (int) {}

// Recurses into subfolders before adding the folder's own presets, numbering through all levels. A
// subfolder with two presets takes ids 1 and 2, and the parent's first preset is 3.
juce::PopupMenu ZvMainMenuHandler::menuOf (const zvpresets::Folder& folder, const juce::String& currentFile)
{
    juce::PopupMenu menu;
    for (const auto& sub : folder.subFolders)
    {
        auto subMenu = menuOf (sub, currentFile);
        // An empty subfolder is still listed, but greyed out.
        menu.addSubMenu (sub.name, subMenu, ! sub.isEmpty());
    }
    for (const auto& path : folder.presets)
    {
        // Ids are the index in presetFiles plus 1, since PopupMenu reports 0 when it is dismissed.
        // The path must be appended in the same pass or later ids would shift.
        const int id = presetFiles.size() + 1;
        // A path that turns up twice is ticked at its first place; the flag carries over between
        // the recursive calls.
        const bool tick = ! ticked && path == currentFile;
        ticked = ticked || tick;
        menu.addItem (id, zvpresets::presetNameOf (path), true, tick);
        presetFiles.add (path);
    }
    return menu;
}

juce::PopupMenu ZvMainMenuHandler::buildPresetMenu (const juce::String& folder, const juce::String& currentFile)
{
    // Cleared before the folder is checked, so an unusable folder leaves an empty list and not the
    // paths of the previous one.
    presetFiles.clear();
    ticked = false;
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};
    auto menu = menuOf (zvpresets::scan (juce::File (folder), scanLimits), currentFile);
    // A menu without items would not open at all: say why there is nothing to choose.
    if (presetFiles.isEmpty())
        menu.addItem (idNoPresets, noPresetsText, false);
    return menu;
}

juce::File ZvMainMenuHandler::getPresetFile (int itemId, juce::String& currentFile, juce::String& folder)
{
    // Covers a lookup before any menu was built. The flattened order has to match menuOf's, or an
    // id would lead to a different preset.
    if (presetFiles.isEmpty() && juce::File::isAbsolutePath (folder))
        presetFiles = zvpresets::flatten (zvpresets::scan (juce::File (folder), scanLimits));
    if (itemId < 1 || itemId > presetFiles.size())
        return {};
    const auto& path = presetFiles.getReference (itemId - 1);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    const juce::File file (path);
    // The file may have been moved or deleted since the scan.
    if (file.isDirectory() || ! file.existsAsFile())
        return {};
    // Written after all the checks, so a failed lookup leaves the current preset as it was.
    currentFile = path;
    return file;
}

int ZvMainMenuHandler::findNeighbourPreset (bool next, juce::String& currentFile, juce::String& folder,
                                            const juce::String& presetName)
{
    // The menu is thrown away; the call is made to refresh presetFiles. The result is an item id
    // for getPresetFile, or 0 when there are no presets.
    buildPresetMenu (folder, currentFile);
    const int n = presetFiles.size();

    auto current = currentFile;
    // With no file path known, the first preset of the same name stands in as the current one.
    if (current.isEmpty() && presetName.isNotEmpty())
        for (const auto& path : presetFiles)
            if (zvpresets::presetNameOf (path) == presetName)
            {
                current = path;
                break;
            }

    if (n == 0)
        return 0;
    if (current.isEmpty())
        return next ? 1 : n;

    int p = presetFiles.indexOf (current);
    // A file no longer in the list counts as lying just past the end: next then gives 1 and
    // previous gives n.
    if (p < 0)
        p = n;
    if (next)
        return p + 1 <= n - 1 ? p + 2 : 1;
    // The previous id equals p itself: p = 2 gives 2, and p = 0 wraps to n.
    return p >= 1 ? p : n;
}

float ZvMainMenuHandler::zoomFactorOf (int itemId)
{
    // Ten percent per id, starting at 0.5: the sixth step gives 1.0. It must agree with the
    // percentages shown in the Resize menu. The id is not range-checked here.
    return (float) (itemId - idZoomFirst) * 0.1f + 0.5f;
}

float ZvMainMenuHandler::zoomOf (const juce::Component& editor)
{
    return (float) editor.getWidth() / (float) designWidth;
}

juce::PopupMenu ZvMainMenuHandler::createPluginMenu (float zoomInForce)
{
    // The window may be smaller than the zoom chosen last (a screen too short for it), or
    // dragged to any size: the tick goes to the step nearest the size in force.
    const int percent = juce::roundToInt (zoomInForce * 100.0f);
    const int nearest = juce::jlimit ((int) idZoomFirst, (int) idZoomLast, idZoomFirst + juce::roundToInt ((float) (percent - 50) / 10.0f));
    // At 104 percent the nearest step is 100, 4 away, and gets the tick. At 30 percent the clamp
    // gives 50, which is 20 away, so nothing is ticked.
    const int tickedId = std::abs (percent - (50 + 10 * (nearest - idZoomFirst))) <= 5 ? nearest : 0;

    juce::PopupMenu menu;
    menu.addItem (idSetPresetFolder, "Set Preset Folder Location");
    menu.addItem (idOpenPresetFolder, "Open Preset Folder");
    menu.addSeparator();
    juce::PopupMenu resize;
    for (int id = idZoomFirst; id <= idZoomLast; ++id)
        resize.addItem (id, juce::String (50 + 10 * (id - idZoomFirst)) + "%", true, id == tickedId);
    menu.addSubMenu ("Resize", resize);
    menu.addSeparator();
    menu.addItem (idResetSize, "Reset Window Size");
    menu.addSeparator();
    menu.addItem (idVisitVendor, "Visit ZV-Plugins");
    menu.addItem (idManual, "Go to Manual Page");
    menu.addItem (idBugReport, "Bug Report");
    menu.addSeparator();
    menu.addItem (idAbout, "About");
    return menu;
}

// Returns at once; the choice arrives later in menuItemChosen. Both menus report there with
// nothing but a number, so command ids and preset ids must not overlap.
void ZvMainMenuHandler::showMenu (juce::PopupMenu menu, juce::Button* button, int minWidth)
{
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (button)
                       .withMinimumWidth (minWidth)
                       .withStandardItemHeight (menuItemHeight);
    std::weak_ptr<ZvMainMenuHandler*> handler = alive;
    menu.showMenuAsync (options, [handler] (int result)
                        {
                            if (result <= 0)
                                return;
                            // The handler may have been destroyed while the menu was open; the
                            // choice is then dropped.
                            if (auto h = handler.lock(); h != nullptr && *h != nullptr)
                                (*h)->menuItemChosen (result);
                        });
}

void ZvMainMenuHandler::openMyPluginMenu (juce::Button* button, juce::Component* parent)
{
    if (parent == nullptr || button == nullptr)
        return;
    // Built anew at each opening, so the tick follows the editor's present width.
    showMenu (createPluginMenu (zoomOf (*parent)), button, pluginMenuMinWidth);
}

void ZvMainMenuHandler::openMyPresetMenu (juce::Button* button, juce::String& folder, juce::String& currentFile,
                                          juce::Component* parent)
{
    if (parent == nullptr || button == nullptr || folder.isEmpty())
        return;
    showMenu (buildPresetMenu (folder, currentFile), button, presetMenuMinWidth);
}
