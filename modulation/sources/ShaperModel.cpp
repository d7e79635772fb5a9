// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ShaperModel.h"

#include "model/MasterData.h"
#include "modulation/sources/ShaperShape.h"

ShaperModel::ShaperModel (juce::ValueTree masterTree, MasterData& data) : tree (masterTree), master (data)
{
    tree.addListener (this);
    refreshAll();
}

ShaperModel::~ShaperModel()
{
    tree.removeListener (this);
}

int ShaperModel::shaperUnitId (const juce::ValueTree& unit)
{
    if (! unit.isValid())
        return 0;
    const auto name = unit.getType().toString();
    if (name.length() < 2 || name[0] != 'M' || ! name.substring (1).containsOnly ("0123456789"))
        return 0;
    const int id = name.substring (1).getIntValue();
    return id / 1000 == shaperType ? id : 0;
}

void ShaperModel::refreshAll()
{
    for (int i = 0; i < tree.getNumChildren(); ++i)
        refreshUnit (tree.getChild (i));
}

void ShaperModel::refreshUnit (juce::ValueTree unit)
{
    const int id = shaperUnitId (unit);
    if (id == 0 || unit.getParent() != tree)
        return;
    const auto shape = unit.getChildWithName (shaper::shapeTreeType);
    if (! shape.isValid())
        return; // the engine keeps its default shape

    std::vector<ShaperPoint> points;
    parseShaperTree (shape, points);
    // A shape with fewer than two readable points plays as the default one; the tree is
    // left for its editor to repair.
    if (points.size() < 2)
        points = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f } };
    storeShaperPoints (master, points, id);

    // The editor's signal, without an undo entry; a new value every time so it is heard.
    const int bump = (int) unit.getProperty ("Z", 0) + 1;
    unit.setProperty ("Z", bump, nullptr);
}

void ShaperModel::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    if (changed.getType().toString() != shaper::shapeTreeType)
        return;
    if (property.toString().startsWith ("S"))
        refreshUnit (changed.getParent());
    else if (property.toString() == "Z")
        announceUnit (changed.getParent());
}

void ShaperModel::announceUnit (juce::ValueTree unit)
{
    // An editor stored its list itself and flipped the shape's "Z": only the engine's
    // signal is passed on.
    if (shaperUnitId (unit) == 0 || unit.getParent() != tree)
        return;
    unit.setProperty ("Z", (int) unit.getProperty ("Z", 0) + 1, nullptr);
}

void ShaperModel::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == tree)
        refreshUnit (child);
    else if (child.getType().toString() == shaper::shapeTreeType)
        refreshUnit (parent);
}

void ShaperModel::valueTreeRedirected (juce::ValueTree&)
{
    refreshAll();
}
