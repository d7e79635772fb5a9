// Main preset files in a temporary preset folder: the scan and its ids, stepping, loading,
// saving over and saving as, refused and failed files, and the menu commands. The editor's
// window-side services (dialogs, message window, opener, browser) are fakes here.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/ZvPresetActions.h"

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace juce;

namespace
{
// Runs the preset actions against a real processor and real files in a temporary home. A test
// writes its files with makePreset, sets the answers the fake dialogs will give, calls an action,
// and then checks the processor's name, current file and In Gain together with what the fakes
// recorded. The fakes call their callbacks before they return, so a save that goes through a
// dialog can be checked on the next line. The records grow during a test, so tests that loop over
// cases clear the ones they count.
struct PresetFolderTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse, so the temporary home exists for
    // the whole life of the processor below.
    TemporaryHome home;
    File root;
    AudioPluginAudioProcessor processor;
    // Works on the processor above and so has to be declared after it. Tests change one and look
    // at the other.
    ZvPresetActions actions { processor };

    // The test framework builds a new fixture for each test, so these records start empty and
    // nothing carries over from another test.
    StringArray messages, abouts;
    std::vector<std::pair<int, int>> sizes;
    // undoClears counts the requests to clear the undo history; no history is cleared here.
    int undoClears = 0, chooserCalls = 0;
    // chooserStart is what the action proposed, chooserAnswer what the fake gives back. Left
    // empty, the answer stands for a cancelled dialog.
    File chooserStart, chooserAnswer;
    std::vector<File> confirmations;
    // Overwrite questions are refused unless a test sets this to true.
    bool confirmAnswer = false;
    std::vector<File> openedFolders;
    std::vector<URL> openedUrls;

    PresetFolderTest()
    {
        // The folder is made before a test body starts. The test for a fresh install has to delete
        // it again.
        root = home.home.getChildFile ("presets");
        root.createDirectory();
        processor.setPresetLocation (root.getFullPathName());

        // The lambdas capture this, which holds because actions is a member of the same fixture
        // and dies with it.
        auto& s = actions.services;
        s.showMessage = [this] (const String& m) { messages.add (m); };
        s.showAbout = [this] (const String& m) { abouts.add (m); };
        s.setEditorSize = [this] (int w, int h) { sizes.emplace_back (w, h); };
        s.clearUndoSoon = [this] { ++undoClears; };
        // Calls done straight away instead of after a user's choice, so everything the action does
        // with the answer has happened when savePreset returns.
        s.chooseSaveFile = [this] (const File& start, std::function<void (const File&)> done)
        {
            ++chooserCalls;
            chooserStart = start;
            done (chooserAnswer);
        };
        s.confirmOverwrite = [this] (const File& f, std::function<void (bool)> done)
        {
            confirmations.push_back (f);
            done (confirmAnswer);
        };
        // Reports success, so a "Preset folder not found" message seen in a test does not come
        // from a failed opening.
        s.openFolder = [this] (const File& f) { openedFolders.push_back (f); return true; };
        s.openUrl = [this] (const URL& u) { openedUrls.push_back (u); };
    }

    // A preset holding the default state with In Gain at the given value.
    File makePreset (const String& relativePath, float inGain = 0.0f)
    {
        // The path may name sub-folders, such as "C/deep/d1.zvkld3fr"; they are made here first.
        auto f = root.getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        // A second processor supplies the state, so writing a preset leaves the name, file and
        // gain of the processor under test alone.
        AudioPluginAudioProcessor source;
        setInGain (source, inGain);
        auto xml = source.createPresetXml();
        // Differs from the file names used in the tests on purpose: a test that sees the file's
        // name after loading knows it did not come from this attribute.
        xml->setAttribute ("pname", "stored name");
        EXPECT_TRUE (zvpresets::writePreset (*xml, f).wasOk());
        return f;
    }

    // The host-facing setter takes a value from 0 to 1, so the decibels go through the parameter's
    // own range first. inGain makes the way back, and the rounding in between is why gains are
    // compared with a tolerance of 0.01.
    static void setInGain (AudioPluginAudioProcessor& p, float dB)
    {
        auto* r = p.parameterState.getParameter ("Z_i");
        r->setValueNotifyingHost (r->convertTo0to1 (dB));
    }
    float inGain() const
    {
        auto* r = processor.parameterState.getParameter ("Z_i");
        return r->convertFrom0to1 (r->getValue());
    }

    // The preset loaded last, by its name and its In Gain.
    void expectLoaded (const String& name, float gain) const
    {
        EXPECT_EQ (processor.getPresetName(), name);
        EXPECT_NEAR (inGain(), gain, 0.01f) << name;
    }

    // Turns the absolute paths of the last scan into paths below root, so that expected lists do
    // not depend on where the temporary home lies. The order is kept: the entry at index i has the
    // menu id i + 1.
    StringArray relativeList() const
    {
        StringArray out;
        for (auto& p : actions.presetFiles)
            out.add (File (p).getRelativePathFrom (root));
        return out;
    }
};

// A plain copy of what the tests compare, so that it can be used after the menu and its iterator
// are gone. Separators show up with an empty text.
struct MenuEntry
{
    String text;
    int id;
    bool enabled, ticked, isSubMenu;
};

// Reads one level of the menu. A sub-menu gives a single entry with isSubMenu set, and a test that
// wants its contents has to iterate to it and call this again.
std::vector<MenuEntry> entriesOf (const PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    // The iterator starts before the first item, so next has to succeed before getItem may be
    // called.
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        out.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked, item.subMenu != nullptr });
    }
    return out;
}
} // namespace

