#include "RightPanel.h"

#include "look/Palette.h"
#include "workspace/LightShowList.h"

RightPanel::RightPanel() : ColouredBox (guiShadeDarker)
{
    lightShowList = new LightShowList();
    addAndMakeVisible (lightShowList);
}

void RightPanel::resized()
{
    for (auto* view : {setPlayer, songEditor, lightShowList})
        if (view != nullptr)
            view->setBounds (getLocalBounds());
}
