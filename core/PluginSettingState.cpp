// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginSettingState.h"

#include "model/SafeXml.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Keeps the per-user settings in memory and moves them to and from one XML properties file, next
// to some bookkeeping about presets. loadSettings has to run first, because it supplies the
// storage options from which openSettingsFile finds and checks the file; loading and saving both
// go through that method and leave the file alone when it returns null. Changing the preset folder
// or the window scale saves at once, while a new window size stays in memory until the next save.
// The current preset file and the last preset folder share one spin lock.
float clampScale (double v)
{
    // juce::jlimit works by comparisons, which are all false for NaN, so a NaN would pass straight
    // through it.
    if (! std::isfinite (v))
        return PluginSettingState::defaultScale;
    return (float) juce::jlimit ((double) PluginSettingState::minScale, (double) PluginSettingState::maxScale, v);
}

// Window sizes beyond any screen are treated as unreadable, not obeyed.
int readSize (juce::PropertiesFile* file, const char* key, int fallback)
{
    const auto v = file->getIntValue (key, fallback);
    // The bounds are inclusive: 16384 is kept, 16385 gives the fallback. A width of 0 or less
    // passes here and selects the default size later, in getWindowSize and saveSettings.
    return (v > 16384 || v < -16384) ? fallback : v;
}
} // namespace

PluginSettingState::PluginSettingState() = default;
PluginSettingState::~PluginSettingState() = default;

juce::File PluginSettingState::getSettingsFolder()
{
    juce::File base;
    // The XDG base directory rules tell programs to ignore a relative path here, so that case and
    // an unset variable both end at ~/.config.
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && juce::File::isAbsolutePath (xdg))
        base = juce::File (juce::String (xdg));
    else
        base = juce::File ("~").getChildFile (".config");
    return base.getChildFile ("ZV-Plugins");
}

juce::File PluginSettingState::getSettingsFile()
{
    return getSettingsFolder().getChildFile ("ZV-KALDO3free.ini");
}

juce::File PluginSettingState::getDefaultPresetFolder()
{
    auto docs = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // An empty File means the system named no documents folder; the home folder keeps the result
    // an absolute path, as getOrCreatePresetFolder requires.
    if (docs == juce::File())
        docs = juce::File ("~");
    return docs.getChildFile ("ZV-Plugins/ZV-KALDO3 free");
}

juce::PropertiesFile* PluginSettingState::openSettingsFile()
{
    // The checks and the purge below run once; later calls get the same properties object. A
    // refusal lasts as long as this object, so a file repaired meanwhile is not picked up.
    if (settingsFileState == SettingsFileState::open)
        return appProperties.getUserSettings();
    if (settingsFileState == SettingsFileState::refused)
        return nullptr;

    // JUCE reads the file with its own parser, which has no bound on nesting, and parses
    // every stored value as XML again when it saves. A file the reader refuses is neither
    // read nor saved over (the settings keep their defaults), and a refused value is dropped.
    // JUCE opens the all-users file beside the user's one (on Linux the same file): both
    // are checked, and the all-users one, which this plug-in never writes, is not consulted.
    auto options = appProperties.getStorageParameters();
    for (const bool common : { false, true })
    {
        options.commonToAllUsers = common;
        if (safexml::checkFile (options.getDefaultFile()) != safexml::Refusal::none)
        {
            settingsFileState = SettingsFileState::refused;
            return nullptr;
        }
    }
    auto* file = appProperties.getUserSettings();
    // The state stays unopened here, so the next call starts over with the checks.
    if (file == nullptr)
        return nullptr;
    settingsFileState = SettingsFileState::open;
    file->setFallbackPropertySet (nullptr);

    // A copy of the key list, because removeValue shortens the live one while the loop runs.
    const auto keys = file->getAllProperties().getAllKeys();
    for (const auto& key : keys)
        if (safexml::check (file->getValue (key)) != safexml::Refusal::none)
            file->removeValue (key);
    return file;
}

