// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/EditorServices.h"

#include "model/MasterData.h"

// Finds the editor above a widget, tests whether the widget can be seen there, and announces
// source drags. Both lookups climb the parent chain.
EditorServices* findEditorServices (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* services = dynamic_cast<EditorServices*> (const_cast<juce::Component*> (c)))
            return services;

    return nullptr;
}

bool isShownInEditor (const juce::Component& component, const EditorServices& editor)
{
    auto& editorComponent = const_cast<EditorServices&> (editor).getEditorComponent();

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;

        if (c == &editorComponent)
        {
            if (auto* peer = c->getPeer())
                return ! peer->isMinimised();
            return true;
        }
    }

    // The chain ended without meeting the editor, so the component is not inside it.
    return false;
}

void EditorServices::setModulationDragActive (bool active)
{
    getMasterData().sourceDragActive = active;
    auto& outline = getSlotOutlineValue();
    // Only the change matters: from 0, calls give 1, 0.1, 0.9, 0.1, so each notifies listeners,
    // after the flag is set.
    outline = juce::jmax (1.0 - (double) outline.getValue(), 0.1);
}
