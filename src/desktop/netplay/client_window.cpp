#include "desktop/netplay/client_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/ui_text.h"
#include "netplay/kaillera_api.h"
#include "shell/settings.h"

namespace quil {

using namespace quil::netplay;

namespace {

QTreeWidget* MakeList(const QStringList& headers) {
    auto* list = new QTreeWidget;
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(true);
    return list;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The row's user or game id is kept in its first column.
uint32_t IdOf(QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}

}  // namespace

ClientWindow::ClientWindow(KailleraClient& client, std::vector<std::string> games,
                           Settings& settings, QWidget* parent)
    : QWidget(parent), client_(client), settings_(settings) {
    setWindowTitle(kClientWindowTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(new QLabel(UiString("quil.kclient.server", "Server:")));
    server_ = new QLineEdit(
        Q(settings_.kailleraServer.empty() ? "127.0.0.1:27888" : settings_.kailleraServer));
    serverRow->addWidget(server_, 2);
    serverRow->addWidget(new QLabel(UiString("quil.kclient.nick", "Nickname:")));
    nick_ = new QLineEdit(Q(settings_.kailleraNick.empty() ? "Player" : settings_.kailleraNick));
    nick_->setMaxLength(31);
    serverRow->addWidget(nick_, 1);
    serverRow->addWidget(new QLabel(UiString("quil.kclient.connection", "Connection:")));
    connection_ = new QComboBox;
    for (uint8_t type = kLan; type <= kBad; ++type) {
        connection_->addItem(
            UiString(std::string("quil.kclient.connection.") + std::to_string(type),
                     ConnectionName(type)),
            type);
    }
    connection_->setCurrentIndex(std::clamp(settings_.kailleraConnection, 1, 6) - 1);
    serverRow->addWidget(connection_);
    connect_ = new QPushButton(UiString("quil.kclient.connect", "Connect"));
    disconnect_ = new QPushButton(UiString("quil.kclient.disconnect", "Disconnect"));
    ping_ = new QPushButton(UiString("quil.kclient.ping", "Ping"));
    serverRow->addWidget(connect_);
    serverRow->addWidget(disconnect_);
    serverRow->addWidget(ping_);
    layout->addLayout(serverRow);
    status_ = new QLabel(UiString("quil.kclient.notconnected", "Not connected"));
    layout->addWidget(status_);

    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* chatSide = new QWidget;
    auto* chatLayout = new QVBoxLayout(chatSide);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    chatLayout->addWidget(new QLabel(UiString("quil.kclient.chat", "Server chat")));
    chat_ = new QPlainTextEdit;
    chat_->setReadOnly(true);
    chat_->setMaximumBlockCount(2000);
    chatLayout->addWidget(chat_, 1);
    auto* chatRow = new QHBoxLayout;
    chatInput_ = new QLineEdit;
    chatInput_->setMaxLength(1000);
    auto* send = new QPushButton(UiString("quil.kclient.send", "Send"));
    chatRow->addWidget(chatInput_, 1);
    chatRow->addWidget(send);
    chatLayout->addLayout(chatRow);
    splitter->addWidget(chatSide);

    auto* listSide = new QWidget;
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    users_ = MakeList({UiString("quil.kclient.user", "Name"), UiString("quil.kclient.ping", "Ping"),
                       UiString("quil.kclient.status", "Status"),
                       UiString("quil.kclient.connection", "Connection")});
    games_ = MakeList(
        {UiString("quil.kclient.game", "Game"), UiString("quil.kclient.emulator", "Emulator"),
         UiString("quil.kclient.owner", "Owner"), UiString("quil.kclient.players", "Players"),
         UiString("quil.kclient.status", "Status")});
    listLayout->addWidget(new QLabel(UiString("quil.kclient.users", "Users")));
    listLayout->addWidget(users_, 1);
    listLayout->addWidget(new QLabel(UiString("quil.kclient.games", "Games")));
    listLayout->addWidget(games_, 1);
    auto* createRow = new QHBoxLayout;
    gameChoice_ = new QComboBox;
    for (const std::string& g : games) gameChoice_->addItem(Q(g));
    gameChoice_->setMinimumContentsLength(20);
    create_ = new QPushButton(UiString("quil.kclient.create", "Create game"));
    join_ = new QPushButton(UiString("quil.kclient.join", "Join game"));
    createRow->addWidget(gameChoice_, 1);
    createRow->addWidget(create_);
    createRow->addWidget(join_);
    listLayout->addLayout(createRow);
    splitter->addWidget(listSide);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 3);

    gameBox_ = new QGroupBox(UiString("quil.kclient.ingame", "Game"));
    auto* gameLayout = new QGridLayout(gameBox_);
    players_ =
        MakeList({UiString("quil.kclient.user", "Name"), UiString("quil.kclient.ping", "Ping"),
                  UiString("quil.kclient.connection", "Connection")});
    gameLayout->addWidget(players_, 0, 0, 2, 1);
    gameChat_ = new QPlainTextEdit;
    gameChat_->setReadOnly(true);
    gameChat_->setMaximumBlockCount(2000);
    gameLayout->addWidget(gameChat_, 0, 1);
    auto* gameChatRow = new QHBoxLayout;
    gameChatInput_ = new QLineEdit;
    gameChatInput_->setMaxLength(1000);
    auto* gameSend = new QPushButton(UiString("quil.kclient.send", "Send"));
    gameChatRow->addWidget(gameChatInput_, 1);
    gameChatRow->addWidget(gameSend);
    gameLayout->addLayout(gameChatRow, 1, 1);
    auto* gameButtons = new QVBoxLayout;
    start_ = new QPushButton(UiString("quil.kclient.start", "Start"));
    drop_ = new QPushButton(UiString("quil.kclient.drop", "Drop"));
    leave_ = new QPushButton(UiString("quil.kclient.leave", "Leave"));
    kick_ = new QPushButton(UiString("quil.kclient.kick", "Kick"));
    for (QPushButton* b : {start_, drop_, leave_, kick_}) gameButtons->addWidget(b);
    gameButtons->addStretch(1);
    gameLayout->addLayout(gameButtons, 0, 2, 2, 1);
    layout->addWidget(gameBox_, 2);

    QObject::connect(connect_, &QPushButton::clicked, this, [this] { Connect(); });
    QObject::connect(disconnect_, &QPushButton::clicked, this, [this] { Disconnect(); });
    QObject::connect(ping_, &QPushButton::clicked, this, [this] {
        const int ms = KailleraClient::PingServer(server_->text().toStdString(), 2000);
        status_->setText(ms < 0 ? UiString("quil.kclient.noping", "No answer from the server")
                                : UiString("quil.kclient.pinged", "Server ping: %1 ms").arg(ms));
    });
    auto sendChat = [this] {
        if (chatInput_->text().isEmpty()) return;
        client_.SendChat(chatInput_->text().toStdString());
        chatInput_->clear();
    };
    QObject::connect(send, &QPushButton::clicked, this, sendChat);
    QObject::connect(chatInput_, &QLineEdit::returnPressed, this, sendChat);
    auto sendGameChat = [this] {
        if (gameChatInput_->text().isEmpty()) return;
        client_.SendGameChat(gameChatInput_->text().toStdString());
        gameChatInput_->clear();
    };
    QObject::connect(gameSend, &QPushButton::clicked, this, sendGameChat);
    QObject::connect(gameChatInput_, &QLineEdit::returnPressed, this, sendGameChat);
    QObject::connect(create_, &QPushButton::clicked, this, [this] {
        if (gameChoice_->currentIndex() >= 0) {
            client_.CreateGame(gameChoice_->currentText().toStdString());
        }
    });
    QObject::connect(join_, &QPushButton::clicked, this,
                     [this] { client_.JoinGame(IdOf(games_->currentItem())); });
    QObject::connect(games_, &QTreeWidget::itemDoubleClicked, this,
                     [this](QTreeWidgetItem* item) { client_.JoinGame(IdOf(item)); });
    QObject::connect(start_, &QPushButton::clicked, this, [this] { client_.StartGame(); });
    QObject::connect(drop_, &QPushButton::clicked, this, [this] { client_.DropGame(); });
    QObject::connect(leave_, &QPushButton::clicked, this, [this] { client_.LeaveGame(); });
    QObject::connect(kick_, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = players_->currentItem()) {
            client_.Kick(static_cast<uint16_t>(IdOf(item)));
        }
    });

    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_.start(50);
    Refresh();
}

