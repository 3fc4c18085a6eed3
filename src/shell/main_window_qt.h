// The main window: the display, the two-part status bar (field 0 messages, field 1 the frame
// rate), a File menu, and the behaviours of the window itself: keys to the controllers, pause
// while in the background, Escape leaving full screen, the full-screen switch, the saved
// position, and the orderly shut-down when it closes.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <string>

#include "shell/command_line.h"
#include "shell/game_session.h"
#include "shell/screen_saver_qt.h"

namespace quil {

class SdlJoysticks;

inline constexpr const char* kWindowTitle = "Quil 1.2";

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // joysticks may be null (no game controllers).
    MainWindow(GameSession& session, SdlJoysticks* joysticks, CommandLine commandLine);
    ~MainWindow() override;

    // Start-up, once the settings are loaded: the display in windowed mode at the saved scale,
    // the ports' mappings, the screen saver kept off.
    void StartDisplay();
    // Opens a file and starts it (the File > Open path).
    bool OpenFile(const QString& path);
    // File > Close: closes the game, or ends the program under "-exitonclose".
    void CloseCommand();
    // Switches between the window and full screen (with the emulation lock held).
    void ToggleFullscreen();
    bool windowed() const { return !session_.fullscreen(); }

    // Status bar fields 0 and 1 (user-interface thread).
    void SetStatusField(int field, const QString& text);
    QString statusField(int field) const;
    QWidget* display() const { return display_; }
    QLabel* statusLabel(int field) const { return field == 0 ? status0_ : status1_; }
    const CommandLine& commandLine() const { return commandLine_; }

    // Recreates the display widget (after the vertical-sync option changed).
    void RecreateDisplay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenu();
    void InstallMessages();
    void ApplyWindowedSize();
    void UpdateCursor();
    void LayoutStatusBar();
    void SaveMainPosition();
    void Shutdown();
    bool HandleKey(QKeyEvent* event, bool pressed);

    GameSession& session_;
    SdlJoysticks* joysticks_;
    CommandLine commandLine_;
    QWidget* display_ = nullptr;
    QLabel* status0_ = nullptr;
    QLabel* status1_ = nullptr;
    QTimer positionTimer_;
    ScreenSaverInhibitor screenSaver_;
    std::atomic<bool> stretchFullscreen_{false};
    QRect windowedGeometry_;
    bool shutDown_ = false;
};

}  // namespace quil
