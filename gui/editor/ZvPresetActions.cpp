// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/ZvPresetActions.h"

#include "core/PluginProcessor.h"

ZvPresetActions::ZvPresetActions (AudioPluginAudioProcessor& p)
    : processor (p), alive (std::make_shared<ZvPresetActions*> (this))
{
    services.showMessage = [] (const juce::String&) {};
    services.showAbout = [] (const juce::String&) {};
    services.setEditorSize = [] (int, int) {};
    services.clearUndoSoon = [] {};
    services.choosePresetFolder = [this] { processor.selectPresetFolderLocation(); };
    services.openFolder = [this] (const juce::File& folder) { return openFolderWithDesktop (folder); };
    services.openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    services.chooseSaveFile = [this] (const juce::File& start, std::function<void (const juce::File&)> done)
    {
        // A new save as replaces a chooser still open.
        saveChooser = std::make_unique<juce::FileChooser> ("Save preset as...", start, "", true, false, dialogParent);
        saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [done] (const juce::FileChooser& chooser)
                                  {
                                      // Answered once the dialog has gone, so that a message
                                      // over a blurred picture of the editor does not show it.
                                      juce::MessageManager::callAsync ([done, chosen = chooser.getResult()] { done (chosen); });
                                  });
    };

    services.confirmOverwrite = [this] (const juce::File& file, std::function<void (bool)> done)
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::QuestionIcon)
                           .withTitle ("Save preset as...")
                           .withMessage (file.getFileName() + " already exists. Replace it?")
                           .withButton ("Replace")
                           .withButton ("Cancel")
                           .withAssociatedComponent (dialogParent);
        juce::AlertWindow::showAsync (options, [done] (int result)
                                      { juce::MessageManager::callAsync ([done, result] { done (result == 1); }); });
    };
}

ZvPresetActions::~ZvPresetActions()
{
    *alive = nullptr;
    // Collects the opener when it has ended, so it is not left behind as a zombie.
    if (opener != nullptr)
        opener->isRunning();
}

void ZvPresetActions::message (const juce::String& text)
{
    if (services.showMessage)
        services.showMessage (text);
}

//==============================================================================
bool ZvPresetActions::loadPresetFile (const juce::File& file)
{
    // Anything but a readable state document changes nothing, and never becomes the
    // current file (which a later "Overwrite" would write over).
    auto xml = zvpresets::readPreset (file);
    if (xml == nullptr)
        return false;

    const auto name = zvpresets::presetNameOf (file.getFullPathName());
    processor.loadStateXml (xml.get(), name);
    processor.setCurrentPresetFile (file.getFullPathName());
    if (name != "Init")
        processor.setLastPresetFolder (file.getParentDirectory().getFullPathName());
    return true;
}

bool ZvPresetActions::loadPresetByIndex (int itemId)
{
    return loadPresetItem (itemId, true);
}

bool ZvPresetActions::loadPresetItem (int itemId, bool sayWhenUnreadable)
{
    auto folder = processor.getPresetLocation();
    juce::String scratch;
    const auto file = getPresetFile (itemId, scratch, folder);
    if (file.getFullPathName().isNotEmpty() && ! file.isDirectory() && loadPresetFile (file))
        return true;
    // A listed file that is gone or cannot be read: the choice would otherwise do nothing.
    if (sayWhenUnreadable && itemId >= 1 && itemId <= presetFiles.size())
        message (unreadableMessage (presetFiles[itemId - 1]));
    return false;
}

juce::String ZvPresetActions::unreadableMessage (const juce::String& path)
{
    return "The preset \"" + zvpresets::presetNameOf (path) + "\" could not be read.\n"
           + "It is damaged or not a preset of this plug-in.";
}

void ZvPresetActions::stepPreset (bool next)
{
    auto current = processor.getCurrentPresetFile();
    auto folder = processor.getPresetLocation();
    const auto name = current.isEmpty() ? processor.getPresetName() : juce::String();
    int id = findNeighbourPreset (next, current, folder, name);
    const int n = presetFiles.size();
    if (id <= 0 || id > n)
    {
        message (noPresetsMessage);
        return;
    }

    // What cannot be read is stepped over, or the buttons could never pass it; each file is
    // tried once.
    for (int tried = 0; tried < n; ++tried)
    {
        if (loadPresetItem (id, false))
        {
            services.clearUndoSoon();
            return;
        }
        id = next ? id % n + 1 : (id + n - 2) % n + 1;
    }
    message (noneReadable);
}

juce::File ZvPresetActions::getOverwriteTarget() const
{
    const auto current = processor.getCurrentPresetFile();
    if (current.isEmpty() || ! juce::File::isAbsolutePath (current))
        return {};
    const juce::File file (current);
    // The loaded file itself, whatever the case of its extension.
    return zvpresets::hasPresetExtension (file.getFileName()) ? file : file.withFileExtension (zvpresets::extension);
}