ClientWindow::~ClientWindow() {
    timer_.stop();
}

void ClientWindow::Connect() {
    settings_.kailleraServer = server_->text().trimmed().toStdString();
    settings_.kailleraNick = nick_->text().trimmed().toStdString();
    settings_.kailleraConnection = connection_->currentData().toInt();
    ClientOptions options;
    options.nick = settings_.kailleraNick;
    options.emulator = Infos().appName.empty() ? "Quil 1.2" : Infos().appName;
    options.connection = static_cast<uint8_t>(settings_.kailleraConnection);
    chat_->appendPlainText(UiString("quil.kclient.connecting", "Connecting to %1 ...")
                               .arg(Q(settings_.kailleraServer)));
    client_.Connect(settings_.kailleraServer, options);
    Refresh();
}

void ClientWindow::Disconnect() {
    client_.Disconnect(UiText("quil.kclient.quit", "Quil: leaving"));
    Refresh();
}

void ClientWindow::closeEvent(QCloseEvent* event) {
    if (!left_) {
        left_ = true;
        timer_.stop();
        client_.Disconnect(UiText("quil.kclient.quit", "Quil: leaving"));
        if (closed) closed();
    }
    event->accept();
}

void ClientWindow::AddEvent(const ClientEvent& e) {
    switch (e.kind) {
        case ClientEvent::kServerChat:
            chat_->appendPlainText(Q("<" + e.who + "> " + e.text));
            break;
        case ClientEvent::kGameChat:
            gameChat_->appendPlainText(Q("<" + e.who + "> " + e.text));
            break;
        case ClientEvent::kInfo:
            chat_->appendPlainText(Q("* " + e.who + ": " + e.text));
            break;
        case ClientEvent::kUserJoined:
            chat_->appendPlainText(UiString("quil.kclient.joined", "* %1 joined").arg(Q(e.who)));
            break;
        case ClientEvent::kUserLeft:
            chat_->appendPlainText(
                UiString("quil.kclient.left", "* %1 left: %2").arg(Q(e.who), Q(e.text)));
            break;
        case ClientEvent::kError:
            chat_->appendPlainText(Q("! " + e.text));
            status_->setText(Q(e.text));
            break;
        case ClientEvent::kNotice:
            gameChat_->appendPlainText(Q("* " + (e.who.empty() ? "" : e.who + " ") + e.text));
            break;
    }
}

