// The Movie Record/Play/Stop commands of the main window, tied to the session's frame end.
#pragma once

#include <atomic>

#include "desktop/app/main_window.h"
#include "input/movie.h"
#include "shell/game_session.h"

namespace quil {

// Attaches movie to the window's movie commands and to the session's movie step and stop hooks.
// movie must outlive both (build it before them, destroy it after).
void AttachMovieCommands(MainWindow& window, GameSession& session, Movie& movie);
// The host for the Movie: status texts and the menus after a close, posted to the window's
// thread. The movie outlives the window, so the host reaches it through a pointer that is null
// while there is no window.
MovieHost MovieHostFor(const std::atomic<MainWindow*>& window, GameSession& session);

}  // namespace quil
