// The slot menu's thumbnails: each slot item shows the small picture kept beside its state file,
// at a size where the picture can be made out.
#pragma once

#include "core/console.h"
#include "desktop/app/main_menu.h"

namespace quil {

// Sets the icon of each slot item to its state's thumbnail: none without a loaded game, a
// state file or a thumbnail at least as new as it.
void ShowSlotThumbnails(MainMenu& menu, const Console& c, bool loaded);

}  // namespace quil