void ClientWindow::Refresh() {
    for (const ClientEvent& e : client_.TakeEvents()) AddEvent(e);
    if (client_.revision() == shownRevision_) return;
    const LobbyView v = client_.View();
    shownRevision_ = v.revision;
    ShowView(v);
}

void ClientWindow::ShowView(const LobbyView& v) {
    const bool connected = v.state != ClientState::kDisconnected;
    const bool lobby = v.state == ClientState::kLobby;
    const bool inGame = v.state == ClientState::kInGame || v.state == ClientState::kStarting ||
                        v.state == ClientState::kPlaying;
    connect_->setEnabled(!connected);
    disconnect_->setEnabled(connected);
    server_->setEnabled(!connected);
    nick_->setEnabled(!connected);
    connection_->setEnabled(!connected);
    create_->setEnabled(lobby && gameChoice_->count() > 0);
    join_->setEnabled(lobby);
    gameBox_->setEnabled(inGame);
    start_->setEnabled(v.state == ClientState::kInGame && v.owner && v.players.size() >= 2);
    kick_->setEnabled(v.state == ClientState::kInGame && v.owner);
    drop_->setEnabled(v.state == ClientState::kPlaying || v.state == ClientState::kStarting);
    leave_->setEnabled(inGame);

    switch (v.state) {
        case ClientState::kDisconnected:
            break;  // the last error stays shown
        case ClientState::kConnecting:
            status_->setText(
                UiString("quil.kclient.connecting", "Connecting to %1 ...").arg(Q(v.server)));
            break;
        case ClientState::kLobby:
            status_->setText(UiString("quil.kclient.connected", "Connected to %1 as %2")
                                 .arg(Q(v.server), nick_->text()));
            break;
        case ClientState::kInGame:
            status_->setText(UiString("quil.kclient.waiting", "In game: %1").arg(Q(v.gameName)));
            break;
        case ClientState::kStarting:
        case ClientState::kPlaying:
            status_->setText(
                UiString("quil.kclient.playing", "Playing %1 as player %2 of %3 (frame delay %4)")
                    .arg(Q(v.gameName))
                    .arg(v.player)
                    .arg(v.playerCount)
                    .arg(v.frameDelay));
            break;
    }

    users_->clear();
    for (const UserEntry& u : v.users) {
        auto* item =
            new QTreeWidgetItem(users_, {Q(u.name), QString::number(u.ping),
                                         UserStatusName(u.status), ConnectionName(u.connection)});
        item->setData(0, Qt::UserRole, u.id);
    }
    games_->clear();
    for (const GameEntry& g : v.games) {
        auto* item = new QTreeWidgetItem(
            games_, {Q(g.game), Q(g.emulator), Q(g.owner), Q(g.players), GameStatusName(g.status)});
        item->setData(0, Qt::UserRole, g.id);
    }
    players_->clear();
    for (const UserEntry& u : v.players) {
        auto* item = new QTreeWidgetItem(
            players_, {Q(u.name), QString::number(u.ping), ConnectionName(u.connection)});
        item->setData(0, Qt::UserRole, u.id);
    }
    gameBox_->setTitle(inGame ? UiString("quil.kclient.ingame", "Game") + ": " + Q(v.gameName)
                              : UiString("quil.kclient.ingame", "Game"));
}

}  // namespace quil
