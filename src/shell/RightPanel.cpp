#include "RightPanel.h"

#include "look/Palette.h"

RightPanel::RightPanel() : ColouredBox (guiShadeDarker) {}

void RightPanel::resized()
{
    for (auto* view : {setPlayer, songEditor, lightShowList})
        if (view != nullptr)
            view->setBounds (getLocalBounds());
}