void ZvPresetActions::savePreset (int mode)
{
    if (mode == 0 && processor.getCurrentPresetFile().isNotEmpty())
    {
        const auto target = getOverwriteTarget();
        if (target.getFullPathName().isNotEmpty() && target.existsAsFile() && target.getParentDirectory().isDirectory())
            writeTo (target);
        else
            message (folderNotFound);
        return;
    }

    // Save as starts in the folder of the last save or load; when that is gone, or there is
    // none, in the preset folder, made here if it does not exist yet (a fresh install has
    // none), so that the chooser opens where the presets are kept.
    juce::File startFile;
    const auto last = processor.getLastPresetFolder();
    if (juce::File::isAbsolutePath (last) && juce::File (last).isDirectory())
        startFile = juce::File (last);
    else
        startFile = processor.getOrCreatePresetFolder();

    std::weak_ptr<ZvPresetActions*> self = alive;
    services.chooseSaveFile (startFile, [self] (const juce::File& chosen)
                             {
                                 if (auto s = self.lock(); s != nullptr && *s != nullptr)
                                     (*s)->writeChosenPresetFile (chosen);
                             });
}

void ZvPresetActions::writeChosenPresetFile (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();
    if (path.isEmpty())
        return;   // cancelled
    if (! chosen.getParentDirectory().isDirectory())
    {
        // A "/" typed into the name leads into a folder that is not there (or the folder
        // went away while the chooser was open). Name the first folder missing.
        auto missing = chosen.getParentDirectory();
        while (! missing.getParentDirectory().isDirectory() && missing.getParentDirectory() != missing)
            missing = missing.getParentDirectory();
        message ("The preset could not be saved.\nThere is no folder \"" + missing.getFileName()
                 + "\". A preset name cannot contain \"/\".");
        return;
    }

    // A name that already ends with the extension, in any case, is the file the user chose.
    const auto targetPath = zvpresets::hasPresetExtension (chosen.getFileName()) ? path : path + zvpresets::extension;
    const juce::File target (targetPath);

    // The chooser asked about the name it returned; a name made here is asked about again.
    if (targetPath != path && target.exists())
    {
        std::weak_ptr<ZvPresetActions*> self = alive;
        services.confirmOverwrite (target, [self, target] (bool replace)
                                   {
                                       if (! replace)
                                           return;
                                       if (auto s = self.lock(); s != nullptr && *s != nullptr)
                                           (*s)->writeTo (target);
                                   });
        return;
    }
    writeTo (target);
}

bool ZvPresetActions::writeTo (const juce::File& target)
{
    // The document carries the file's name; nothing changes unless the write succeeds.
    const auto name = zvpresets::presetNameOf (target.getFullPathName());
    auto xml = processor.createPresetXml();
    xml->setAttribute ("pname", name.isEmpty() ? juce::String ("Preset") : name);

    const auto result = zvpresets::writePreset (*xml, target);
    if (result.failed())
    {
        message ("The preset could not be saved.\n" + result.getErrorMessage());
        return false;
    }
    processor.setLastPresetFolder (target.getParentDirectory().getFullPathName());
    processor.setCurrentPresetFile (target.getFullPathName());
    processor.setPresetName (name);
    return true;
}

void ZvPresetActions::openPresetMenu (juce::Button* button, juce::Component* parent)
{
    auto current = processor.getCurrentPresetFile();
    auto folder = processor.getPresetLocation();
    if (button != nullptr)
        button->setState (juce::Button::buttonNormal);
    if (folder.isNotEmpty() && button != nullptr)
        openMyPresetMenu (button, folder, current, parent);
}

//==============================================================================
bool ZvPresetActions::openFolderWithDesktop (const juce::File& folder)
{
    if (opener != nullptr)
        opener->isRunning();   // collects the previous opener when it has ended
    opener = std::make_unique<juce::ChildProcess>();
    // An argument list goes straight to exec: no shell sees the folder's name.
    return opener->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
}

void ZvPresetActions::undoOrRedo (bool redo)
{
    auto& undo = processor.undoManager;
    if (redo ? undo.canRedo() : undo.canUndo())
    {
        if (redo)
            undo.redo();
        else
            undo.undo();
        processor.updateUndoRedoState();
    }
}

juce::String ZvPresetActions::aboutText()
{
    // Only the formats that are built are named.
    return juce::String ("ZV-KALDO3 free ") + JucePlugin_VersionString + " by ZV-Plugins" + "\n "
         + "\nVST3 and VST2 plug-in" + "\nVST is a trademark of Steinberg Media Technologies GmbH";
}

void ZvPresetActions::menuItemChosen (int itemId)
{
    switch (itemId)
    {
        case idSaveOver: savePreset (0); return;
        case idSaveAs: savePreset (1); return;
        case idSetPresetFolder: services.choosePresetFolder(); return;
        case idOpenPresetFolder:
        {
            const auto path = processor.getPresetLocation();
            // Only an existing folder is handed on, and only as a path.
            if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).isDirectory())
                message (folderNotFound);
            else
                services.openFolder (juce::File (path));
            return;
        }
        case idVisitVendor: services.openUrl (vendorLink.getURL()); return;
        case idManual: services.openUrl (manualLink.getURL()); return;
        case idBugReport: services.openUrl (bugReportLink.getURL()); return;
        case idAbout: services.showAbout (aboutText()); return;
        case idResetSize: services.setEditorSize (designWidth, designHeight); return;
        default: break;
    }

    if (itemId >= idZoomFirst && itemId <= idZoomLast)
    {
        const float f = zoomFactorOf (itemId);
        services.setEditorSize ((int) ((float) designWidth * f), (int) ((float) designHeight * f));
        // The chosen factor itself, which is also what the editor stores after the resize.
        processor.setWindowScaleFactor (f);
        return;
    }

    if (itemId >= 0 && itemId < idSaveOver)
    {
        loadPresetByIndex (itemId);
        services.clearUndoSoon();
    }
}
