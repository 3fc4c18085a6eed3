#include "desktop/app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include "desktop/app/slot_thumbnails.h"
#include "desktop/audio/audio_graph_window.h"
#include "desktop/cheats/cheat_search_window.h"
#include "desktop/display/display_widget.h"
#include "desktop/input/joysticks.h"
#include "input/scan_codes.h"
#include "platform/home_folder.h"
#include "ppu/palette.h"
#include "shell/language.h"
#include "shell/menu_table.h"
#include "shell/messages.h"
#include "video/display_geometry.h"

namespace quil {
namespace {

// The key the settings name for rewinding ("\\" by default), compared without modifiers.
bool IsRewindKey(const QKeyEvent* event, const std::string& name) {
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(name));
    return !sequence.isEmpty() && sequence[0].key() == event->key();
}

constexpr int kPositionSaveDelayMs = 300;

bool VsyncWanted(const Settings& s, bool fullscreen) {
    return fullscreen ? (s.options2 & kOptionTripleBuffering) != 0
                      : (s.options2 & kOptionVsyncWindowed) != 0;
}

// The slot menu's labels with "Default" in the selected language ("Slot 0" to "Slot 9" are never
// translated), so that relabelling after a load keeps the translated item.
std::array<std::string, kStateSlotCount> SlotLabels(const Console& c, bool withTimes) {
    std::array<std::string, kStateSlotCount> labels = SlotMenuLabels(c, withTimes);
    constexpr std::string_view kDefault = "Default";
    if (labels[0].starts_with(kDefault)) {
        labels[0].replace(0, kDefault.size(), UiText("quil.system.default", kDefault));
    }
    return labels;
}

}  // namespace

MainWindow::MainWindow(GameSession& session, SdlJoysticks* joysticks, CommandLine commandLine,
                       bool netplayClient)
    : session_(session), joysticks_(joysticks), commandLine_(std::move(commandLine)) {
    setWindowTitle(QString());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    central->setObjectName("central");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    central->setStyleSheet("#central { background: black; }");
    setCentralWidget(central);

    status0_ = new QLabel(this);
    status1_ = new QLabel(this);
    status0_->setObjectName("status0");
    status1_->setObjectName("status1");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(status0_);
    statusBar()->addWidget(status1_, 1);

    MainMenuOptions menuOptions;
    menuOptions.netplayClient = netplayClient;
    menuOptions.disableStateKeys = commandLine_.disableStateKeys;
    menu_ = new MainMenu(menuBar(), this, menuOptions);
    connect(menu_, &MainMenu::command, this, [this](int id) { HandleCommand(id); });
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    chooseFile = [this](const FileDialogRequest& request) { return RunFileDialog(request); };
    SyncMenuWithSettings();
    UpdateMenuEnabling(false, false);
    CreateBrowser();

    InstallMessages();
    InstallSessionHooks();

    positionTimer_.setSingleShot(true);
    positionTimer_.setInterval(kPositionSaveDelayMs);
    connect(&positionTimer_, &QTimer::timeout, this, [this] { SaveMainPosition(); });
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    Shutdown();
    InstallMessageSink({});
}

void MainWindow::SyncMenuWithSettings() {
    // The marks the settings decide; Default slot and Limit FPS start checked, Pause does not.
    const uint32_t o = session_.settings.options2;
    CheckRegionItem(*menu_, OptionField(o, kOptionRegion));
    menu_->SetChecked(kCmdAudioEnabled, (o & kOptionAudioEnabled) != 0);
    menu_->SetChecked(kCmdStereo, (o & kOptionStereo) != 0);
    CheckSlotItem(*menu_, 0);
    menu_->SetChecked(kCmdLimitFps, session_.limitFps());
    menu_->SetChecked(kCmdPause, false);
}

