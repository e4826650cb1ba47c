#include "RightPanel.h"

#include "MainHostWindow.h"
#include "look/Palette.h"
#include "workspace/LightShowList.h"
#include "workspace/SongEditor.h"

RightPanel::RightPanel() : ColouredBox (guiShadeDarker)
{
    auto* editor = new SongEditor();
    editor->onDone = []
    {
        if (mainWindowInstance != nullptr)
            mainWindowInstance->switchView (MainHostWindow::lightShowListView, -1);
    };
    songEditor = editor;
    addChildComponent (songEditor);

    lightShowList = new LightShowList();
    addAndMakeVisible (lightShowList);
}

void RightPanel::resized()
{
    for (auto* view : {setPlayer, songEditor, lightShowList})
        if (view != nullptr)
            view->setBounds (getLocalBounds());
}