//==============================================================================
TEST_F (PresetFolderTest, ScanListsSubFoldersFirstSortedIgnoringCaseWithDepthFirstIds)
{
    const auto x = makePreset ("x.zvkld3fr");
    makePreset ("Y.zvkld3fr");
    makePreset ("My.Patch.zvkld3fr");
    // The extension counts in any case, while the names starting with a dot and the text file
    // below must not appear.
    makePreset ("upper.ZVKLD3FR");
    makePreset ("b/b1.zvkld3fr");
    makePreset ("C/c1.zvkld3fr");
    makePreset ("C/deep/d1.zvkld3fr");
    makePreset (".hidden/h.zvkld3fr");
    makePreset (".h.zvkld3fr");
    // An empty folder still gets a sub-menu, but a disabled one, as the table below expects.
    root.getChildFile ("e").createDirectory();
    root.getChildFile ("notes.txt").replaceWithText ("not a preset");

    // The second argument is the current file, whose entry gets the tick.
    const auto menu = actions.buildPresetMenu (root.getFullPathName(), x.getFullPathName());
    // In each folder the sub-folders come before the files. A case-sensitive sort would put C
    // before b and Y before x. Ids count through this list from 1: b1 is 1, d1 is 2, c1 is 3, and
    // so My.Patch at the top level gets 4.
    EXPECT_EQ (relativeList(), StringArray ({ "b/b1.zvkld3fr", "C/deep/d1.zvkld3fr", "C/c1.zvkld3fr",
                                              "My.Patch.zvkld3fr", "upper.ZVKLD3FR", "x.zvkld3fr", "Y.zvkld3fr" }));

    const auto top = entriesOf (menu);
    // Three sub-folders and four files. The names lose just the preset extension, so
    // "My.Patch.zvkld3fr" keeps its inner dot.
    ASSERT_EQ (top.size(), 7u);
    const struct { const char* text; int id; bool enabled, ticked, sub; } expected[] = {
        { "b", 0, true, false, true }, { "C", 0, true, false, true }, { "e", 0, false, false, true },
        { "My.Patch", 4, true, false, false }, { "upper", 5, true, false, false },
        { "x", 6, true, true, false }, { "Y", 7, true, false, false },
    };
    for (size_t i = 0; i < top.size(); ++i)
    {
        EXPECT_EQ (top[i].text, expected[i].text) << i;
        EXPECT_EQ (top[i].enabled, expected[i].enabled) << i;
        EXPECT_EQ (top[i].ticked, expected[i].ticked) << i;
        EXPECT_EQ (top[i].isSubMenu, expected[i].sub) << i;
        // Ids are checked for files alone; the 0 in the folder rows is a filler.
        if (! expected[i].sub)
            EXPECT_EQ (top[i].id, expected[i].id) << i;
    }

    // Inside C: the sub-folder deep (id 2 inside it) before c1 (id 3).
    PopupMenu::MenuItemIterator it (menu);
    // Two steps stand on the second entry, C.
    it.next(); it.next();
    const auto c = entriesOf (*it.getItem().subMenu);
    ASSERT_EQ (c.size(), 2u);
    EXPECT_EQ (c[0].text, "deep");
    EXPECT_EQ (c[1].text, "c1");
    EXPECT_EQ (c[1].id, 3);
    // The copies from entriesOf hold no pointer to the sub-menu, so going one level deeper takes
    // another iterator.
    PopupMenu::MenuItemIterator inC (*it.getItem().subMenu);
    ASSERT_TRUE (inC.next());
    const auto deep = entriesOf (*inC.getItem().subMenu);
    ASSERT_EQ (deep.size(), 1u);
    EXPECT_EQ (deep[0].text, "d1");
    EXPECT_EQ (deep[0].id, 2);

    // Ids resolve to files; a file deleted after the scan gives nothing.
    String current, folder = root.getFullPathName();
    // Id 6 is index 5 of the list, x. The path is also handed back through current, which started
    // empty.
    EXPECT_EQ (actions.getPresetFile (6, current, folder), x);
    EXPECT_EQ (current, x.getFullPathName());
    // The list has seven files, so 8 is the first id past its end; 100000001 is the id of a menu
    // command and must not be taken for a preset.
    for (int bad : { 0, -1, 8, 100000001 })
        EXPECT_EQ (actions.getPresetFile (bad, current, folder), File()) << bad;
    // The id was good a moment ago, so this shows that a file's presence matters and not just its
    // place in the list.
    x.deleteFile();
    EXPECT_EQ (actions.getPresetFile (6, current, folder), File());

    // An empty or relative location lists nothing.
    for (auto location : { String(), String ("relative/presets") })
    {
        // The list was full from the scan above, so finding it empty also shows that old entries
        // are dropped.
        actions.buildPresetMenu (location, {});
        EXPECT_TRUE (actions.presetFiles.isEmpty()) << location;
    }
}

TEST_F (PresetFolderTest, ScanNeverFollowsLinkedFoldersAndStopsAtItsCaps)
{
    makePreset ("a.zvkld3fr");
    makePreset ("sub/s.zvkld3fr");
    // Loops through links: back to the root and to a sibling.
    ASSERT_EQ (::symlink ("..", root.getChildFile ("sub/up").getFullPathName().toRawUTF8()), 0);
    // Both links lead to root. If they were followed, a.zvkld3fr would turn up again as
    // sub/up/a.zvkld3fr and loop/a.zvkld3fr, and the walk would go round until a cap stopped it.
    ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    actions.buildPresetMenu (root.getFullPathName(), {});
    EXPECT_EQ (relativeList(), StringArray ({ "sub/s.zvkld3fr", "a.zvkld3fr" }));

    // Deeper than the cap is not listed.
    String deep;
    // Builds d0/d1/ up to d19/, twenty levels: beyond a cap of 16 and within one of 30. The same
    // file is used for both scans, so the cap alone makes the difference.
    for (int i = 0; i < 20; ++i)
        deep << "d" << i << "/";
    makePreset (deep + "bottom.zvkld3fr");
    actions.scanLimits.maxDepth = 16;
    actions.buildPresetMenu (root.getFullPathName(), {});
    EXPECT_FALSE (relativeList().joinIntoString (" ").contains ("bottom"));
    actions.scanLimits.maxDepth = 30;
    actions.buildPresetMenu (root.getFullPathName(), {});
    EXPECT_TRUE (relativeList().joinIntoString (" ").contains ("bottom"));

    // The entry cap bounds the whole walk.
    for (int i = 0; i < 30; ++i)
        makePreset ("many/p" + String (i).paddedLeft ('0', 2) + ".zvkld3fr");
    // The second value, 10, is the entry cap. The folder "many" alone holds 30 presets, so the
    // walk has to be cut short.
    actions.scanLimits = { 16, 10 };
    actions.buildPresetMenu (root.getFullPathName(), {});
    // An upper bound and not an exact count: the test leaves open how many of the ten entries are
    // presets.
    EXPECT_LE (actions.presetFiles.size(), 10);
}

