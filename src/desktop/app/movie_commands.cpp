#include "desktop/app/movie_commands.h"

#include <QMetaObject>
#include <QString>

#include "desktop/dialogs/movie_dialogs.h"
#include "shell/menu_table.h"
#include "shell/status_texts.h"

namespace quil {

namespace {

void RefreshMenus(MainWindow& window, GameSession& session) {
    window.UpdateMenuEnabling(session.gameLoaded() || session.nsfPlaying(), session.nsfPlaying());
}

}  // namespace

MovieHost MovieHostFor(const std::atomic<MainWindow*>& window, GameSession& session) {
    MovieHost host;
    // Both may be called on the emulation thread: hand them to the window's thread.
    host.showStatus = [&window](const char* text) {
        MainWindow* w = window.load();
        if (!w) return;
        QMetaObject::invokeMethod(
            w, [w, t = QString::fromUtf8(text)] { w->SetStatusField(0, t); }, Qt::QueuedConnection);
    };
    host.stopped = [&window, &session] {
        MainWindow* w = window.load();
        if (!w) return;
        QMetaObject::invokeMethod(
            w, [w, &session] { RefreshMenus(*w, session); }, Qt::QueuedConnection);
    };
    return host;
}

void AttachMovieCommands(MainWindow& window, GameSession& session, Movie& movie) {
    session.movieStep = [&movie](Console& c) { movie.MovieFrame(c); };
    session.stopMovie = [&movie](Console&) { movie.StopMovie(); };
    window.movieFileOpen = [&movie] { return movie.open(); };
    // Going back would leave the movie's input out of step with the game.
    session.rewindBlocked = [&movie] { return movie.open(); };

    window.SetCommandAction(kCmdMovieRecord, [&](intptr_t) {
        const QString path = ChooseMovieToRecord(
            &window, QString::fromStdString(session.console().cart.romBaseName));
        if (path.isEmpty() || !movie.RecordMovie(path.toStdString())) return;
        RefreshMenus(window, session);
        window.SetStatusField(0, QString::fromStdString(MovieStatusText(
                                     RecordingStatusText(), MovieFileTitle(path.toStdString()))));
    });
    window.SetCommandAction(kCmdMoviePlay, [&](intptr_t) {
        const QString path = ChooseMovieToPlay(&window);
        if (path.isEmpty()) return;
        const int64_t length =
            EstimateMovieLength(path.toStdString(), session.console().cart.boardRamKind)
                .value_or(0);
        if (!RunMoviePlaybackDialog(&window, path, length)) return;
        if (!movie.PlayMovie(path.toStdString(), length)) return;
        RefreshMenus(window, session);
        window.SetStatusField(0, QString::fromStdString(MovieStatusText(
                                     PlayingStatusText(), MovieFileTitle(path.toStdString()))));
    });
    window.SetCommandAction(kCmdMovieStop, [&](intptr_t) {
        StopMovieCommand(movie, session.thread());
        RefreshMenus(window, session);
        window.SetStatusField(0, QString::fromStdString(
                                     MovieStatusText(RecordingStatusText(), CompleteStatusText())));
    });
}

}  // namespace quil
