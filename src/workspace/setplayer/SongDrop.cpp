/*
 * Inserts each dropped track's light show into the show at one fixed index, asking with a popup
 * menu which light show to use when a track has several.
 */
#include "workspace/setplayer/SongDrop.h"

#include "datastore/AudioFileModel.h"
#include "datastore/SetModel.h"
#include "platform/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

void addTracksToShow (int setId, int insertIndex, const std::vector<int>& trackIds)
{
    SetModel show (setId);

    for (const int trackId : trackIds)
    {
        const auto lightShows = AudioFileModel (trackId).getLightShows();
        int chosen = lightShows.size() == 1 ? 0 : -1;

        if (lightShows.size() > 1)
        {
            juce::PopupMenu menu;
            // The first item is a disabled title, so light show i has id i + 2; any result below 2
            // adds nothing.
            menu.addItem (1, "Choose a light show...", false);
            for (size_t i = 0; i < lightShows.size(); ++i)
                menu.addItem ((int)i + 2, lightShows[i].getString ("Name"));

            const int item = dialogs().showPopupMenu (menu);
            if (item >= 2)
                chosen = item - 2;
        }

        if (chosen >= 0)
            show.insertElement (lightShows[(size_t)chosen].getId(), insertIndex, false, false, 0);
    }
}
