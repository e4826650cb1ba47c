/*
 * Creates the set player, song editor and light-show list as children, gives each the panel's
 * whole bounds on every resize, and starts with only the light-show list visible.
 */
#include "RightPanel.h"

#include "look/Palette.h"
#include "workspace/library/LightShowList.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/songeditor/SongEditor.h"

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