void MainWindow::InstallSessionHooks() {
    QPointer<MainWindow> self(this);
    session_.postToUi = [self](std::function<void()> work) {
        if (!self) return;
        QMetaObject::invokeMethod(self.data(), std::move(work), Qt::QueuedConnection);
    };
    session_.chooseStateFile = [this](bool save) { return ChooseStateFile(save); };
    session_.slotFilesChanged = [self] {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) self->RefreshSlotMenu();
            },
            Qt::AutoConnection);
    };
    session_.started = [this](bool) {
        // Runs on this thread inside the load; the full-screen switch waits for the load to end.
        QMetaObject::invokeMethod(
            this,
            [this] {
                UpdateCursor();
                if ((session_.settings.options2 & kOptionFullscreenOnOpen) && windowed() &&
                    netplayActive_ == 0) {
                    HandleCommand(kCmdFullscreen);
                }
            },
            Qt::QueuedConnection);
    };
    // The search window belongs to the game whose RAM it searches.
    session_.closingGame = [] { CloseCheatSearch(); };
    session_.loaded = [this](const std::string& path, bool nsf) {
        AddToRecentLists(path);
        HideBrowser();
        ResetMenusWithoutGame();
        UpdateMenuEnabling(true, nsf);
    };
}

void MainWindow::InstallMessages() {
    QPointer<MainWindow> self(this);
    MessageSink sink;
    sink.setStatusText = [self](int field, const std::string& text) {
        if (!self) return;
        const QString q = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            self.data(),
            [self, field, q] {
                if (self) self->SetStatusField(field, q);
            },
            Qt::AutoConnection);
    };
    sink.showMessage = [self, this](const std::string& text) {
        if (!self) return;
        if (session_.fullscreen()) {
            session_.presenter().message().Show(text);
        } else {
            const QString q = QString::fromStdString(text);
            QMetaObject::invokeMethod(
                self.data(),
                [self, q] {
                    if (self) self->SetStatusField(0, q);
                },
                Qt::AutoConnection);
        }
    };
    sink.errorBox = [](const std::string& text) {
        const QString q = QString::fromStdString(text);
        const auto show = [q] {
            QMessageBox box(QMessageBox::Critical, "Error", q, QMessageBox::Ok);
            box.exec();
        };
        if (QThread::currentThread() == qApp->thread()) {
            show();
        } else {
            QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
        }
    };
    InstallMessageSink(std::move(sink));
}

void MainWindow::SetStatusField(int field, const QString& text) {
    (field == 0 ? status0_ : status1_)->setText(text);
}

QString MainWindow::statusField(int field) const {
    return (field == 0 ? status0_ : status1_)->text();
}

void MainWindow::StartDisplay() {
    Settings& s = session_.settings;
    stretchFullscreen_ = (s.options2 & kOptionStretchFullscreen) != 0;
    session_.ApplySettings();
    RecreateDisplay();
    ApplyWindowedSize();
    if (joysticks_) joysticks_->AttachTo(session_.input());
    screenSaver_.Inhibit();
}

void MainWindow::RecreateDisplay() {
    std::unique_lock<std::mutex> lock(session_.thread().emulationLock(), std::defer_lock);
    if (session_.gameRunning()) lock.lock();
    session_.presenter().frameReady = nullptr;
    if (display_) {
        centralWidget()->layout()->removeWidget(display_);
        display_->deleteLater();
    }
    DisplayContext context{&session_.presenter(), &session_.input(), &stretchFullscreen_};
    display_ = CreateDisplayWidget(context, VsyncWanted(session_.settings, session_.fullscreen()),
                                   centralWidget());
    centralWidget()->layout()->addWidget(display_);
    if (browserShown_) display_->hide();
    if (session_.fullscreen()) {
        display_->setMinimumSize(1, 1);
    } else {
        const PixelSize size = WindowedPictureSize(
            static_cast<int>(OptionField(session_.settings.options2, kOptionWindowedSize)) + 1);
        display_->setFixedSize(size.width, size.height);
    }
    UpdateCursor();
}