//==============================================================================
TEST_F (PresetFolderTest, NeighboursWrapAndResumeByName)
{
    // With sub/Bass as id 1, these three follow as A 2, Bass 3 and C 4. The cases below use these
    // ids.
    const auto a = makePreset ("A.zvkld3fr"), b = makePreset ("Bass.zvkld3fr"), c = makePreset ("C.zvkld3fr");
    makePreset ("sub/Bass.zvkld3fr");   // id 1: the first file named Bass in menu order
    const auto outside = home.home.getChildFile ("elsewhere.zvkld3fr").getFullPathName();

    // The current file decides if there is one, and the name is a fallback for when it is empty.
    // For the name "Bass" the first match in menu order is sub/Bass, id 1, so the next is 2 and
    // the previous wraps round to 4. An unknown file or name starts at the first id going forwards
    // and the last going backwards.
    const struct { String current, name; bool next; int id; } cases[] = {
        { c.getFullPathName(), {}, true, 1 },        // last -> first
        { root.getChildFile ("sub/Bass.zvkld3fr").getFullPathName(), {}, false, 4 },  // first -> last
        { a.getFullPathName(), {}, true, 3 },
        { b.getFullPathName(), {}, false, 2 },
        { outside, {}, true, 1 },                    // not in the list
        { outside, {}, false, 4 },
        { {}, {}, true, 1 },
        { {}, {}, false, 4 },
        { {}, "Bass", true, 2 },                     // resumes after sub/Bass
        { {}, "Bass", false, 4 },
        { {}, "nothing", true, 1 },
        { {}, "nothing", false, 4 },
    };
    for (auto& k : cases)
    {
        // The search takes current by reference, so it gets a copy that can be compared with the
        // original afterwards.
        auto current = k.current;
        String folder = root.getFullPathName();
        EXPECT_EQ (actions.findNeighbourPreset (k.next, current, folder, k.name), k.id)
            << k.current << " / " << k.name << " / " << k.next;
        EXPECT_EQ (current, k.current) << "the stored current file is not changed by the search";
    }

    // A single preset is both neighbours; an empty folder has none.
    auto only = home.home.getChildFile ("only");
    only.createDirectory();
    String folder = only.getFullPathName(), none;
    // 0 means that there is no neighbour; it cannot clash with a preset because preset ids start
    // at 1.
    EXPECT_EQ (actions.findNeighbourPreset (true, none, folder, {}), 0);
    zvpresets::writePreset (*processor.createPresetXml(), only.getChildFile ("one.zvkld3fr"));
    EXPECT_EQ (actions.findNeighbourPreset (true, none, folder, {}), 1);
    EXPECT_EQ (actions.findNeighbourPreset (false, none, folder, {}), 1);
}

TEST_F (PresetFolderTest, SteppingLoadsTheNeighbourWithItsFileName)
{
    makePreset ("A.zvkld3fr", -10.0f);
    makePreset ("B.zvkld3fr", -20.0f);
    // Nothing is loaded yet, so the first step forward lands on A. The second gives B and the
    // third wraps round to A.
    actions.stepPreset (true);
    EXPECT_EQ (processor.getPresetName(), "A");
    EXPECT_NEAR (inGain(), -10.0f, 0.01f);
    actions.stepPreset (true);
    EXPECT_EQ (processor.getPresetName(), "B");
    EXPECT_NEAR (inGain(), -20.0f, 0.01f);
    actions.stepPreset (true);
    EXPECT_EQ (processor.getPresetName(), "A");
    // One request for each of the three steps that loaded a preset.
    EXPECT_EQ (undoClears, 3);

    // Back from a project: the name came back, the file did not.
    processor.setCurrentPresetFile ({});
    // Without a file the search goes by this name: A is id 1, so stepping forward has to load B
    // instead of starting again at A.
    processor.setPresetName ("A");
    actions.stepPreset (true);
    EXPECT_EQ (processor.getPresetName(), "B");

    // No location: nothing happens.
    processor.setPresetLocation ({});
    processor.setCurrentPresetFile ({});
    // The name B is left over from the step before, so finding it unchanged shows that nothing was
    // loaded.
    actions.stepPreset (true);
    EXPECT_EQ (processor.getPresetName(), "B");
}

//==============================================================================
TEST_F (PresetFolderTest, LoadingSetsNameFileAndFolderButInitKeepsTheFolder)
{
    const auto warm = makePreset ("A/Warm Pad.zvkld3fr", -6.0f);
    const auto init = makePreset ("B/Init.zvkld3fr");
    // This name differs from the one above in case alone, so the test needs a file system that
    // keeps the two apart.
    const auto lower = makePreset ("B/init.zvkld3fr");

    actions.loadPresetFile (warm);
    EXPECT_EQ (processor.getPresetName(), "Warm Pad");   // the file name beats the stored "pname"
    EXPECT_NEAR (inGain(), -6.0f, 0.01f);
    EXPECT_EQ (processor.getCurrentPresetFile(), warm.getFullPathName());
    EXPECT_EQ (processor.getLastPresetFolder(), warm.getParentDirectory().getFullPathName());

    // The current file moves to folder B while the last folder stays at A. Save as starts from the
    // last folder, so loading Init does not move that start.
    actions.loadPresetFile (init);
    EXPECT_EQ (processor.getPresetName(), "Init");
    EXPECT_EQ (processor.getCurrentPresetFile(), init.getFullPathName());
    EXPECT_EQ (processor.getLastPresetFolder(), warm.getParentDirectory().getFullPathName());

    // "init" in lower case is an ordinary preset, so this time the folder does follow.
    actions.loadPresetFile (lower);
    EXPECT_EQ (processor.getLastPresetFolder(), lower.getParentDirectory().getFullPathName());
}

