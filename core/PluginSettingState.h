// Per-user settings shared by every instance and both plug-in formats (preset folder,
// window size and scale), plus the preset bookkeeping of the editor and the state.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once


#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginSettingState
{
public:
    static constexpr int defaultWidth = 1276;
    static constexpr int defaultHeight = 836;
    static constexpr float defaultScale = 0.7f;
    static constexpr float minScale = 0.25f, maxScale = 8.0f;

    PluginSettingState();
    virtual ~PluginSettingState();

    virtual void setPresetLocation (const juce::String& path);
    virtual void setCurrentPresetFile (const juce::String& path);
    virtual void setPresetName (const juce::String& name);
    virtual juce::String getPresetName() const;

    void loadSettings();
    void saveSettings();

    void setWindowScaleFactor (float scale);
    void setWindowSize (int width, int height);
    std::pair<int, int> getWindowSize() const;
    float getWindowScaleFactor() const { return windowScaleFactor; }
    bool getResizeRightCorner() const { return resizeRightCorner; }
    juce::String getPresetLocation() const { return presetLocation.toString(); }
    juce::String getCurrentPresetFile() const;
    juce::String getLastPresetFolder() const;
    void setLastPresetFolder (const juce::String& folder);

    // The preset folder, created when first needed; an invalid File when it cannot be.
    juce::File getOrCreatePresetFolder() const;

    void selectPresetFolderLocation();

    // Where the settings live on this system: $XDG_CONFIG_HOME (default ~/.config)/ZV-Plugins.
    static juce::File getSettingsFolder();
    static juce::File getSettingsFile();
    static juce::File getDefaultPresetFolder();

    juce::Value presetName;
    juce::Value presetLocation;

private:
    juce::PropertiesFile* openSettingsFile();

    juce::ApplicationProperties appProperties;
    juce::String currentPresetFile, lastPresetFolder;
    juce::SpinLock presetFileLock;
    int windowWidth = defaultWidth, windowHeight = defaultHeight;
    float windowScaleFactor = defaultScale;
    bool resizeRightCorner = true;
    enum class SettingsFileState { unopened, open, refused } settingsFileState = SettingsFileState::unopened;
    std::unique_ptr<juce::FileChooser> fileChooser;
};
