// The program's texts in a language file's language: the menus with their keys still working,
// the status texts, the dialogs, and the language list of the settings and start-up dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>

#include "desktop/app/main_window.h"
#include "desktop/app/menu_texts.h"
#include "desktop/dialogs/language_list.h"
#include "desktop/dialogs/movie_dialogs.h"
#include "desktop/dialogs/video_options_dialog.h"
#include "desktop/qt_test_app.h"
#include "desktop/typed_keys.h"
#include "ppu/palette.h"
#include "shell/menu_table.h"
#include "support/cartridge_fixtures.h"
#include "support/scoped_language.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

// A translation lacking "quil.file.open" and "quil.help", with texts with and without a key
// part.
constexpr const char* kTestLanguage =
    "[Information]\n"
    "Language=Test\n"
    "[Strings]\n"
    "quil.file=&Datei\n"
    "quil.file.close=&Schließen\tF12\n"
    "quil.file.capture=Aufzeichnen\n"
    "quil.file.capture.sound=Ton\n"
    "quil.file.capture.record=Aufnehmen...\n"
    "quil.system.limitfps=Bildrate begrenzen\n"
    "quil.system.default=Standard\n"
    "quil.system.region=Region!\n"
    "quil.options.audio=Ton!\n"
    "quil.status.paused=Emulation angehalten.\n"
    "quil.status.resumed=Emulation fortgesetzt.\n"
    "quil.video.title=Videoeinstellungen\n"
    "quil.video.display.title=Anzeige\n"
    "quil.video.display.windowed=Fenster\n"
    "quil.video.emulation.rgbpalette=RGB!\n"
    "quil.movie.title=Filmwiedergabe\n"
    "quil.movie.start=Starten\n"
    "quil.ok=Gut\n";

struct LanguageUi : ::testing::Test {
    test::TempDir dir;
    fs::path home = dir.root();
    fs::path languages = dir.root() / "languages";
    std::unique_ptr<test::ScopedLanguage> language;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        test::TestApplication();
        fs::create_directories(languages);
        test::WriteText(languages / "test.msg", kTestLanguage);
        language = std::make_unique<test::ScopedLanguage>(std::vector{languages}, "test.msg");
        session = std::make_unique<GameSession>(home, AudioDevice{});
        InstallPalette(session->console(), true);
        window = std::make_unique<MainWindow>(*session, nullptr, CommandLine{});
        window->StartDisplay();
        window->show();
        window->activateWindow();
        test::PumpEvents();
    }
    void TearDown() override {
        window.reset();
        session.reset();
        language.reset();
    }
    QAction* Action(int id) { return window->menu().action(id); }
    QAction* Popup(int top, int position = -1) {
        QAction* a = window->menuBar()->actions().value(top);
        return position < 0 ? a : a->menu()->actions().value(position);
    }
};

// What a menu item shows: its text, and the key text beside it (the text's part after a tab,
// or else the item's first shortcut, as Qt draws it).
std::pair<QString, QString> Shown(const QAction* a) {
    const QString text = a->text();
    const qsizetype tab = text.indexOf('\t');
    if (tab >= 0) return {text.left(tab), text.mid(tab + 1)};
    return {text, a->shortcut().toString(QKeySequence::NativeText)};
}

TEST_F(LanguageUi, MenusShowTheLanguageAndKeepTheirKeys) {
    ApplyMenuTexts(*window->menuBar());
    struct Case {
        int id;
        QString text;
        QString key;
    } cases[] = {
        {kCmdOpen, "quil.file.open", ""},  // missing from the file: the key's name
        {kCmdClose, "&Schließen", "F12"},
        {kCmdLimitFps, "Bildrate begrenzen", ""},  // no key part: none shown
        {kCmdSoundRecord, "Aufnehmen...", ""},
        {kCmdMovieRecord, "Aufnehmen...", ""},
        {kCmdSlotDefault, "Standard", ""},
        {kSlotCommands[1], "Slot 0", "0"},  // never translated
        {kCmdRegionPal, "PAL", ""},         // never translated
        {kCmdExit, "quil.file.exit", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(Action(c.id)), std::make_pair(c.text, c.key)) << c.id;
    }
    EXPECT_EQ(Popup(0)->text(), "&Datei");
    EXPECT_EQ(Popup(3)->text(), "quil.help");
    EXPECT_EQ(Popup(0, 3)->text(), "quil.file.recent");
    EXPECT_EQ(Popup(0, 9)->text(), "Aufzeichnen");
    EXPECT_EQ(Popup(0, 9)->menu()->actions().value(1)->text(), "Ton");
    EXPECT_EQ(Popup(1, 11)->text(), "Region!");
    EXPECT_EQ(Popup(2, 3)->text(), "Ton!");

    // The keys work whatever the texts say.
    ASSERT_TRUE(Action(kCmdLimitFps)->isChecked());
    test::TypeKey(window.get(), Qt::Key_F4);
    test::PumpEvents();
    EXPECT_FALSE(Action(kCmdLimitFps)->isChecked()) << "F4 still limits the frame rate";

    // Relabelling the slot menu (at every open and close) keeps the translated Default.
    window->UpdateMenuEnabling(false, false);
    EXPECT_EQ(Shown(Action(kCmdSlotDefault)).first, "Standard");

    // Back to English: the menu keeps its texts until the next start.
    SelectLanguage("");
    ApplyMenuTexts(*window->menuBar());
    EXPECT_EQ(Shown(Action(kCmdClose)).first, "&Schließen");
}