TEST_F (PresetFolderTest, RefusedFilesChangeNothingAndNeverBecomeTheCurrentFile)
{
    const auto good = makePreset ("Good.zvkld3fr", -3.0f);
    actions.loadPresetFile (good);
    // Serves as a body that is known to load, so that the oversized file below is not refused for
    // a foreign beginning.
    const auto goodText = good.loadFileAsString();

    const auto oversized = root.getChildFile ("Huge.zvkld3fr");
    oversized.replaceWithText (goodText);
    // truncate makes the file longer here: the document is followed by zero bytes up to 17 MiB
    // (17825792 bytes), without the test having to write them.
    ASSERT_EQ (::truncate (oversized.getFullPathName().toRawUTF8(), 17 * 1024 * 1024), 0);

    // Foreign has a root tag that is close to the accepted one but not equal to it. Huge and
    // Missing have no text because the loop must not write them: one was made above, the other has
    // to stay absent.
    const struct { const char* name; String text; } cases[] = {
        { "Foreign.zvkld3fr", "<?xml version=\"1.0\"?>\n<ZVKALDO3 pname=\"x\"><mainparams/></ZVKALDO3>" },
        { "Other.zvkld3fr", "<?xml version=\"1.0\"?>\n<SomethingElse/>" },
        { "Broken.zvkld3fr", "<ZVKALDO3FREE pname=\"x\"><mainparams><PARAM" },
        { "Empty.zvkld3fr", "" },
        { "Entity.zvkld3fr", "<?xml version=\"1.0\"?>\n<!DOCTYPE ZVKALDO3FREE [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                             "<ZVKALDO3FREE pname=\"&x;\"><mainparams/></ZVKALDO3FREE>" },
        { "Huge.zvkld3fr", {} },
        { "Missing.zvkld3fr", {} },
    };
    for (auto& k : cases)
    {
        const auto f = root.getChildFile (k.name);
        // An empty text normally means "do not write". Empty.zvkld3fr is the exception, because
        // there the empty file is the case itself.
        if (k.text.isNotEmpty() || String (k.name) == "Empty.zvkld3fr")
            f.replaceWithText (k.text, false, false, "\n");
        actions.loadPresetFile (f);
        EXPECT_EQ (processor.getPresetName(), "Good") << k.name;
        EXPECT_NEAR (inGain(), -3.0f, 0.01f) << k.name;
        EXPECT_EQ (processor.getCurrentPresetFile(), good.getFullPathName()) << k.name;
    }
    // A folder named like a preset, and a pipe, are not read either.
    root.getChildFile ("Dir.zvkld3fr").createDirectory();
    actions.loadPresetFile (root.getChildFile ("Dir.zvkld3fr"));
    // Opening a pipe for reading waits until somebody opens it for writing, and nobody does here.
    // The loader has to turn it down before opening it, or this test would hang.
    ASSERT_EQ (::mkfifo (root.getChildFile ("Pipe.zvkld3fr").getFullPathName().toRawUTF8(), 0600), 0);
    actions.loadPresetFile (root.getChildFile ("Pipe.zvkld3fr"));
    EXPECT_EQ (processor.getCurrentPresetFile(), good.getFullPathName());

    // So "Overwrite" still writes the good file, and the foreign one stays as it was.
    setInGain (processor, -12.0f);
    // Mode 0 saves over the current file, mode 1 is save as. The refused files did not become
    // current, so this must write Good.zvkld3fr.
    actions.savePreset (0);
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("|");
    EXPECT_EQ (root.getChildFile ("Foreign.zvkld3fr").loadFileAsString(), cases[0].text);
    auto saved = zvpresets::readPreset (good);
    ASSERT_NE (saved, nullptr);
    // makePreset had stored "stored name" here, so "Good" shows that the file was really written
    // again and took its name from the file.
    EXPECT_EQ (saved->getStringAttribute ("pname"), "Good");

    // A root tag that differs only in case is the same document.
    const auto lower = root.getChildFile ("Lower.zvkld3fr");
    // Has no parameters at all, so just the name and the file are checked after loading it.
    lower.replaceWithText ("<zvkaldo3free pname=\"Lower\"><mainparams/></zvkaldo3free>");
    actions.loadPresetFile (lower);
    EXPECT_EQ (processor.getPresetName(), "Lower");
    EXPECT_EQ (processor.getCurrentPresetFile(), lower.getFullPathName());
}

//==============================================================================
TEST_F (PresetFolderTest, SaveOverWritesTheCurrentFileInTheTextFormat)
{
    const auto lead = makePreset ("Lead.zvkld3fr");
    actions.loadPresetFile (lead);
    setInGain (processor, -9.0f);
    // Changes the name but not the current file. The save has to go by the file, which brings the
    // name back to "Lead".
    processor.setPresetName ("renamed meanwhile");
    EXPECT_EQ (actions.getOverwriteTarget(), lead);
    actions.savePreset (0);
    EXPECT_EQ (chooserCalls, 0);
    EXPECT_TRUE (messages.isEmpty());
    EXPECT_EQ (processor.getPresetName(), "Lead");

    const auto text = lead.loadFileAsString();
    // The file's line ends are part of the format: a carriage return and line feed after the
    // declaration and further on.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // A fresh processor starts with the default gain, so reading -9 dB from it proves that the
    // value travelled through the file.
    AudioPluginAudioProcessor other;
    ZvPresetActions otherActions (other);
    otherActions.loadPresetFile (lead);
    auto* r = other.parameterState.getParameter ("Z_i");
    EXPECT_NEAR (r->convertFrom0to1 (r->getValue()), -9.0f, 0.01f);
    EXPECT_EQ (other.getPresetName(), "Lead");
    EXPECT_EQ (root.findChildFiles (File::findFiles, false, "*").size(), 1) << "no temporary file left";

    // The file was deleted on disk: nothing written, the message instead.
    lead.deleteFile();
    // The processor still holds the path of the deleted file. That is different from having no
    // current file: the action reports it and opens no chooser.
    actions.savePreset (0);
    EXPECT_EQ (messages, StringArray ("Preset folder not found"));
    EXPECT_FALSE (lead.exists());

    // No current file: Save goes to save as.
    processor.setCurrentPresetFile ({});
    // The fake chooser answers with an empty file, as if cancelled, so its call count is the sign
    // that the save as path was taken.
    actions.savePreset (0);
    EXPECT_EQ (chooserCalls, 1);
}