void MainWindow::ApplyWindowedSize() {
    const PixelSize size = WindowedPictureSize(
        static_cast<int>(OptionField(session_.settings.options2, kOptionWindowedSize)) + 1);
    display_->setFixedSize(size.width, size.height);
    // While the browser is shown the window keeps its own size; the picture's size applies when
    // a game starts.
    if (browserShown_) return;
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

void MainWindow::UpdateCursor() {
    if (!display_) return;
    const bool zapper = session_.input().port(1).deviceType == kDeviceZapper;
    if (zapper && session_.gameRunning()) {
        SetDisplayCursor(display_, DisplayCursor::kGunSight);
    } else if (session_.fullscreen()) {
        SetDisplayCursor(display_, DisplayCursor::kHidden);
    } else {
        SetDisplayCursor(display_, DisplayCursor::kArrow);
    }
}

bool MainWindow::OpenFile(const QString& path) {
    const bool ok = session_.OpenFile(path.toStdString());
    // A load closes the running game first; after a failure nothing is loaded any more.
    if (!ok && !session_.gameLoaded()) {
        ResetMenusWithoutGame();
        UpdateMenuEnabling(false, false);
        ShowBrowser();
    }
    return ok;
}

void MainWindow::ResetMenusWithoutGame() {
    if (!windowed()) ToggleFullscreen();
    UpdateCursor();
    menu_->SetChecked(kCmdPause, false);
    // The new game (or none) saves to the Default slot, so its mark goes back there.
    CheckSlotItem(*menu_, 0);
}

void MainWindow::CloseGame() {
    session_.CloseGame();
    ResetMenusWithoutGame();
    UpdateMenuEnabling(false, false);
    if (!shutDown_) ShowBrowser();
}

void MainWindow::CloseCommand() {
    CloseGame();
    SetStatusField(0, QString());
    SetStatusField(1, QString());
    // Frame-rate texts the stopped thread posted before it ended arrive after this; empty the
    // fields once more behind them.
    QPointer<MainWindow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->session_.gameLoaded()) {
                self->SetStatusField(0, QString());
                self->SetStatusField(1, QString());
            }
        },
        Qt::QueuedConnection);
    if (commandLine_.exitOnClose) close();
}

void MainWindow::SetNetplayActive(int state) {
    netplayActive_ = state;
    session_.netplayActive = state != 0;
    UpdateMenuEnabling(session_.gameLoaded(), session_.nsfPlaying());
}

void MainWindow::UpdateMenuEnabling(bool loaded, bool nsf) {
    SetSlotLabels(*menu_, SlotLabels(session_.console(), loaded));
    ShowSlotThumbnails(*menu_, session_.console(), loaded);
    ApplyMenuEnabling(*menu_, ProgramState(loaded, nsf, netplayActive_ != 0),
                      movieFileOpen && movieFileOpen());
    // A sound capture still running keeps its Stop item (the table grays it).
    if (session_.soundCapturing()) {
        menu_->SetEnabled(kCmdSoundStop, true);
        menu_->SetEnabled(kCmdSoundRecord, false);
    }
    // An AVI capture's sound format is fixed while it runs.
    if (session_.aviCapturing()) menu_->SetEnabled(kCmdStereo, false);
}

void MainWindow::RefreshSlotMenu() {
    SetSlotLabels(*menu_, SlotLabels(session_.console(), session_.gameLoaded()));
    ShowSlotThumbnails(*menu_, session_.console(), session_.gameLoaded());
}

void MainWindow::SetCommandAction(int id, CommandAction action) {
    commandActions_[id] = std::move(action);
}

void MainWindow::ToggleFullscreen() {
    std::unique_lock<std::mutex> lock(session_.thread().emulationLock(), std::defer_lock);
    if (session_.gameRunning()) lock.lock();
    const bool toFullscreen = windowed();
    const bool vsyncChanges = VsyncWanted(session_.settings, toFullscreen) !=
                              VsyncWanted(session_.settings, !toFullscreen);
    if (toFullscreen) {
        windowedGeometry_ = geometry();
        session_.SetFullscreen(true);
        menuBar()->hide();
        statusBar()->hide();
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        display_->setMinimumSize(1, 1);
        display_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
    } else {
        session_.SetFullscreen(false);
        showNormal();
        menuBar()->show();
        statusBar()->show();
        ApplyWindowedSize();
        if (windowedGeometry_.isValid()) move(windowedGeometry_.topLeft());
    }
    if (session_.gameLoaded()) RebuildHostColours(session_.console());
    if (lock.owns_lock()) lock.unlock();
    if (vsyncChanges) RecreateDisplay();
    UpdateCursor();
}

