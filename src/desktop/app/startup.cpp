#include "desktop/app/startup.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app/main_window.h"
#include "desktop/app/menu_texts.h"
#include "desktop/app/movie_commands.h"
#include "desktop/app/version_check_runner.h"
#include "desktop/audio/audio_device.h"
#include "desktop/dialogs/info_dialogs.h"
#include "desktop/input/joysticks.h"
#include "desktop/netplay/netplay_controller.h"
#include "platform/home_folder.h"
#include "ppu/palette.h"
#include "shell/command_line.h"
#include "shell/game_session.h"
#include "shell/language.h"
#include "shell/messages.h"
#include "video/display_geometry.h"

namespace quil {
namespace {

// SIGINT and SIGTERM close the main window, so that the shut-down (battery RAM, settings) runs
// as it does for the close box. The handler only writes a byte to a pipe the event loop reads.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void CloseOnSignals(MainWindow& window) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Loads the palette the settings name, else the built-in one the option word chooses.
void InstallSettingsPalette(GameSession& session) {
    Settings& s = session.settings;
    s.customPalette = false;
    if (const auto file = CustomPaletteFile(session.home(), s.paletteName)) {
        if (std::FILE* f = std::fopen(file->c_str(), "rb")) {
            s.customPalette = LoadPaletteFile(session.console(), f);
        }
    }
    if (!s.customPalette) InstallPalette(session.console(), (s.options2 & kOptionRgbPalette) != 0);
}

}  // namespace

int RunQuil(int& argc, char** argv) {
    // SDL would otherwise turn SIGINT and SIGTERM into events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quil");
    QApplication::setWindowIcon(QIcon(":/icons/quil-48.png"));
    QGuiApplication::setDesktopFileName("quil");

    const std::filesystem::path home = HomeFolder();
    const std::filesystem::path iniPath = SettingsFilePath(home);
    SdlAudioDevice audioDevice;
    // The movie outlives the session (its frame-end hooks) and the window (its commands).
    std::atomic<MainWindow*> movieWindow{nullptr};
    std::unique_ptr<Movie> movie;
    GameSession session(home, SdlAudioDeviceHooks(audioDevice));
    movie = std::make_unique<Movie>(MovieHostFor(movieWindow, session));
    SdlJoysticks joysticks;

    // Settings come first here (the window's size, its OpenGL format and the palette depend on
    // them); nothing of them is shown before the window opens.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    session.settings =
        LoadSettings(iniPath, SettingsEnvironment{home, screenRect.width(), screenRect.height()});
    // Language files: the home folder's, then those shipped with the program.
    SetLanguageFolders(
        {home / "languages",
         ShippedDataFolder(QCoreApplication::applicationDirPath().toStdString()) / "languages"});
    SelectLanguage(session.settings.language);
    if (session.settings.options2 & (kOptionVsyncWindowed | kOptionTripleBuffering)) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setSwapInterval(1);
        QSurfaceFormat::setDefaultFormat(format);
    }

    // The command line ("-relaunchmce" has no media-centre shell to wait for or return to).
    // A relative file name is made absolute now, before the current folder changes.
    // Its faults are shown as error boxes once the window is on the screen, so that they are not
    // lost on a terminal nobody watches.
    CommandLine commandLine;
    std::vector<std::string> commandLineFaults;
    CommandLineEnvironment commandLineEnv;
    commandLineEnv.errorBox = [&commandLineFaults](const std::string& text) {
        commandLineFaults.push_back(text);
    };
    ParseCommandLine(CommandLineText(argc, argv), commandLine, commandLineEnv);
    if (commandLine.fileName) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(*commandLine.fileName, ec);
        if (!ec) commandLine.fileName = absolute.string();
    }

    // The window, at its saved position or centred, with our own netplay client behind
    // Options > Kaillera....
    MainWindow window(session, &joysticks, commandLine, /*netplayClient=*/true);
    AttachMovieCommands(window, session, *movie);
    NetplayController netplay(window, session);
    movieWindow = &window;
    struct ForgetWindow {
        std::atomic<MainWindow*>& window;
        ~ForgetWindow() { window = nullptr; }
    } forgetWindow{movieWindow};
    const QRect virtualRect = screen ? screen->virtualGeometry() : screenRect;
    WindowPlacementInput placement;
    if (const auto saved = LoadWindowRect(iniPath, "Main")) {
        placement.saved = PixelRect{saved->left, saved->top, saved->right, saved->bottom};
    }
    placement.screenWidth = screenRect.width();
    placement.screenHeight = screenRect.height();
    placement.virtualWidth = virtualRect.x() + virtualRect.width();
    placement.virtualHeight = virtualRect.y() + virtualRect.height();
    const PixelPoint position = InitialWindowPosition(placement);
    window.move(position.x, position.y);

    InstallSettingsPalette(session);
    std::string joystickError;
    if (!joysticks.Start(joystickError)) {
        std::fprintf(stderr, "quil: no game controllers: %s\n", joystickError.c_str());
    }
    window.StartDisplay();
    if (session.settings.options2 & kOptionAudioEnabled) window.StartSound();
    window.setWindowTitle(kWindowTitle);
    std::error_code ec;
    if (!session.settings.lastFolder.empty()) {
        std::filesystem::current_path(session.settings.lastFolder, ec);
    }

    CloseOnSignals(window);
    window.show();
    window.raise();
    window.activateWindow();
    // From the event loop, so that the window is mapped first: the start-up dialog while the
    // option asks for it, then the menus in the chosen language, then the command line's faults
    // and its file (a load's error box opens over the window), or the browser without one.
    const auto afterStartupDialog = [&window, &commandLine, &commandLineFaults] {
        ApplyMenuTexts(*window.menuBar());
        for (const std::string& fault : commandLineFaults) ErrorBox("%s", fault.c_str());
        if (commandLine.fileName) {
            window.OpenFile(QString::fromStdString(*commandLine.fileName));
        } else {
            window.StartBrowser();
        }
    };
    QTimer::singleShot(0, &window, [&window, &session, home, afterStartupDialog] {
        if (!(session.settings.options2 & kOptionShowStartupDialog)) {
            afterStartupDialog();
            return;
        }
        QDialog* startup = NewStartupDialog(&window, session.settings, window.openUrl, home);
        QObject::connect(startup, &QDialog::finished, &window, [&window, afterStartupDialog] {
            QTimer::singleShot(0, &window, afterStartupDialog);
        });
        startup->open();
    });
    // The version check answers later, if at all; nothing here waits for the network.
    VersionCheckRunner versionCheck;
    QObject::connect(
        &versionCheck, &VersionCheckRunner::upgradeAvailable, &window, [&window, &session] {
            NewNewVersionDialog(&window, session.settings.options2, window.openUrl)->open();
        });
    versionCheck.Start(iniPath, session.settings.options2,
                       static_cast<int64_t>(std::time(nullptr)));
    return app.exec();
}

}  // namespace quil