TEST_F (PresetFolderTest, SaveAsNamesTheFileAndAsksBeforeReplacingAnyOther)
{
    const auto existing = makePreset ("Pad.zvkld3fr", -1.0f);
    const auto existingText = existing.loadFileAsString();
    setInGain (processor, -7.0f);

    // The columns are the name picked in the chooser, the name expected on disk, and whether the
    // action itself has to ask. A name without the preset extension in any case gets it appended,
    // so "Lead.txt" becomes "Lead.txt.zvkld3fr". For "Pad" the chooser saw a name that does not
    // exist, while the completed Pad.zvkld3fr does; that is why the action has to ask.
    const struct { const char* chosen; const char* written; bool asks; } cases[] = {
        { "Lead", "Lead.zvkld3fr", false },
        { "Keys.zvkld3fr", "Keys.zvkld3fr", false },
        { "Bell.ZVKLD3FR", "Bell.ZVKLD3FR", false },  // kept as chosen: no second file
        { "Lead.txt", "Lead.txt.zvkld3fr", false },
        { "Pad", "Pad.zvkld3fr", true },           // the name made here exists: asked, refused
        { "PAD.ZvKlD3Fr", "PAD.ZvKlD3Fr", false },  // the chooser asked about it: not asked again
    };
    for (auto& k : cases)
    {
        confirmations.clear();
        chooserAnswer = root.getChildFile (k.chosen);
        actions.savePreset (1);
        const auto target = root.getChildFile (k.written);
        EXPECT_EQ (confirmations.size(), k.asks ? 1u : 0u) << k.chosen;
        if (k.asks)
        {
            EXPECT_EQ (confirmations[0], target);
            EXPECT_EQ (existing.loadFileAsString(), existingText) << "refused: unchanged";
            // After a refusal the target still holds the old preset, so the checks below would
            // compare the wrong contents.
            continue;
        }
        auto xml = zvpresets::readPreset (target);
        ASSERT_NE (xml, nullptr) << k.chosen;
        EXPECT_EQ (xml->getStringAttribute ("pname"), zvpresets::presetNameOf (k.written)) << k.chosen;
        EXPECT_EQ (processor.getCurrentPresetFile(), target.getFullPathName()) << k.chosen;
        EXPECT_EQ (processor.getPresetName(), zvpresets::presetNameOf (k.written)) << k.chosen;
        // Matters for rows where the extension was added: after choosing "Lead" there must be no
        // file with the bare name Lead.
        EXPECT_FALSE (root.getChildFile (k.chosen).existsAsFile() && String (k.chosen) != k.written)
            << "only the canonical name is written: " << k.chosen;
    }

    // Accepting the question replaces the file.
    confirmAnswer = true;
    // The same choice that was refused in the loop, so the answer to the question is what makes
    // the difference.
    chooserAnswer = root.getChildFile ("Pad");
    actions.savePreset (1);
    auto xml = zvpresets::readPreset (existing);
    ASSERT_NE (xml, nullptr);
    // The old file held -1 dB and the processor has been at -7 dB since the start, so the text has
    // to differ.
    EXPECT_NE (existing.loadFileAsString(), existingText);

    // Save as starts in the folder of the last save; a cancelled chooser does nothing.
    EXPECT_EQ (chooserStart, root);
    const auto before = processor.getCurrentPresetFile();
    // An empty answer is how a cancelled chooser arrives.
    chooserAnswer = File();
    actions.savePreset (1);
    EXPECT_EQ (processor.getCurrentPresetFile(), before);
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetFolderTest, WithoutAPresetFolderTheListSaysSoAndSaveAsMakesIt)
{
    // A fresh install: the preset folder is not there yet.
    ASSERT_TRUE (root.deleteRecursively());
    // A missing folder gives one disabled line instead of an empty menu. That line stands for no
    // file, so presetFiles stays empty.
    const auto menu = entriesOf (actions.buildPresetMenu (root.getFullPathName(), {}));
    ASSERT_EQ (menu.size(), 1u);
    EXPECT_EQ (menu[0].text, "No presets yet");
    EXPECT_FALSE (menu[0].enabled);
    EXPECT_TRUE (actions.presetFiles.isEmpty());
    // One message is expected per direction, two in total.
    for (bool next : { true, false })
        actions.stepPreset (next);
    EXPECT_EQ (messages, StringArray (ZvPresetActions::noPresetsMessage, ZvPresetActions::noPresetsMessage));
    messages.clear();

    // Save as makes the folder, starts there and writes the preset, which the list then shows.
    chooserAnswer = root.getChildFile ("First");
    // The folder has to be made as part of this call, since the chooser is then expected to start
    // in it.
    actions.savePreset (1);
    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (chooserStart, root);
    EXPECT_TRUE (root.getChildFile ("First.zvkld3fr").existsAsFile());
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("|");
    const auto after = entriesOf (actions.buildPresetMenu (root.getFullPathName(), {}));
    ASSERT_EQ (after.size(), 1u);
    EXPECT_EQ (after[0].text, "First");
    EXPECT_TRUE (after[0].enabled);

    // An empty folder, or one holding only empty sub-folders, says the same.
    root.getChildFile ("First.zvkld3fr").deleteFile();
    root.getChildFile ("sub").createDirectory();
    const auto empty = entriesOf (actions.buildPresetMenu (root.getFullPathName(), {}));
    // The disabled sub-menu is listed as well, but it holds no preset, so the line for an empty
    // list follows it.
    ASSERT_EQ (empty.size(), 2u);
    EXPECT_TRUE (empty[0].isSubMenu && ! empty[0].enabled);
    EXPECT_EQ (empty[1].text, "No presets yet");

    // The folder of the last save went away: save as starts in the preset folder again.
    const auto elsewhere = home.home.getChildFile ("elsewhere");
    elsewhere.createDirectory();
    // Stored while the folder still exists and deleted afterwards, so the processor is left with a
    // path that leads nowhere.
    processor.setLastPresetFolder (elsewhere.getFullPathName());
    elsewhere.deleteRecursively();
    chooserAnswer = File();
    actions.savePreset (1);
    EXPECT_EQ (chooserStart, root);
}

