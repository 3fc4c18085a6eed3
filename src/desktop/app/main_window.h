// The main window: the display, the two-part status bar (field 0 messages, field 1 the frame
// rate), the main menu with its commands, and the behaviours of the window itself: keys to the
// controllers, pause while in the background, Escape leaving full screen, the full-screen
// switch, the saved position, and the orderly shut-down when it closes.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "desktop/app/main_menu.h"
#include "desktop/app/screen_saver.h"
#include "shell/command_line.h"
#include "shell/game_session.h"

namespace quil {

class RomBrowser;
class SdlJoysticks;
class AudioGraphWindow;

inline constexpr const char* kWindowTitle = "Quil 1.2";  // "Quil " + kVersionShort

// A file dialog the commands ask for. Patterns are separated by ';' ("*.qst;*.qs0").
struct FileDialogRequest {
    bool save = false;  // a save dialog asks before overwriting; an open one wants a file
    QString filterName;
    QString patterns;
    QString folder;
    QString proposedName;
    QString defaultSuffix;
};

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // joysticks may be null (no game controllers). netplayClient: whether a netplay client is
    // loaded (without one "&Kaillera..." is left out of the menu).
    MainWindow(GameSession& session, SdlJoysticks* joysticks, CommandLine commandLine,
               bool netplayClient = true);
    ~MainWindow() override;

    // Start-up, once the settings are loaded: the display in windowed mode at the saved scale,
    // the ports' mappings, the screen saver kept off.
    void StartDisplay();
    // Sound start (at start-up and from Options > Audio): the "Enabled" mark follows the
    // outcome.
    bool StartSound();
    // Opens a file and starts it (the File > Open path); the menus follow the outcome.
    bool OpenFile(const QString& path);
    // File > Close: closes the game, or ends the program under "-exitonclose".
    void CloseCommand();
    // Stops the game and puts the menus back to the state without a game.
    void CloseGame();
    // Switches between the window and full screen (with the emulation lock held).
    void ToggleFullscreen();
    bool windowed() const { return !session_.fullscreen(); }

    // Every menu and accelerator command. lParam is 0 for menu and accelerator commands.
    void HandleCommand(int id, intptr_t lParam = 0);
    // Slot menu texts (with file times while a game is loaded) and the enabling table for the
    // program state.
    void UpdateMenuEnabling(bool loaded, bool nsf);
    // Relabels the slot menu with file times (after a quick save).
    void RefreshSlotMenu();
    // 0 none, 1 a netplay game is running, 2 a peer dropped; the menus follow.
    void SetNetplayActive(int state);
    int netplayActive() const { return netplayActive_; }

    MainMenu& menu() const { return *menu_; }
    // The action of a command whose work belongs to another unit (movies, cheats, dialogs,
    // browser): run by HandleCommand with its lParam. Until one is set the command does
    // nothing.
    using CommandAction = std::function<void(intptr_t lParam)>;
    void SetCommandAction(int id, CommandAction action);
    // Whether a movie file is open (Movie Stop / Movie Record enabling); none: never.
    std::function<bool()> movieFileOpen;
    // Opens an address in the web browser (Help > Contents).
    std::function<bool(const QUrl&)> openUrl;
    // The file dialogs; the chosen path, or empty when cancelled.
    std::function<QString(const FileDialogRequest&)> chooseFile;

    // Status bar fields 0 and 1 (user-interface thread).
    void SetStatusField(int field, const QString& text);
    QString statusField(int field) const;
    QWidget* display() const { return display_; }
    QLabel* statusLabel(int field) const { return field == 0 ? status0_ : status1_; }
    const CommandLine& commandLine() const { return commandLine_; }

    // Recreates the display widget (after the vertical-sync option changed).
    void RecreateDisplay();

    // The ROM browser in place of the picture while no game runs: the window becomes resizable
    // at its saved "Browser" rectangle and the directory items are enabled; an empty list is
    // filled (keeping the cache). Nothing happens in the "Do not show" view.
    void ShowBrowser();
    // Back to the picture: the directory items grayed, the window at the picture's size.
    void HideBrowser();
    // At start-up without a file: the browser, or in the "Do not show" view the directory
    // items grayed.
    void StartBrowser();
    // After the view setting changed: the browser in its new look, or hidden.
    void ApplyBrowserView();
    bool browserShown() const { return browserShown_; }
    RomBrowser* browser() const { return browser_; }
    // Change Directory's folder picker, starting at a folder: the chosen one, empty when
    // cancelled.
    std::function<QString(const QString& start)> chooseFolder;
    // Change Artwork's picture dialog: the chosen file, empty when cancelled.
    std::function<QString()> chooseArtwork;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void InstallMessages();
    void InstallSessionHooks();
    void SyncMenuWithSettings();
    void ApplyWindowedSize();
    void UpdateCursor();
    void LayoutStatusBar();
    void SaveMainPosition();
    void Shutdown();
    bool HandleKey(QKeyEvent* event, bool pressed);
    void ResetMenusWithoutGame();
    void CreateBrowser();
    void SetResizable(bool resizable);
    void SetDirectoryItemsEnabled(bool enabled);
    void RebuildRecentMenus();
    void AddToRecentLists(const std::string& path);
    void PostCommand(int id, intptr_t lParam);
    // The browser's "Cheats..." and "Rom Info...": the game is loaded without starting, the
    // command's dialog runs, and the game is closed again.
    void BrowserCheats(const QString& path);
    void BrowserRomInfo(const QString& path);

    // Commands (menu_commands.cpp).
    void OpenCommand();
    void OpenRecentFile(int id);
    void CaptureImage();
    void SoundRecord();
    void SoundStop();
    void ResetCommand();
    void PauseCommand();
    void StateCommand(uint32_t request);
    void SelectSlot(int id, char character);
    void RewindOptionsCommand();
    void AudioEnabledCommand();
    void StereoCommand();
    void VideoCommand();
    void ContentsCommand();
    void InputCommand();
    void MixerCommand();
    // Opens the audio graph; false when it is open already.
    bool OpenAudioGraph();
    void ApplyInputLive();
    void ChangeDirectoryCommand();
    void RefreshDirectoryCommand(intptr_t lParam);
    void OpenRecentDir(int id);
    // Shell dialogs (shell_dialog_commands.cpp).
    void InfoCommand();
    void SettingsCommand();
    void AboutCommand();
    std::string ChooseStateFile(bool save);
    QString RunFileDialog(const FileDialogRequest& request);
    void ShowSoundStatus();

    GameSession& session_;
    SdlJoysticks* joysticks_;
    CommandLine commandLine_;
    MainMenu* menu_ = nullptr;
    QWidget* display_ = nullptr;
    QLabel* status0_ = nullptr;
    QLabel* status1_ = nullptr;
    QTimer positionTimer_;
    ScreenSaverInhibitor screenSaver_;
    std::atomic<bool> stretchFullscreen_{false};
    QRect windowedGeometry_;
    std::map<int, CommandAction> commandActions_;
    int netplayActive_ = 0;
    // A state file dialog is open; closing the window waits for it (the emulation thread may
    // be waiting for its answer, or the dialog may run with the emulation lock held).
    int stateDialogs_ = 0;
    bool soundFailureShown_ = false;  // "No sound device" is said once a run
    bool closePending_ = false;
    bool shutDown_ = false;
    QPointer<AudioGraphWindow> graph_;
    RomBrowser* browser_ = nullptr;
    bool browserShown_ = false;
    bool directoryItemsEnabled_ = true;
};

}  // namespace quil
