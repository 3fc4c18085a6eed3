// The command handler of the main window: what every menu item and accelerator does.
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "core/state_requests.h"
#include "core/state_slots.h"
#include "desktop/app/main_window.h"
#include "desktop/audio/audio_graph_window.h"
#include "desktop/audio/mixer_dialog.h"
#include "desktop/cheats/cheat_search_window.h"
#include "desktop/cheats/cheats_dialog.h"
#include "desktop/dialogs/rewind_options_dialog.h"
#include "desktop/dialogs/video_options_dialog.h"
#include "desktop/input/input_config_dialog.h"
#include "desktop/ui_text.h"
#include "input/movie.h"
#include "shell/manual_file.h"
#include "shell/menu_table.h"
#include "shell/messages.h"
#include "shell/recent_list.h"
#include "shell/status_texts.h"
#include "shell/version.h"
#include "video/bmp_writer.h"

namespace quil {

namespace {

// Only the last component of the path is kept, so the recording status shows the file's name
// without its folder.
QString FileTitle(const QString& path) {
    return QFileInfo(path).fileName();
}

// When Qt reports no writable folder of that kind, the result is an empty string and the user's
// home folder is used in its place, so a dialog never starts with an empty directory.
QString StandardFolder(QStandardPaths::StandardLocation where) {
    const QString folder = QStandardPaths::writableLocation(where);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// Qt reads a filter's patterns from its last parenthesised part, separated by blanks. A name
// whose own parentheses say something else ("*.nes, *.nsf") gets the real patterns appended,
// and the dialog is told to hide that appended part.
QString QtNameFilter(const QString& name, const QString& patterns, bool& hideDetails) {
    QString blanks = patterns;
    blanks.replace(';', ' ');
    // For example, name "Nintendo Roms (*.nes, *.nsf, *.zip)" with patterns "*.nes;*.nsf;*.zip"
    // does not end with "(*.nes *.nsf *.zip)" because of its commas, so that part is appended and
    // hidden. "Waveform (*.wav)" with "*.wav" already ends with "(*.wav)" and is returned
    // unchanged, with the details shown.
    hideDetails = !name.endsWith("(" + blanks + ")");
    return hideDetails ? name + " (" + blanks + ")" : name;
}

}  // namespace

// Builds a modal Qt dialog from the request. A save dialog accepts any name, and an open dialog
// accepts only an existing file. The result is the first selected path, or an empty string on
// cancel or when nothing is selected.
QString MainWindow::RunFileDialog(const FileDialogRequest& r) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    bool hideDetails = false;
    dialog.setNameFilter(QtNameFilter(r.filterName, r.patterns, hideDetails));
    dialog.setOption(QFileDialog::HideNameFilterDetails, hideDetails);
    // Empty request fields leave Qt's defaults in place: the dialog's own starting folder, no
    // proposed name and no added suffix.
    if (!r.folder.isEmpty()) dialog.setDirectory(r.folder);
    if (!r.proposedName.isEmpty()) dialog.selectFile(r.proposedName);
    if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
    // Wide enough for the detail view's size, type and date columns.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 480)));
    // exec() blocks in a nested event loop, so other window events can be handled before this
    // returns.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

// Dispatch runs in a fixed order. First come the fixed ids in the switch, then the state-slot
// commands, the recent-file range, the recent-folder range and the registered actions. Last, a
// status message is shown for ids that are in the main menu table. Any other id is ignored. lParam
// matters only to Refresh Directory and to registered actions.
void MainWindow::HandleCommand(int id, intptr_t lParam) {
    switch (id) {
        case kCmdExit:
            close();
            return;
        case kCmdOpen:
            // Open, Cheats and Settings are ignored in full screen; they act only while
            // windowed().
            if (windowed()) OpenCommand();
            return;
        case kCmdClose:
            CloseCommand();
            return;
        case kCmdCaptureImage:
            CaptureImage();
            return;
        case kCmdSoundRecord:
            SoundRecord();
            return;
        case kCmdSoundStop:
            SoundStop();
            return;
        case kCmdReset:
            ResetCommand();
            return;
        case kCmdPause:
            PauseCommand();
            return;
        case kCmdStep:
            session_.thread().Step();
            return;
        case kCmdSaveState:
            StateCommand(kRequestSaveState);
            return;
        case kCmdRestoreState:
            StateCommand(kRequestRestoreState);
            return;
        case kCmdSaveStateAs:
            StateCommand(kRequestSaveStateAs);
            return;
        case kCmdRestoreStateFrom:
            StateCommand(kRequestRestoreFrom);
            return;
        case kCmdLimitFps:
            // The value ToggleCheck gives for the item is handed to the session, so the frame
            // limit follows the menu mark.
            session_.SetLimitFps(ToggleCheck(*menu_, kCmdLimitFps));
            return;
        case kCmdRegionNtsc:
        case kCmdRegionPal:
        case kCmdRegionAutomatic:
            // Used at the next open.
            SelectRegion(*menu_, id, session_.settings.options2);
            return;
        case kCmdFullscreen:
            ToggleFullscreen();
            return;
        case kCmdVideo:
            VideoCommand();
            return;
        case kCmdAudioEnabled:
            AudioEnabledCommand();
            return;
        case kCmdStereo:
            StereoCommand();
            return;
        case kCmdContents:
            ContentsCommand();
            return;
        case kCmdInput:
            InputCommand();
            return;
        case kCmdMixer:
            MixerCommand();
            return;
        case kCmdGraph:
            OpenAudioGraph();
            return;
        case kCmdHomepage:
            // Without an openUrl callback the command does nothing.
            if (openUrl) openUrl(QUrl(QString::fromLatin1(kHomepageUrl)));
            return;
        case kCmdDebugger:
            return;
        case kCmdCheatSearch:
            // Cheat search opens only with a game loaded that is not an NSF being played.
            if (session_.gameLoaded() && !session_.nsfPlaying()) OpenCheatSearch(session_);
            return;
        case kCmdChangeDirectory:
            ChangeDirectoryCommand();
            return;
        case kCmdRefreshDirectory:
            RefreshDirectoryCommand(lParam);
            return;
        case kCmdRewindOptions:
            RewindOptionsCommand();
            return;
        case kCmdCheats:
            if (windowed()) OpenCheatsDialog(this, session_);
            return;
        case kCmdSettings:
            if (windowed()) SettingsCommand();
            return;
        case kCmdInfo:
            InfoCommand();
            return;
        case kCmdAbout:
            AboutCommand();
            return;
        default:
            break;
    }
    // A negative index means the id is not a slot command. Otherwise the slot index is turned into
    // the slot's character for the console.
    if (const int slot = SlotIndexOfCommand(id); slot >= 0) {
        SelectSlot(id, SlotCharacter(slot));
        return;
    }
    // Both ends of each range are inclusive.
    if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast) {
        OpenRecentFile(id);
        return;
    }
    if (id >= kCmdRecentDirFirst && id <= kCmdRecentDirLast) {
        OpenRecentDir(id);
        return;
    }
    // Commands carried out by other units (movies, cheats, the browser, the dialogs).
    if (const auto it = commandActions_.find(id); it != commandActions_.end() && it->second) {
        // An entry holding an empty std::function is passed over, so the id falls through to the
        // menu-table check below.
        it->second(lParam);
        return;
    }
    // A menu command whose window is still to be written says so instead of doing nothing.
    const auto entries = MainMenuEntries();
    // Only ids found in MainMenuEntries() produce the status text. An id missing from the table
    // leaves the status bar as it was.
    if (std::any_of(entries.begin(), entries.end(),
                    [id](const MenuEntry& e) { return e.id == id; })) {
        SetStatusField(0, UiString("quil.status.notavailable", "Not available yet"));
    }
}

// The dialog starts in the saved last folder. With no chooseFile callback, or on cancel, the path
// is empty and nothing is opened.
void MainWindow::OpenCommand() {
    FileDialogRequest r;
    r.filterName = "Nintendo Roms (*.nes, *.nsf, *.zip)";
    r.patterns = "*.nes;*.nsf;*.zip";
    r.folder = QString::fromStdString(session_.settings.lastFolder);
    const QString path = chooseFile ? chooseFile(r) : QString();
    if (!path.isEmpty()) OpenFile(path);
}

// The matching action is found by the id stored in its data. When no action matches, or no path
// can be read from its text, nothing is opened.
void MainWindow::OpenRecentFile(int id) {
    QMenu* recent = menu_->recentFilesMenu();
    if (!recent) return;
    for (QAction* a : recent->actions()) {
        if (a->data().toInt() != id) continue;
        // The item reads "<number> <path>".
        const std::string path = RecentMenuPath(a->text().toStdString());
        if (!path.empty()) OpenFile(QString::fromStdString(path));
        return;
    }
}

// The screenshot request is always raised on the thread first. While a game runs, it is left
// pending for the frame path. Otherwise it is taken back off the thread and served here at once
// from the last rendered pixels, so it is not served a second time later.
void MainWindow::CaptureImage() {
    EmulationThread& thread = session_.thread();
    thread.Request(kRequestScreenshot);
    if (session_.gameRunning()) return;  // the next presented frame takes it
    thread.TakeRequests(kRequestScreenshot);
    FramePresenter& p = session_.presenter();
    const std::string text =
        CaptureScreenshot(p.renderPixels(), kRenderPitch, kRenderDepth, p.screenshotFolder);
    SetStatusField(0, QString::fromStdString(text));
}

void MainWindow::SoundRecord() {
    // Recording needs the audio-enabled option. Without it the command returns before any dialog.
    if (!(session_.settings.options2 & kOptionAudioEnabled)) return;
    FileDialogRequest r;
    r.save = true;
    r.filterName = "Waveform (*.wav)";
    r.patterns = "*.wav";
    r.folder = StandardFolder(QStandardPaths::MusicLocation);
    const QString path = chooseFile ? chooseFile(r) : QString();
    if (path.isEmpty()) return;
    // If the capture cannot begin, the menus and the status bar stay as they were.
    if (!session_.BeginSoundCapture(std::filesystem::path(path.toStdString()))) return;
    // Record and Stop are switched as a pair, so only one of the two is enabled while a capture
    // runs.
    menu_->SetEnabled(kCmdSoundStop, true);
    menu_->SetEnabled(kCmdSoundRecord, false);
    SetStatusField(0, QString::fromStdString(
                          MovieStatusText(RecordingStatusText(), FileTitle(path).toStdString())));
}

// The capture is ended without checking whether one was running, and the menus go back to Record
// enabled and Stop grayed.
void MainWindow::SoundStop() {
    session_.EndSoundCapture();
    menu_->SetEnabled(kCmdSoundStop, false);
    menu_->SetEnabled(kCmdSoundRecord, true);
    SetStatusField(
        0, QString::fromStdString(MovieStatusText(RecordingStatusText(), CompleteStatusText())));
}

// The pause mark is cleared and Step is grayed before the reset, so the menus show the unpaused
// state.
void MainWindow::ResetCommand() {
    menu_->SetChecked(kCmdPause, false);
    menu_->SetEnabled(kCmdStep, false);
    session_.Reset();
    ShowMessage("%s", UiText("quil.status.reset", "Emulation reset.").c_str());
}

void MainWindow::PauseCommand() {
    EmulationThread& thread = session_.thread();
    // The mark is read back from the thread after the toggle, so the menu follows the thread's
    // state rather than the old mark.
    thread.TogglePause();
    const bool paused = thread.pauseChecked();
    menu_->SetChecked(kCmdPause, paused);
    if (paused) {
        // Step is offered only while paused, and never while an NSF plays.
        menu_->SetEnabled(kCmdStep, !session_.nsfPlaying());
    } else {
        SetStatusField(0, QString::fromStdString(ResumedStatusText()));
        menu_->SetEnabled(kCmdStep, false);
    }
}

void MainWindow::StateCommand(uint32_t request) {
    // A paused thread does not see the request: it is served here at once.
    session_.thread().Request(request);
}

void MainWindow::SelectSlot(int id, char character) {
    const auto message = SelectStateSlot(session_.console(), character);
    // An empty result also skips the status message, so the checked slot item stays on the
    // previous slot.
    if (!message) return;  // no game: not even the mark moves
    ShowMessage("%s", message->c_str());
    CheckSlotItem(*menu_, SlotIndexOfCommand(id));
}

// The counter marks an open state dialog for the whole time chooseFile runs. If a close was asked
// for meanwhile (closePending_), it is posted with a zero-delay timer once the last dialog ends.
// The window then closes from the event loop, after this function has returned its path, not
// inside it.
std::string MainWindow::ChooseStateFile(bool save) {
    FileDialogRequest r;
    r.save = save;
    r.filterName = kStateFilterName;
    // Save and restore use different pattern lists, and only a save gets the "qst" default suffix.
    // A cancelled dialog gives an empty string.
    r.patterns = save ? kStateSavePatterns : kStateRestorePatterns;
    r.folder = StandardFolder(QStandardPaths::DocumentsLocation);
    if (save) r.defaultSuffix = "qst";
    ++stateDialogs_;
    const QString path = chooseFile ? chooseFile(r) : QString();
    --stateDialogs_;
    if (closePending_ && stateDialogs_ == 0) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return path.toStdString();
}

bool MainWindow::StartSound() {
    // The Enabled mark is set from the outcome either way, so a failed start leaves it unchecked.
    const bool ok = session_.StartSound();
    menu_->SetChecked(kCmdAudioEnabled, ok);
    // The game plays on without sound; the reason is in dsound.log, and said here once a run.
    if (!ok && !soundFailureShown_) {
        soundFailureShown_ = true;
        SetStatusField(0, UiString("quil.status.nosound", "No sound device: sound is off"));
    }
    return ok;
}

void MainWindow::ShowSoundStatus() {
    ShowMessage("DirectSound: 44100Hz 16bit %s",
                (session_.settings.options2 & kOptionStereo) ? "Stereo" : "Mono");
}

void MainWindow::AudioEnabledCommand() {
    // An unchecked item means sound is off: it is started, and the mark follows the outcome. A
    // checked item means sound is on: it is stopped, the option bit is cleared and the session
    // forgets the earlier failure.
    if (!menu_->Checked(kCmdAudioEnabled)) {
        if (StartSound()) ShowSoundStatus();
        return;
    }
    menu_->SetChecked(kCmdAudioEnabled, false);
    ShowMessage("DirectSound: Released");
    session_.StopSound();
    session_.settings.options2 &= ~kOptionAudioEnabled;
    session_.ForgetSoundFailure();
}

void MainWindow::StereoCommand() {
    Settings& s = session_.settings;
    const bool audioOn = (s.options2 & kOptionAudioEnabled) != 0;
    // Sound is stopped before the stereo bit flips and restarted afterwards, but only when it was
    // on. Otherwise only the bit changes, for the next start.
    if (audioOn) session_.StopSound();
    s.options2 = WithOption(s.options2, kOptionStereo, ToggleCheck(*menu_, kCmdStereo));
    if (audioOn && StartSound()) ShowSoundStatus();
}

void MainWindow::VideoCommand() {
    std::vector<std::pair<int, int>> modes;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Sizes are in device pixels and duplicates are dropped. For example, a 1280x720 screen at
        // ratio 1.5 and a 1920x1080 screen at ratio 1 both give the single entry 1920x1080.
        const QSize size = screen->geometry().size() * screen->devicePixelRatio();
        const std::pair<int, int> mode{size.width(), size.height()};
        if (std::find(modes.begin(), modes.end(), mode) == modes.end()) modes.push_back(mode);
    }
    auto* dialog = new VideoOptionsDialog(session_.settings, session_.home(), modes, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returning false keeps the dialog open with nothing changed. The emulation lock is taken only
    // while a game runs (defer_lock), and the error box is shown after that lock is released.
    dialog->apply = [this, dialog] {
        Settings& s = session_.settings;
        // The palette first: a file it refuses keeps the dialog open with nothing changed.
        std::string error;
        {
            std::unique_lock<std::mutex> lock(session_.thread().emulationLock(), std::defer_lock);
            if (session_.gameRunning()) lock.lock();
            error = ApplyPaletteChoice(session_.console(), s, session_.home(),
                                       dialog->paletteChoice(), dialog->paletteFile());
        }
        if (!error.empty()) {
            ErrorBox("%s", error.c_str());
            return false;
        }
        bool scaleChanged = false;
        {
            std::unique_lock<std::mutex> lock(session_.thread().emulationLock(), std::defer_lock);
            if (session_.gameRunning()) lock.lock();
            // The display options are stored and applied in one locked section, so the emulation
            // thread never sees half of the change.
            scaleChanged = StoreDisplayOptions(dialog->displayOptions(), s);
            stretchFullscreen_ = (s.options2 & kOptionStretchFullscreen) != 0;
            session_.ApplySettings();
        }
        if (scaleChanged) {
            // The stored field counts from 0, so a field of 1 is reported as scale 2.
            const int scale = static_cast<int>(OptionField(s.options2, kOptionWindowedSize)) + 1;
            ShowMessage("%s", WindowedScaleMessage(scale).c_str());
        }
        // The display is rebuilt and the window resized after the lock is released.
        RecreateDisplay();
        ApplyWindowedSize();
        return true;
    };
    dialog->open();
}

void MainWindow::ApplyInputLive() {
    // The same conditional locking as the video dialog: the lock is held only while a game runs.
    std::unique_lock<std::mutex> lock(session_.thread().emulationLock(), std::defer_lock);
    if (session_.gameRunning()) lock.lock();
    session_.ApplySettings();
}

void MainWindow::InputCommand() {
    InputDialogContext context;
    // The dialog edits the session's port settings and input in place through these pointers.
    // applyLive lets it push each change to a running game at once.
    context.ports = &session_.settings.input;
    context.input = &session_.input();
    context.joysticks = joysticks_;
    context.applyLive = [this] { ApplyInputLive(); };
    auto* dialog = new InputConfigDialog(std::move(context), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The gun sight follows whether player 2 now uses the Zapper.
    connect(dialog, &QDialog::finished, this, [this] { UpdateCursor(); });
    dialog->open();
}

void MainWindow::MixerCommand() {
    // The session's console lives as long as the program, and so do the gains.
    MixerDialog dialog(session_.console().apu.volumes, this);
    dialog.exec();
}

bool MainWindow::OpenAudioGraph() {
    // The QPointer turns null when the graph window is destroyed, so a later call can open a new
    // one.
    if (graph_) return false;
    // Created without a parent, so the graph is a separate top-level window.
    graph_ = new AudioGraphWindow(session_.audio());
    graph_->show();
    return true;
}

void MainWindow::RewindOptionsCommand() {
    // The settings are stored only when the dialog is accepted; a cancel changes nothing.
    auto* dialog = new RewindOptionsDialog(session_.settings, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        dialog->StoreInto(session_.settings);
        session_.ApplyFrameExtras();
    });
    dialog->open();
}

void MainWindow::ContentsCommand() {
    // When no manual is found, or openUrl is unset, the command does nothing.
    if (const auto manual =
            FindManual(session_.home(), QCoreApplication::applicationDirPath().toStdString())) {
        if (openUrl) openUrl(QUrl::fromLocalFile(QString::fromStdString(manual->string())));
    }
}

}  // namespace quil