TEST_F (PresetFolderTest, ANameThatLeadsIntoAMissingFolderIsRefusedWithAMessage)
{
    const auto lead = makePreset ("Lead.zvkld3fr");
    actions.loadPresetFile (lead);
    // missing is the topmost folder that does not exist: for "x/y/Lead" the message has to name x
    // and not y.
    const struct { File answer; const char* missing; } cases[] = {
        { root.getChildFile ("a/b"), "a" },                      // "a/b" typed as the name
        { root.getChildFile ("x/y/Lead"), "x" },
        { home.home.getChildFile ("gone/Lead"), "gone" },        // the folder went away meanwhile
    };
    for (auto& k : cases)
    {
        messages.clear();
        chooserAnswer = k.answer;
        actions.savePreset (1);
        ASSERT_EQ (messages.size(), 1) << k.answer.getFullPathName();
        EXPECT_TRUE (messages[0].startsWith ("The preset could not be saved.")) << messages[0];
        EXPECT_TRUE (messages[0].contains ("\"" + String (k.missing) + "\"")) << messages[0];
        // The message also has to mention the slash, since a user who typed "a/b" as a name may
        // not know that it separates folders.
        EXPECT_TRUE (messages[0].contains ("\"/\"")) << messages[0];
        // Save as makes the preset folder itself when it is missing, as the test above shows, but
        // no folders that come from a typed name.
        EXPECT_FALSE (k.answer.getParentDirectory().exists()) << "nothing made";
        EXPECT_EQ (processor.getCurrentPresetFile(), lead.getFullPathName());
        EXPECT_EQ (processor.getPresetName(), "Lead");
    }
    // Lead.zvkld3fr is the one thing in the tree, so no folder and no partly written file was left
    // behind by the three attempts.
    EXPECT_EQ (root.findChildFiles (File::findFilesAndDirectories, true, "*").size(), 1);
}

TEST_F (PresetFolderTest, UnreadableFilesAreSteppedOverAndNamedWhenChosen)
{
    const auto a = makePreset ("A.zvkld3fr", -10.0f);
    const auto e = makePreset ("E.zvkld3fr", -20.0f);
    const auto goodText = e.loadFileAsString();
    const auto picture = root.getChildFile ("B3 picture.zvkld3fr");
    {
        // The inner block closes the stream, so the whole picture is on disk before a step tries
        // to read it.
        FileOutputStream out (picture);
        ASSERT_TRUE (PNGImageFormat().writeImageToStream (Image (Image::ARGB, 8, 8, true), out));
    }
    // The names B1 to B4 sort between A and E, so a step in either direction has to get past four
    // files in a row.
    const struct { const char* name; String text; } broken[] = {
        { "B1 truncated.zvkld3fr", goodText.substring (0, goodText.length() / 2) },
        { "B2 empty.zvkld3fr", "" },
        { "B4 other root.zvkld3fr", "<?xml version=\"1.0\"?>\n<Preset pname=\"x\"/>" },
    };
    for (auto& k : broken)
        root.getChildFile (k.name).replaceWithText (k.text, false, false, "\n");

    // Menu order: A, B1 .. B4, E.
    actions.loadPresetFile (a);
    // A is id 1 and the broken files are 2 to 5, so one step forward has to end at id 6, E.
    actions.stepPreset (true);
    expectLoaded ("E", -20.0f);
    actions.stepPreset (false);
    expectLoaded ("A", -10.0f);
    // One request per step that loaded something and none for the files passed by. Loading A
    // directly with loadPresetFile made no request either.
    EXPECT_EQ (undoClears, 2);
    EXPECT_TRUE (messages.isEmpty()) << "stepping passes them by";

    // Chosen from the menu, each says it could not be read and changes nothing.
    actions.buildPresetMenu (root.getFullPathName(), a.getFullPathName());
    ASSERT_EQ (actions.presetFiles.size(), 6);
    // The same four files now chosen by the user: stepping passes them in silence, while a direct
    // choice has to give a message.
    for (int id = 2; id <= 5; ++id)
    {
        const auto path = actions.presetFiles[id - 1];
        messages.clear();
        actions.menuItemChosen (id);
        EXPECT_EQ (messages, StringArray (ZvPresetActions::unreadableMessage (path))) << path;
        EXPECT_TRUE (messages[0].contains ("\"" + zvpresets::presetNameOf (path) + "\"")) << messages[0];
        expectLoaded ("A", -10.0f);
        EXPECT_EQ (processor.getCurrentPresetFile(), a.getFullPathName()) << path;
    }
    // So is one deleted after the list was made.
    messages.clear();
    // The list still holds the path for id 6, which is how the message can name a file that no
    // longer exists.
    e.deleteFile();
    actions.menuItemChosen (6);
    EXPECT_EQ (messages, StringArray (ZvPresetActions::unreadableMessage (e.getFullPathName())));

    // With nothing readable but the current file, stepping comes back to it; with nothing
    // readable at all it says so.
    actions.stepPreset (true);
    EXPECT_EQ (processor.getPresetName(), "A");
    a.deleteFile();
    messages.clear();
    // Four files are still listed, so the message differs from the one for a folder without
    // presets.
    actions.stepPreset (true);
    EXPECT_EQ (messages, StringArray (ZvPresetActions::noneReadable));
}

