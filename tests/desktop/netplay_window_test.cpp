// The netplay windows as a user meets them: the "Kaillera" dialog refuses to start without a
// folder or without games, and the client window connects to a server, shows the lobby with our
// user, lists a created game with us in its players, and remembers the server and nickname.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "desktop/netplay/client_window.h"
#include "desktop/netplay/kaillera_dialog.h"
#include "desktop/qt_test_app.h"
#include "netplay/kaillera_client.h"
#include "shell/settings.h"
#include "support/cartridge_fixtures.h"
#include "support/kaillera_test_server.h"

namespace quil {
namespace {

// Processes events until the condition holds or 10 s have passed.
bool WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QStringList Column(QTreeWidget* list, int column) {
    QStringList values;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        values << list->topLevelItem(i)->text(column);
    }
    return values;
}

TEST(NetplayWindowTest, KailleraDialogNeedsAFolderWithGames) {
    test::TestApplication();
    test::TempDir dir;
    std::string romFolder;
    KailleraDialog dialog(romFolder, dir.root());
    EXPECT_EQ(dialog.windowTitle(), "Kaillera");

    // Each refusal shows its message box and leaves the dialog open.
    struct Case {
        std::string folder;
        QString message;
    };
    std::filesystem::create_directories(dir.root() / "empty");
    const Case cases[] = {
        {"", "Please select a ROM path before continuing"},
        {(dir.root() / "empty").string(), "No files were found in the netplay roms folder"},
    };
    for (const Case& c : cases) {
        if (!c.folder.empty()) dialog.ChooseFolder(QString::fromStdString(c.folder));
        QString shown;
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    shown = box->text();
                    box->accept();
                }
            }
        });
        dialog.startButton()->click();
        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(dialog.result(), 0);
    }
    // With a cartridge in the folder Start accepts and the list holds it.
    test::WriteFile((dir.root() / "empty" / "game.nes").string(), test::MakeImage({}));
    dialog.startButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(std::string(dialog.gameList().begin(), dialog.gameList().end()),
              std::string("game.nes\0\0", 10));
    EXPECT_EQ(romFolder, (dir.root() / "empty").string());
}

TEST(NetplayWindowTest, ClientWindowShowsTheLobbyAndACreatedGame) {
    test::TestApplication();
    test::KailleraTestServer server;
    ASSERT_TRUE(server.Start());
    netplay::KailleraClient client({});
    Settings settings;
    settings.kailleraServer = server.address();
    settings.kailleraNick = "tester";
    settings.kailleraConnection = 2;
    auto* window = new ClientWindow(client, {"game.nes", "other.nes"}, settings);
    bool closed = false;
    window->closed = [&] { closed = true; };
    window->show();
    EXPECT_EQ(window->windowTitle(), "Kaillera Client v0.9");
    EXPECT_EQ(window->serverField()->text(), QString::fromStdString(server.address()));

    window->nickField()->setText("alice");
    window->connectButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Column(window->usersList(), 0).contains("alice"); }));
    EXPECT_TRUE(WaitUntil([&] {
        return window->chatView()->toPlainText().contains("Welcome to the Quil test server");
    }));
    EXPECT_EQ(settings.kailleraNick, "alice");  // remembered for the next time

    window->gameChoice()->setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return window->createButton()->isEnabled(); }));
    window->createButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Column(window->gamesList(), 0).contains("other.nes"); }));
    EXPECT_EQ(Column(window->gamesList(), 2), QStringList{"alice"});
    ASSERT_TRUE(
        WaitUntil([&] { return Column(window->playersList(), 0) == QStringList{"alice"}; }));

    window->close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(client.state(), netplay::ClientState::kDisconnected);
    EXPECT_TRUE(WaitUntil([&] { return server.UserNames().empty(); }));
}

}  // namespace
}  // namespace quil