bool MainWindow::HandleKey(QKeyEvent* event, bool pressed) {
    if (!event->isAutoRepeat()) {
        session_.input().SetKey(ScanCodeForX11Keycode(event->nativeScanCode()), pressed);
        if (IsRewindKey(event, session_.settings.rewindKey)) session_.SetRewindHeld(pressed);
    }
    if (!pressed && event->key() == Qt::Key_Escape && !windowed()) {
        ToggleFullscreen();
        return true;
    }
    if (pressed && !event->isAutoRepeat()) {
        switch (event->key()) {
            case Qt::Key_MediaStop:
                if (menu_->Enabled(kCmdClose)) HandleCommand(kCmdClose);
                return true;
            case Qt::Key_MediaPlay:
            case Qt::Key_MediaPause:
            case Qt::Key_MediaTogglePlayPause:
                if (menu_->Enabled(kCmdPause)) HandleCommand(kCmdPause);
                return true;
            default:
                break;
        }
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Each key event reaches the filter once per widget it is offered to; take it at the
        // widget that has it first (the focus widget, or the window itself). Presses count
        // only in this window; a release counts wherever it lands (a menu, a dialog), so that
        // no key stays held.
        const bool first =
            widget && (widget == QApplication::focusWidget() || widget == widget->window() ||
                       QApplication::focusWidget() == nullptr);
        auto* key = static_cast<QKeyEvent*>(event);
        if (first && widget->window() == this) {
            if (HandleKey(key, type == QEvent::KeyPress)) return true;
        } else if (first && type == QEvent::KeyRelease && !key->isAutoRepeat()) {
            session_.input().SetKey(ScanCodeForX11Keycode(key->nativeScanCode()), false);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) session_.windowMinimised = isMinimized();
    if (event->type() == QEvent::ActivationChange) {
        EmulationThread& thread = session_.thread();
        if (isActiveWindow()) {
            const bool wasSuspended = thread.threadSuspended();
            const bool userPaused = thread.pauseChecked();
            thread.FocusGained();
            if (wasSuspended && !userPaused) SetStatusField(0, QString());
        } else {
            session_.input().ReleaseAllKeys();
            session_.input().SetTrigger(false);
            session_.SetRewindHeld(false);
            thread.FocusLost((session_.settings.options2 & kOptionSleepInBackground) != 0,
                             netplayActive_ != 0);
        }
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (windowed() && isVisible() && !isMinimized()) positionTimer_.start();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (windowed()) positionTimer_.start();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutStatusBar();
    if (windowed() && isVisible() && !isMinimized()) positionTimer_.start();
}

void MainWindow::LayoutStatusBar() {
    // Field 0 ends at W - trunc(W * 0.25); field 1 takes the rest.
    const int w = width();
    const int end0 = w - static_cast<int>(w * 0.25);
    status0_->setFixedWidth(std::max(0, end0 - 8));
}

void MainWindow::SaveMainPosition() {
    if (!windowed() || isMinimized()) return;
    const QRect r = frameGeometry();
    const WindowRect rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    SaveWindowRect(SettingsFilePath(session_.home()), "Main", rect);
    if (browserShown_) SaveWindowRect(SettingsFilePath(session_.home()), "Browser", rect);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (stateDialogs_ > 0) {
        // Closed once the state file dialog is answered.
        closePending_ = true;
        event->ignore();
        return;
    }
    Shutdown();
    event->accept();
}

void MainWindow::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (positionTimer_.isActive()) {
        positionTimer_.stop();
        SaveMainPosition();
    }
    CloseGame();
    session_.postToUi = nullptr;
    session_.chooseStateFile = nullptr;
    session_.slotFilesChanged = nullptr;
    session_.started = nullptr;
    session_.loaded = nullptr;
    session_.closingGame = nullptr;
    if (!SaveSettings(session_.SettingsToSave(), SettingsFilePath(session_.home()))) {
        ErrorBox("%s", kSaveSettingsFailed);
    }
    // The graph stops feeding before the sound output goes.
    delete graph_.data();
    session_.presenter().frameReady = nullptr;
    if (joysticks_) {
        session_.input().pollControllers = nullptr;
        session_.input().readController = nullptr;
        joysticks_->Stop();
    }
    session_.Shutdown();
    screenSaver_.Release();
}

}  // namespace quil