TEST_F (PresetFolderTest, FailedWritesChangeNoNameFileOrFolderAndSayWhy)
{
    const auto lead = makePreset ("Lead.zvkld3fr", -2.0f);
    // A name so long that the temporary file beside it cannot be made.
    // (written directly: even the framework's own text writer goes through a temporary).
    const auto longOne = root.getChildFile (String::repeatedString ("n", 240) + ".zvkld3fr");
    {
        // The name has 240 + 9 = 249 characters. That fits the usual Linux limit of 255 bytes, but
        // a temporary name more than 6 characters longer does not. The stream is closed at the end
        // of the block, before the text is read back.
        FileOutputStream out (longOne);
        ASSERT_TRUE (out.openedOk());
        out.writeText (lead.loadFileAsString(), false, false, nullptr);
    }
    actions.loadPresetFile (lead);
    const auto leadText = lead.loadFileAsString(), longText = longOne.loadFileAsString();

    // Save over a file whose temporary cannot be written.
    processor.setCurrentPresetFile (longOne.getFullPathName());
    processor.setPresetName ("Lead");
    actions.savePreset (0);
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("The preset could not be saved.")) << messages[0];
    // The new contents go through a temporary file, so when that cannot be made the old preset has
    // to be intact.
    EXPECT_EQ (longOne.loadFileAsString(), longText);
    EXPECT_EQ (processor.getPresetName(), "Lead");

    // Save as into folders that cannot take a file (root may write anywhere else).
    processor.setCurrentPresetFile (lead.getFullPathName());
    // /proc takes no new files from anybody, which makes this case work for root too.
    std::vector<File> unwritable { File ("/proc/Lead") };
    const auto readOnly = home.home.getChildFile ("readonly");
    readOnly.createDirectory();
    readOnly.setReadOnly (true, false);
    // Permission bits do not hold root back: the save would succeed there, so this case is left
    // out.
    if (::geteuid() != 0)
        unwritable.push_back (readOnly.getChildFile ("Lead"));
    for (auto& answer : unwritable)
    {
        messages.clear();
        chooserAnswer = answer;
        actions.savePreset (1);
        EXPECT_EQ (messages.size(), 1) << answer.getFullPathName();
        EXPECT_EQ (processor.getCurrentPresetFile(), lead.getFullPathName());
        // Loading Lead set this folder, and a failed save as must not move it to the folder that
        // was tried.
        EXPECT_EQ (processor.getLastPresetFolder(), root.getFullPathName());
        EXPECT_EQ (processor.getPresetName(), "Lead");
    }
    // Made writable again so that the temporary home can be removed.
    readOnly.setReadOnly (false, false);
    EXPECT_EQ (lead.loadFileAsString(), leadText);
}

TEST_F (PresetFolderTest, HostStateLoadClearsTheCurrentFileButKeepsTheName)
{
    const auto lead = makePreset ("Lead.zvkld3fr");
    actions.loadPresetFile (lead);

    // A damaged block changes nothing.
    const char junk[] = "VC2!garbage";
    // The size includes the closing zero of the literal. The block is refused as a whole, so the
    // link to the current file must survive.
    processor.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (processor.getCurrentPresetFile(), lead.getFullPathName());

    MemoryBlock state;
    // Set before the state is taken, so the name is part of the block and comes back with it. The
    // path of the current file does not come back.
    processor.setPresetName ("From Project");
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (processor.getCurrentPresetFile(), String());
    EXPECT_EQ (processor.getPresetName(), "From Project");
    EXPECT_EQ (actions.getOverwriteTarget(), File());

    // So Save asks for a file instead of writing over Lead.
    const auto leadText = lead.loadFileAsString();
    // With no overwrite target this goes to the chooser, which answers as cancelled, so nothing is
    // written.
    actions.savePreset (0);
    EXPECT_EQ (chooserCalls, 1);
    EXPECT_EQ (lead.loadFileAsString(), leadText);
}

//==============================================================================
TEST_F (PresetFolderTest, PluginMenuItemsAndActions)
{
    const auto menu = entriesOf (actions.createPluginMenu());
    const struct { const char* text; int id; } items[] = {
        { "Set Preset Folder Location", 100000006 }, { "Open Preset Folder", 100000007 }, { "", 0 },
        { "Resize", 0 }, { "", 0 }, { "Reset Window Size", 100000014 }, { "", 0 },
        { "Visit ZV-Plugins", 100000008 }, { "Go to Manual Page", 100000009 }, { "Bug Report", 100000010 },
        { "", 0 }, { "About", 100000013 },
    };
    // Twelve entries, counting the separators, which have no text and id 0. Resize has id 0 as
    // well because it just opens a sub-menu.
    ASSERT_EQ (menu.size(), std::size (items));
    for (size_t i = 0; i < menu.size(); ++i)
    {
        EXPECT_EQ (menu[i].text, items[i].text) << i;
        EXPECT_EQ (menu[i].id, items[i].id) << i;
        // Separators are exempt, as they may be reported as disabled.
        EXPECT_TRUE (menu[i].enabled || menu[i].text.isEmpty()) << i;
        EXPECT_FALSE (menu[i].ticked) << i;
    }

    // Zoom: the size of the table, and the factor itself is what the settings keep.
    const struct { int id; const char* text; int w, h; float f; } zooms[] = {
        { 100000019, "50%", 638, 418, 0.5f }, { 100000020, "60%", 765, 501, 0.6f },
        { 100000021, "70%", 893, 585, 0.7f }, { 100000022, "80%", 1020, 668, 0.8f },
        { 100000024, "100%", 1276, 836, 1.0f }, { 100000025, "110%", 1403, 919, 1.1f },
        { 100000031, "170%", 2169, 1421, 1.7f }, { 100000034, "200%", 2552, 1672, 2.0f },
    };
    // Kept in a variable because the iterator refers to the menu and does not own it; a temporary
    // would be gone before the first step.
    const auto pluginMenu = actions.createPluginMenu();
    PopupMenu::MenuItemIterator items3 (pluginMenu);
    // Four steps stand on Resize, the fourth entry.
    for (int i = 0; i < 4; ++i)
        items3.next();
    ASSERT_NE (items3.getItem().subMenu, nullptr);
    const auto resize = entriesOf (*items3.getItem().subMenu);
    // 50% to 200% in steps of ten makes 16 entries, with consecutive ids from 100000019 to
    // 100000034.
    ASSERT_EQ (resize.size(), 16u);
    for (auto& z : zooms)
    {
        // The ids have no gaps, so the offset from the first one is the index: 100000024 gives 5,
        // the "100%" entry.
        EXPECT_EQ (resize[(size_t) (z.id - 100000019)].text, z.text);
        EXPECT_EQ (resize[(size_t) (z.id - 100000019)].id, z.id);
        sizes.clear();
        actions.menuItemChosen (z.id);
        ASSERT_EQ (sizes.size(), 1u);
        // The sizes are those of 1276 by 836 with the fraction dropped: 60% gives 765.6 by 501.6,
        // which becomes 765 by 501.
        EXPECT_EQ (sizes[0], std::make_pair (z.w, z.h)) << z.text;
        // Tight enough to tell the factor from one worked out of the window: 765 / 1276 is about
        // 0.5995, not 0.6.
        EXPECT_NEAR (processor.getWindowScaleFactor(), z.f, 1.0e-6f) << z.text;
    }
    sizes.clear();
    actions.menuItemChosen (100000014);
    EXPECT_EQ (sizes, (std::vector<std::pair<int, int>> { { 1276, 836 } }));

    // Links, About.
    for (int id : { 100000008, 100000009, 100000010 })
        actions.menuItemChosen (id);
    ASSERT_EQ (openedUrls.size(), 3u);
    for (auto& u : openedUrls)
        EXPECT_TRUE (u.toString (false).startsWith ("https://"));
    actions.menuItemChosen (100000013);
    ASSERT_EQ (abouts.size(), 1);
    EXPECT_TRUE (abouts[0].startsWith ("ZV-KALDO3 free"));
    // Only the formats that are built are named.
    EXPECT_TRUE (abouts[0].endsWith ("\n \nVST3 and VST2 plug-in\nVST is a trademark of Steinberg Media Technologies GmbH"))
        << abouts[0];
    EXPECT_FALSE (abouts[0].contains ("Audio Units"));

    // Preset ids load and then clear the undo history; save ids go to the save paths.
    makePreset ("One.zvkld3fr", -5.0f);
    actions.menuItemChosen (1);
    EXPECT_EQ (processor.getPresetName(), "One");
    EXPECT_EQ (undoClears, 1);
    // With a current file the first of the two save ids would write over it. Without one both end
    // at the chooser, which gives the two calls.
    processor.setCurrentPresetFile ({});
    actions.menuItemChosen (100000001);
    actions.menuItemChosen (100000002);
    EXPECT_EQ (chooserCalls, 2);
}

