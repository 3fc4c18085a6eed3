// The netplay client's window, "Kaillera Client v0.9": the server to connect to (remembered with
// the nickname and connection type), the lobby's users and games, the server chat with its
// joins, leaves and information lines, creating and joining games, and inside a game its
// players, its chat and Start, Drop, Leave and Kick.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "netplay/kaillera_client.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QGroupBox;

namespace quil {

struct Settings;

class ClientWindow : public QWidget {
public:
    // games: the netplay game list offered in Create game. The settings' server, nickname and
    // connection type fill the fields and keep what the user connects with.
    ClientWindow(netplay::KailleraClient& client, std::vector<std::string> games,
                 Settings& settings, QWidget* parent = nullptr);
    ~ClientWindow() override;

    // Runs after the window has closed (and left the server).
    std::function<void()> closed;

    // Reads the client's lobby and events now (the timer does it every 50 ms).
    void Refresh();

    QLineEdit* serverField() const { return server_; }
    QLineEdit* nickField() const { return nick_; }
    QPushButton* connectButton() const { return connect_; }
    QComboBox* gameChoice() const { return gameChoice_; }
    QPushButton* createButton() const { return create_; }
    QTreeWidget* usersList() const { return users_; }
    QTreeWidget* gamesList() const { return games_; }
    QTreeWidget* playersList() const { return players_; }
    QPlainTextEdit* chatView() const { return chat_; }
    QLabel* statusLine() const { return status_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Connect();
    void Disconnect();
    void ShowView(const netplay::LobbyView& v);
    void AddEvent(const netplay::ClientEvent& e);

    netplay::KailleraClient& client_;
    Settings& settings_;
    QTimer timer_;
    uint64_t shownRevision_ = ~uint64_t{0};
    bool left_ = false;

    QLineEdit* server_ = nullptr;
    QLineEdit* nick_ = nullptr;
    QComboBox* connection_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    QPushButton* ping_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* chat_ = nullptr;
    QLineEdit* chatInput_ = nullptr;
    QTreeWidget* users_ = nullptr;
    QTreeWidget* games_ = nullptr;
    QComboBox* gameChoice_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* join_ = nullptr;
    QGroupBox* gameBox_ = nullptr;
    QTreeWidget* players_ = nullptr;
    QPlainTextEdit* gameChat_ = nullptr;
    QLineEdit* gameChatInput_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* drop_ = nullptr;
    QPushButton* leave_ = nullptr;
    QPushButton* kick_ = nullptr;
};

}  // namespace quil
