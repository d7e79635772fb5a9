// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/MainPresetFiles.h"

#include "model/SafeXml.h"

#include <algorithm>
#include <sys/stat.h>

namespace zvpresets
{
namespace
{
struct Walk
{
    const ScanLimits& limits;
    int entries = 0;

    bool full() const { return entries >= limits.maxEntries; }

    void visit (const juce::File& dir, Folder& out, int depth)
    {
        juce::Array<juce::File> dirs, files;
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*",
                                                                juce::File::findFilesAndDirectories
                                                                    | juce::File::ignoreHiddenFiles))
        {
            if (full())
                break;
            ++entries;
            const auto f = entry.getFile();
            if (entry.isHidden())
                continue;
            if (entry.isDirectory())
            {
                // A linked folder may point back up the tree; it is never entered.
                if (! f.isSymbolicLink())
                    dirs.add (f);
            }
            else if (hasPresetExtension (f.getFileName()))
            {
                files.add (f);
            }
        }

        auto byName = [] (const juce::File& a, const juce::File& b)
        {
            const auto c = compareNames (a.getFileName(), b.getFileName());
            return c != 0 ? c < 0 : a.getFileName() < b.getFileName();
        };
        std::sort (dirs.begin(), dirs.end(), byName);
        std::sort (files.begin(), files.end(), byName);

        if (depth < limits.maxDepth)
        {
            for (const auto& d : dirs)
            {
                Folder sub;
                sub.name = d.getFileName();
                visit (d, sub, depth + 1);
                out.subFolders.push_back (std::move (sub));
            }
        }
        for (const auto& f : files)
            out.presets.add (f.getFullPathName());
    }
};

void flattenInto (const Folder& folder, juce::StringArray& out)
{
    for (const auto& sub : folder.subFolders)
        flattenInto (sub, out);
    out.addArray (folder.presets);
}
} // namespace

Folder scan (const juce::File& folder, const ScanLimits& limits)
{
    Folder root;
    root.name = folder.getFileName();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return root;
    Walk walk { limits };
    walk.visit (folder, root, 0);
    return root;
}

juce::StringArray flatten (const Folder& tree)
{
    juce::StringArray out;
    flattenInto (tree, out);
    return out;
}

bool hasPresetExtension (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (extension);
}

juce::String presetNameOf (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const int dot = name.lastIndexOfChar ('.');
    return dot < 0 ? name : name.substring (0, dot);
}

int compareNames (const juce::String& a, const juce::String& b)
{
    return a.toUpperCase().compare (b.toUpperCase());
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISREG (info.st_mode);
}

std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file)
{
    // A pipe would block the read and a device never end: only plain files are opened.
    if (! isRegularFile (file))
        return nullptr;
    auto xml = safexml::parseFile (file);
    // Compared without regard to case, as the core does.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateTag))
        return nullptr;
    return xml;
}

juce::Result writePreset (const juce::XmlElement& document, const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (target.getFullPathName().isEmpty() || ! folder.isDirectory())
        return juce::Result::fail ("The folder does not exist.");
    if (target.isDirectory())
        return juce::Result::fail ("A folder of that name is in the way.");

    const auto text = document.toString();   // declaration, 60-column wrap, "\r\n"
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return juce::Result::fail ("The folder cannot be written to.");
        out.setPosition (0);
        out.truncate();
        if (! out.writeText (text, false, false, nullptr))
            return juce::Result::fail ("The preset could not be written.");
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail ("The preset could not be written.");
    }
    if (temp.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return juce::Result::fail ("The preset could not be written (disk full?).");
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The preset file could not be replaced.");
    return juce::Result::ok();
}
} // namespace zvpresets