TEST_F(LanguageUi, WithoutALanguageTheMenusStayEnglish) {
    SelectLanguage("");
    ApplyMenuTexts(*window->menuBar());
    EXPECT_EQ(Action(kCmdOpen)->text(), "&Open...\tCtrl+O");
    EXPECT_EQ(Action(kCmdLimitFps)->text(), "Limit FPS\tF4");
    EXPECT_EQ(Popup(0)->text(), "&File");
    EXPECT_EQ(Popup(0, 9)->text(), "Capture");
}

TEST_F(LanguageUi, StatusTextsAndDialogsInTheLanguage) {
    const fs::path rom = home / "painter.nes";
    fs::copy_file(test::TestRomPath("pad_painter.nes"), rom);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(rom.string())));
    window->HandleCommand(kCmdPause);
    test::PumpEvents();
    EXPECT_EQ(window->statusField(0), "Emulation angehalten.");
    window->HandleCommand(kCmdPause);
    test::PumpEvents();
    EXPECT_EQ(window->statusField(0), "Emulation fortgesetzt.");

    VideoOptionsDialog video(session->settings, home, {{640, 480}}, window.get());
    EXPECT_EQ(video.windowTitle(), "Videoeinstellungen");
    EXPECT_EQ(video.pages->tabText(0), "Anzeige");
    EXPECT_EQ(video.pages->tabText(1), "quil.video.emulation.title");
    EXPECT_EQ(video.rgbPalette->text(), "RGB!");
    EXPECT_EQ(qobject_cast<QGroupBox*>(video.vsyncWindowed->parentWidget())->title(), "Fenster");
    const auto* buttons = video.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "Gut");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "quil.cancel");

    MoviePlaybackDialog movie("run.qmv", 60);
    EXPECT_EQ(movie.windowTitle(), "Filmwiedergabe");
    EXPECT_EQ(movie.startButton()->text(), "Starten");
}

TEST_F(LanguageUi, TheLanguageListOffersNamedFilesAndSelectsTheSetting) {
    test::WriteText(languages / "Deutsch.msg", "[Information]\nLanguage=Deutsch\n");
    test::WriteText(languages / "nameless.msg", "[Strings]\nquil.ok=OK\n");
    struct Case {
        std::string setting;
        QString selected;
    } cases[] = {
        {"", "English"},
        {"test.msg", "Test"},
        {"DEUTSCH.MSG", "Deutsch"},  // the setting ignores letter case
        {"nameless.msg", "English"},
        {"gone.msg", "English"},
    };
    for (const Case& c : cases) {
        QComboBox list;
        FillLanguageList(list, c.setting);
        ASSERT_EQ(list.count(), 3) << "English, Deutsch, Test; nameless.msg is not offered";
        EXPECT_EQ(list.itemText(0), "English");
        EXPECT_EQ(list.currentText(), c.selected) << c.setting;
        list.setCurrentIndex(list.findText("Deutsch"));
        EXPECT_EQ(SelectedLanguageSetting(list), "Deutsch.msg");
        list.setCurrentIndex(0);
        EXPECT_EQ(SelectedLanguageSetting(list), "");
    }
    EXPECT_TRUE(NeedsRestartNotice("test.msg", ""));
    EXPECT_FALSE(NeedsRestartNotice("test.msg", "Deutsch.msg")) << "between two languages";
    EXPECT_FALSE(NeedsRestartNotice("", "test.msg"));
    EXPECT_FALSE(NeedsRestartNotice("", ""));

    // The start-up dialog's choice: the setting and the texts follow at once.
    std::string setting = "test.msg";
    StoreLanguageChoice(window.get(), setting, "Deutsch.msg", false);
    EXPECT_EQ(setting, "Deutsch.msg");
    EXPECT_EQ(UiText("quil.ok", "OK"), "quil.ok") << "Deutsch.msg has no strings";
    StoreLanguageChoice(window.get(), setting, "", false);
    EXPECT_EQ(setting, "");
    EXPECT_EQ(UiText("quil.ok", "OK"), "OK");
}

}  // namespace
}  // namespace quil