TEST_F (PresetFolderTest, ResizeTicksTheZoomInForce)
{
    // Collects the texts of all ticked entries instead of stopping at the first, so a second tick
    // would also fail the comparison.
    auto tickedTexts = [this] (float zoom)
    {
        const auto menu = actions.createPluginMenu (zoom);
        PopupMenu::MenuItemIterator it (menu);
        while (it.next() && it.getItem().text != "Resize") {}
        StringArray ticked;
        if (auto* resize = it.getItem().subMenu.get())
            for (auto& item : entriesOf (*resize))
                if (item.ticked)
                    ticked.add (item.text);
        return ticked;
    };
    // The zoom is matched to a step of ten percent and need not be exact: 893 / 1276 is about
    // 0.6998 and ticks 70%, while 1.22 goes down to 120% and 1.27 up to 130%. At the ends there is
    // a limit: 0.45 still counts as 50%, but 0.3 and 3.0 tick nothing.
    const struct { float zoom; const char* ticked; } cases[] = {
        { 1.0f, "100%" }, { 893.0f / 1276.0f, "70%" }, { 0.5f, "50%" }, { 2.0f, "200%" },
        { 1.22f, "120%" },   // 200 % on a screen that holds only about this much
        { 1.27f, "130%" }, { 0.45f, "50%" },   // the smallest window
        { 0.0f, nullptr }, { 0.3f, nullptr }, { 3.0f, nullptr },   // no size known, or off the list
    };
    for (auto& k : cases)
        EXPECT_EQ (tickedTexts (k.zoom), k.ticked != nullptr ? StringArray (k.ticked) : StringArray()) << k.zoom;
}

TEST_F (PresetFolderTest, OpenPresetFolderNeedsAnExistingFolder)
{
    // The last row is an existing preset file, so existing is not enough: the location has to be a
    // folder.
    const struct { String location; bool opens; } cases[] = {
        { root.getFullPathName(), true },
        { root.getChildFile ("missing").getFullPathName(), false },
        { {}, false },
        { "relative", false },
        { makePreset ("file.zvkld3fr").getFullPathName(), false },
    };
    for (auto& k : cases)
    {
        openedFolders.clear();
        messages.clear();
        // The location is read when the command runs, so it can be changed between cases without
        // building the menu again.
        processor.setPresetLocation (k.location);
        actions.menuItemChosen (100000007);
        EXPECT_EQ (openedFolders.size(), k.opens ? 1u : 0u) << k.location;
        EXPECT_EQ (messages, k.opens ? StringArray() : StringArray ("Preset folder not found")) << k.location;
    }
}

// The real opener runs with an argument list: a folder whose name is shell syntax is passed
// as one argument and never run.
TEST_F (PresetFolderTest, DesktopOpenerGetsThePathAsOneArgument)
{
    const auto bin = home.home.getChildFile ("bin");
    bin.createDirectory();
    const auto record = home.home.getChildFile ("opened.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    // printf repeats its format for each argument, so the record holds the number of arguments and
    // then the arguments, each closed by a bar. A path passed whole gives "1|path|"; one split at
    // its spaces would give a higher number.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
    opener.setExecutePermission (true);
    home.env.set ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8());

    const auto marker = home.home.getChildFile ("pwned");
    // If a shell interpreted this path, either touch command in it would create the marker. The
    // marker's own path contains slashes, so this is a chain of nested folders and not a single
    // one.
    const auto folder = root.getChildFile ("a $(touch " + marker.getFullPathName() + ") `touch " + marker.getFullPathName() + "`; b");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (actions.openFolderWithDesktop (folder));
    // The opener runs as its own process: wait (bounded) until it has written its record whole.
    const auto expected = "1|" + folder.getFullPathName() + "|";
    // Waits up to 500 times 10 ms, about 5 seconds. Comparing with the whole text instead of
    // checking that the file exists avoids reading a record that is half written.
    for (int i = 0; i < 500 && record.loadFileAsString() != expected; ++i)
        Thread::sleep (10);
    EXPECT_EQ (record.loadFileAsString(), expected);
    // Checked after the record is complete, because before that a missing marker could just mean
    // that the opener had not run yet.
    EXPECT_FALSE (marker.exists());
}
