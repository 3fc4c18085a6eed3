#include "desktop/app/movie_commands.h"

#include <QMetaObject>
#include <QString>
#include <mutex>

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
        // Stopping the movie closes its AVI capture, with what was written.
        session.CloseAviCapture();
        MainWindow* w = window.load();
        if (!w) return;
        QMetaObject::invokeMethod(
            w, [w, &session] { RefreshMenus(*w, session); }, Qt::QueuedConnection);
    };
    return host;
}

void AttachMovieCommands(MainWindow& window, GameSession& session, Movie& movie) {
    session.movieStep = [&movie](Console& c) { movie.MovieFrame(c); };
    session.stopMovie = [&movie, &session](Console&) {
        movie.StopMovie();
        session.CloseAviCapture();
    };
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
        MovieAviSetup avi;
        avi.channels = session.audio().config.channels == 2 ? 2 : 1;
        avi.romBaseName = QString::fromStdString(session.console().cart.romBaseName);
        // The codec chosen last, kept in the settings, is offered first.
        Settings& settings = session.settings;
        if (!settings.aviCodec.empty()) {
            avi.compression.codec = settings.aviCodec;
            avi.compression.quality = settings.aviQuality;
        }
        MoviePlaybackChoice choice = RunMoviePlaybackDialog(&window, path, length, std::move(avi));
        settings.aviCodec = choice.compression.codec;
        settings.aviQuality = choice.compression.quality;
        if (!choice.start) return;
        {
            // Between frames, so that the capture starts with the movie's first frame.
            std::lock_guard<std::mutex> hold(session.thread().emulationLock());
            if (!movie.PlayMovie(path.toStdString(), length)) {
                if (choice.capture) CloseAviCapture(std::move(choice.capture));
                return;
            }
            session.SetAviCapture(std::move(choice.capture));
        }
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
