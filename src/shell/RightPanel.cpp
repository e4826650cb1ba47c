#include "RightPanel.h"

#include "look/Palette.h"
#include "workspace/LightShowList.h"
#include "workspace/SetPlayer.h"
#include "workspace/SongEditor.h"

RightPanel::RightPanel() : ColouredBox (guiShadeDarker)
{
    setPlayer = new SetPlayer();
    addChildComponent (setPlayer);

    songEditor = new SongEditor();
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
