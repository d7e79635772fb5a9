// What the editor does with main presets and menu commands: loading, stepping, saving over
// and saving as, the folder commands, zoom and About. The editor derives from it and fills
// in the window-side services; tests fill them with fakes, so no dialog, window or process
// is ever started by a test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/ZvMainMenuHandler.h"

#include <functional>

class AudioPluginAudioProcessor;

class ZvPresetActions : public ZvMainMenuHandler
{
public:
    struct Services
    {
        // The editor's message window.
        std::function<void (const juce::String&)> showMessage;
        // The About window (the text is given).
        std::function<void (const juce::String&)> showAbout;
        // Resize the editor, keeping its position.
        std::function<void (int width, int height)> setEditorSize;
        // The editor's timer 3: clear the undo history once the undo manager is idle.
        std::function<void()> clearUndoSoon;
        // Ask for a file to save to, starting in a folder; the answer is an empty File when
        // cancelled. The chooser asks itself before it returns an existing file.
        std::function<void (const juce::File& start, std::function<void (const juce::File&)> done)> chooseSaveFile;
        // Ask whether an existing file may be replaced.
        std::function<void (const juce::File& file, std::function<void (bool)> done)> confirmOverwrite;
        // Ask for the preset folder.
        std::function<void()> choosePresetFolder;
        // Show a folder in the desktop's file browser; false when no opener could start.
        std::function<bool (const juce::File& folder)> openFolder;
        std::function<void (const juce::URL&)> openUrl;
    };

    explicit ZvPresetActions (AudioPluginAudioProcessor&);
    ~ZvPresetActions() override;

    // False (and nothing changed) when the file is not a readable state document.
    bool loadPresetFile (const juce::File& file);
    // The preset of a menu id; a listed file that cannot be read (or is gone) is named in a
    // message. False when nothing was loaded.
    bool loadPresetByIndex (int itemId);
    // The next or previous preset that can be read, stepping over those that cannot; a
    // message when there is none.
    void stepPreset (bool next);
    void savePreset (int mode);
    // A chosen file whose folder does not exist (a "/" typed into the name) is refused
    // with a message.
    void writeChosenPresetFile (const juce::File& chosen);
    void openPresetMenu (juce::Button* button, juce::Component* parent);

    void menuItemChosen (int itemId) override;

    // The preset bar's undo and redo buttons; the editor re-syncs its panels after them.
    virtual void undoOrRedo (bool redo);

    // The file "Overwrite" would write, or an empty File when it would ask for a new one.
    juce::File getOverwriteTarget() const;

    static juce::String aboutText();
    static inline const juce::String folderNotFound { "Preset folder not found" };
    static inline const juce::String noPresetsMessage { "No presets yet.\n\"Save as\" stores the first one." };
    static inline const juce::String noneReadable { "None of the presets could be read." };
    static juce::String unreadableMessage (const juce::String& path);

    Services services;

    // The desktop opener, started with an argument list (never through a shell).
    bool openFolderWithDesktop (const juce::File& folder);

    // Parent of the default dialogs (the editor); may stay null.
    juce::Component* dialogParent = nullptr;

private:
    bool loadPresetItem (int itemId, bool sayWhenUnreadable);
    bool writeTo (const juce::File& target);
    void message (const juce::String& text);

    AudioPluginAudioProcessor& processor;
    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<juce::ChildProcess> opener;
    std::shared_ptr<ZvPresetActions*> alive;

    JUCE_DECLARE_NON_COPYABLE (ZvPresetActions)
};
