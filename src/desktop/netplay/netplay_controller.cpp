#include "desktop/netplay/netplay_controller.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <chrono>
#include <future>

#include "desktop/netplay/client_window.h"
#include "desktop/netplay/kaillera_dialog.h"
#include "netplay/kaillera_api.h"
#include "netplay/netplay_games.h"
#include "shell/menu_table.h"
#include "shell/messages.h"

namespace quil {

namespace {

using std::chrono::milliseconds;

// How long a callback of the client waits for the user-interface thread, and how long the exit
// waits for the client thread.
constexpr int kUiWaitMs = 10000;
constexpr int kClientExitWaitMs = 30000;

// Runs work on the user-interface thread and waits for its result (or gives up, with fallback).
template <typename T>
T OnUiThread(QObject* context, std::function<T()> work, T fallback) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    QMetaObject::invokeMethod(
        context, [promise, work = std::move(work)] { promise->set_value(work()); },
        Qt::QueuedConnection);
    if (result.wait_for(milliseconds(kUiWaitMs)) != std::future_status::ready) return fallback;
    return result.get();
}

}  // namespace

NetplayController::NetplayController(MainWindow& window, GameSession& session)
    : window_(window), session_(session) {
    netplay::kailleraInit();
    window_.SetCommandAction(kCmdKaillera, [this](intptr_t) { Command(); });
    session_.netplayChanged = [this] {
        QMetaObject::invokeMethod(
            &window_, [this] { FollowNetplayState(); }, Qt::QueuedConnection);
    };
    netplay::SetClientWindow([this] { ShowClientWindowAndWait(); });
    netplay::SetClientWindowCloser([this] {
        QMetaObject::invokeMethod(
            &window_,
            [this] {
                if (clientWindow_) clientWindow_->close();
            },
            Qt::QueuedConnection);
    });
}

NetplayController::~NetplayController() {
    Shutdown();
}

void NetplayController::FollowNetplayState() {
    window_.SetNetplayActive(session_.netplay.active.load());
    if (clientRunning_) window_.menu().SetEnabled(kCmdKaillera, false);
}

void NetplayController::Command() {
    if (clientRunning_) return;  // one client window at a time
    KailleraDialog dialog(session_.settings.romFolder, session_.home(), &window_);
    if (dialog.exec() != QDialog::Accepted) return;
    StartNetplay(dialog.gameList());
}

void NetplayController::StartNetplay(const std::vector<uint8_t>& gameList) {
    window_.menu().SetEnabled(kCmdKaillera, false);
    netplay::KailleraInfos infos;
    infos.appName = "Quil 1.2";
    infos.games = netplay::UnpackGameList(gameList);
    infos.gameCallback = [this](const std::string& game, int, int) { return OnGameStart(game); };
    infos.chatReceivedCallback = [this](const std::string& nick, const std::string& text) {
        OnChat(nick, text);
    };
    infos.clientDroppedCallback = [this](const std::string& nick, int) { OnPlayerDropped(nick); };
    netplay::kailleraSetInfos(infos);
    if (clientThread_.joinable()) clientThread_.join();
    clientRunning_ = true;
    clientThread_ = std::thread([this] {
        netplay::kailleraSelectServerDialog();
        clientRunning_ = false;
        if (shutDown_) return;
        QMetaObject::invokeMethod(
            &window_,
            [this] { window_.UpdateMenuEnabling(session_.gameLoaded(), session_.nsfPlaying()); },
            Qt::QueuedConnection);
    });
}

void NetplayController::ShowClientWindowAndWait() {
    // On the client thread: the window lives on the user-interface thread; this thread waits
    // for it to close.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    QMetaObject::invokeMethod(
        &window_,
        [this, closed] {
            netplay::KailleraClient* client = netplay::Client();
            if (!client || shutDown_) {
                closed->set_value();
                return;
            }
            auto* w = new ClientWindow(*client, netplay::Infos().games, session_.settings);
            w->closed = [closed] { closed->set_value(); };
            clientWindow_ = w;
            w->show();
        },
        Qt::QueuedConnection);
    done.wait();
}

int NetplayController::OnGameStart(const std::string& game) {
    const std::filesystem::path file = netplay::FindGameFile(session_.settings.romFolder, game);
    if (file.empty()) {
        const std::string folder = session_.settings.romFolder;
        QMetaObject::invokeMethod(
            &window_,
            [game, folder] {
                ErrorBox("Unable to find '%s' in '%s'", game.c_str(), folder.c_str());
            },
            Qt::QueuedConnection);
        return 1;
    }
    return OnUiThread<int>(
        &window_,
        [this, file] {
            window_.CloseGame();
            session_.netplay.active = netplay::kNetplayGame;
            FollowNetplayState();
            if (!window_.OpenFile(QString::fromStdString(file.string()))) {
                session_.netplay.active = netplay::kNetplayNone;
                FollowNetplayState();
                return 1;
            }
            return 0;
        },
        1);
}

void NetplayController::OnChat(const std::string& nick, const std::string& text) {
    const std::string line = netplay::ChatStatusText(nick, text);
    if (session_.fullscreen()) {
        ShowMessage("%s", line.c_str());
    } else {
        SetStatusText(0, "%s", line.c_str());
    }
}

void NetplayController::OnPlayerDropped(const std::string& nick) {
    netplay::PlayerDropped(session_.netplay, nick);
    QMetaObject::invokeMethod(
        &window_, [this] { FollowNetplayState(); }, Qt::QueuedConnection);
}

void NetplayController::Shutdown() {
    if (shutDown_.exchange(true)) return;
    if (clientWindow_) clientWindow_->close();
    if (clientThread_.joinable()) {
        // The client thread ends once its window has closed; it is given up to 30 s.
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(kClientExitWaitMs);
        while (clientRunning_ && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (clientRunning_) {
            clientThread_.detach();
        } else {
            clientThread_.join();
        }
    }
    netplay::SetClientWindow(nullptr);
    netplay::SetClientWindowCloser(nullptr);
    session_.netplayChanged = nullptr;
    netplay::kailleraShutdown();
}

}  // namespace quil
