// Environment variables set for a scope, and a fresh home folder whose XDG_CONFIG_HOME
// points at its own config folder: tests that touch the settings file or the documents
// folder never see the user's own.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved)
        {
            if (value.has_value())
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
    }

    void set (const std::string& name, const char* value)
    {
        if (saved.find (name) == saved.end())
        {
            const char* old = std::getenv (name.c_str());
            saved[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
        }
        if (value != nullptr)
            ::setenv (name.c_str(), value, 1);
        else
            ::unsetenv (name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

// A fresh home folder, with XDG_CONFIG_HOME pointing at its own config folder, for as
// long as it lives.
struct TemporaryHome
{
    juce::File home, config;
    ScopedEnvironment env;

    explicit TemporaryHome (bool setXdg = true)
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("zv-test-home-" + juce::String (juce::Random::getSystemRandom().nextInt64()),
                                             "", false);
        home.createDirectory();
        config = home.getChildFile ("xdg-config");
        env.set ("HOME", home.getFullPathName().toRawUTF8());
        env.set ("XDG_CONFIG_HOME", setXdg ? config.getFullPathName().toRawUTF8() : nullptr);
    }

    ~TemporaryHome() { home.deleteRecursively(); }

    juce::File settingsFile() const { return config.getChildFile ("ZV-Plugins/ZV-KALDO3free.ini"); }

    void writeSettings (const juce::String& text) const
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }
};