void PluginSettingState::loadSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZV-KALDO3free";
    options.filenameSuffix = "ini";
    // An absolute folder name puts the file under the XDG configuration folder.
    options.folderName = getSettingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    // saveSettings writes without waiting for this timer. It matters for values dropped in
    // openSettingsFile, which also mark the file as changed.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    appProperties.setStorageParameters (options);

    const auto defaultFolder = getDefaultPresetFolder().getFullPathName();
    auto* file = openSettingsFile();
    if (file == nullptr)
    {
        // Refused: every setting keeps its default.
        presetLocation = defaultFolder;
        return;
    }

    const auto text = file->getValue ("presetLocation", defaultFolder);
    // A missing entry yields the default folder; one that is present but empty leaves
    // presetLocation as it was.
    if (text.isNotEmpty())
        presetLocation = text;

    const int width = readSize (file, "window_width", defaultWidth);
    const int height = readSize (file, "window_height", defaultHeight);
    windowScaleFactor = clampScale (file->getDoubleValue ("window_scalefactor", defaultScale));
    resizeRightCorner = file->getBoolValue ("resize_rightcorner", true);

    if (width != windowWidth)
    {
        windowWidth = width;
        windowHeight = height;
    }
}

void PluginSettingState::saveSettings()
{
    auto* file = openSettingsFile();
    if (file == nullptr)
        return;

    // Stores the same pair that getWindowSize reports for such a width.
    const bool useDefaults = windowWidth < 1;
    file->setValue ("presetLocation", presetLocation.toString());
    file->setValue ("window_width", useDefaults ? defaultWidth : windowWidth);
    file->setValue ("window_height", useDefaults ? defaultHeight : windowHeight);
    file->setValue ("window_scalefactor", (double) clampScale (windowScaleFactor));
    file->setValue ("resize_rightcorner", resizeRightCorner);

    // setValue marks the file as changed only when a value differs, so saving identical settings
    // touches neither the folder nor the file.
    if (file->needsToBeSaved())
    {
        getSettingsFolder().createDirectory();
        file->saveIfNeeded();
    }
}

void PluginSettingState::setPresetLocation (const juce::String& path)
{
    presetLocation = path;
    saveSettings();
}

void PluginSettingState::setCurrentPresetFile (const juce::String& path)
{
    // Replacing a juce::String releases its old text, so a getter copying it on another thread at
    // that moment could read freed memory.
    const juce::SpinLock::ScopedLockType lock (presetFileLock);
    currentPresetFile = path;
}

juce::String PluginSettingState::getCurrentPresetFile() const
{
    // The copy for the caller is made before the lock is released.
    const juce::SpinLock::ScopedLockType lock (presetFileLock);
    return currentPresetFile;
}

juce::String PluginSettingState::getLastPresetFolder() const
{
    const juce::SpinLock::ScopedLockType lock (presetFileLock);
    return lastPresetFolder;
}

void PluginSettingState::setLastPresetFolder (const juce::String& folder)
{
    const juce::SpinLock::ScopedLockType lock (presetFileLock);
    lastPresetFolder = folder;
}

void PluginSettingState::setPresetName (const juce::String& name) { presetName = name; }

juce::String PluginSettingState::getPresetName() const { return presetName.toString(); }

void PluginSettingState::setWindowScaleFactor (float scale)
{
    // A non-finite scale is ignored, since clampScale would turn it into the default and lose the
    // user's setting.
    if (! std::isfinite (scale) || juce::approximatelyEqual (scale, windowScaleFactor))
        return;
    // A request for 10 is held at 8. Repeating it gets past the comparison above but stores the
    // same 8, so nothing is written.
    windowScaleFactor = clampScale (scale);
    saveSettings();
}

void PluginSettingState::setWindowSize (int width, int height)
{
    // The width alone decides: the pair is replaced when the width differs, and the height comes
    // along with it.
    if (width != windowWidth)
    {
        windowWidth = width;
        windowHeight = height;
    }
}

std::pair<int, int> PluginSettingState::getWindowSize() const
{
    if (windowWidth > 0)
        return { windowWidth, windowHeight };
    return { defaultWidth, defaultHeight };
}

juce::File PluginSettingState::getOrCreatePresetFolder() const
{
    const auto path = presetLocation.toString();
    // juce::File expects an absolute path, so an empty or relative setting ends here with an
    // invalid File.
    if (! juce::File::isAbsolutePath (path))
        return {};
    juce::File folder (path);
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return {};
    return folder;
}

void PluginSettingState::selectPresetFolderLocation()
{
    auto start = juce::File::isAbsolutePath (presetLocation.toString()) ? juce::File (presetLocation.toString())
                                                                          : juce::File();
    // launchAsync returns at once, so the chooser lives in a member until the user answers;
    // opening another one replaces it.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a Patch to open...", start, "", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  const auto path = chooser.getResult().getFullPathName();
                                  // Cancelling gives an empty result, which keeps the present
                                  // folder.
                                  if (path.isNotEmpty())
                                      setPresetLocation (path);
                              });
}
