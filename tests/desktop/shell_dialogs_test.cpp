// The shell's own dialogs and the recent menus, as the user meets them in the main window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "desktop/app/main_window.h"
#include "desktop/dialogs/info_dialogs.h"
#include "desktop/dialogs/rom_info_dialog.h"
#include "desktop/dialogs/settings_dialog.h"
#include "desktop/qt_test_app.h"
#include "desktop/shown_main_window.h"
#include "shell/menu_table.h"
#include "support/cartridge_fixtures.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    return texts;
}

struct ShellWindowFixture : ::testing::Test {
    test::TempDir homeDir;
    fs::path home = homeDir.root();
    std::unique_ptr<GameSession> session;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        test::TestApplication();
        session = std::make_unique<GameSession>(home, AudioDevice{});
        session->settings.recentFiles = {"/old/a.nes"};
        // No browser: its folder scan would write over the status messages these tests read.
        session->settings.options2 =
            WithOptionField(session->settings.options2, kOptionBrowserView, kBrowserHidden);
        window = test::ShowMainWindow(*session);
    }
    void TearDown() override {
        window.reset();
        session.reset();
    }
};

TEST_F(ShellWindowFixture, RecentMenusFollowOpenedFilesAndOpenFromThem) {
    EXPECT_EQ(MenuTexts(window->menu().recentFilesMenu()), QStringList{"&1 /old/a.nes"});
    const fs::path rom = home / "Tom & Jerry.nes";
    fs::copy_file(test::TestRomPath("pad_painter.nes"), rom);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(rom.string())));
    test::PumpEvents();
    // The '&' of the path is shown as it stands.
    EXPECT_EQ(MenuTexts(window->menu().recentFilesMenu()),
              (QStringList{"&1 " + QString::fromStdString(rom.string()).replace("&", "&&"),
                           "&2 /old/a.nes"}));
    EXPECT_EQ(MenuTexts(window->menu().recentDirsMenu()),
              QStringList{"&1 " + QString::fromStdString(home.string())});
    window->CloseGame();

    // The second item opens its file: one that is gone gives the loader's own message.
    window->menu().action(kCmdRecentFileFirst + 1)->trigger();
    test::PumpEvents();
    EXPECT_EQ(window->statusField(0), "Error: file missing or corrupt");
    EXPECT_FALSE(session->gameRunning());
    // The first item opens the game again.
    window->menu().action(kCmdRecentFileFirst)->trigger();
    test::PumpEvents();
    EXPECT_TRUE(session->gameRunning());
}

TEST_F(ShellWindowFixture, RomInformationOfAFourScreenCartridge) {
    test::TempDir dir;
    test::ImageSpec spec;
    spec.mapper = 4;
    spec.prgBanks = 8;
    spec.chrBanks = 16;
    spec.byte6Flags = 0x0A;  // battery, four-screen
    test::WriteFile(dir.Path("four.nes"), test::MakeImage(spec));
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(dir.Path("four.nes"))));
    window->HandleCommand(kCmdInfo);
    test::PumpEvents();
    auto* list = window->findChild<QTreeWidget*>("rows");
    ASSERT_NE(list, nullptr);
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        rows << list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1);
    }
    EXPECT_EQ(rows, (QStringList{"Mapper=4", "PRG Banks=8", "CHR Banks=16", "Mirroring=Horizontal",
                                 "Trainer=No", "SRAM=Yes", "EXVRAM=Yes"}));
    list->window()->close();
    window->CloseGame();
}

// Points an XDG folder variable at a test folder while it lives: OK in the Settings dialog writes
// the association files.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(std::string n, const fs::path& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old) {
            ::setenv(name.c_str(), old->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
};

TEST_F(ShellWindowFixture, SettingsChosenBrowserViewShowsOrHidesTheBrowser) {
    const ScopedEnv config("XDG_CONFIG_HOME", home / "config");
    const ScopedEnv data("XDG_DATA_HOME", home / "data");
    // The fixture starts without the browser; no game is loaded.
    for (const auto& [view, shown] :
         {std::pair{1, true}, std::pair{2, true}, std::pair{0, false}}) {
        window->HandleCommand(kCmdSettings);
        test::PumpEvents();
        auto* dialog = window->findChild<SettingsDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox*>("browser")->setCurrentIndex(view);
        dialog->accept();
        test::PumpEvents();
        EXPECT_EQ(window->browserShown(), shown) << "view " << view;
        EXPECT_EQ(OptionField(session->settings.options2, kOptionBrowserView),
                  static_cast<uint32_t>(view));
    }
}

struct SettingsDialogTest : ::testing::Test {
    test::TempDir dir;
    Settings settings = DefaultSettings(SettingsEnvironment{dir.root()});
    SettingsDialogHost host{
        {dir.root() / "config", dir.root() / "data"}, "/usr/bin/quil", dir.root(), {}};
    void SetUp() override { test::TestApplication(); }
    template <typename T>
    static T* Child(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
};

TEST_F(SettingsDialogTest, FoldersShowTheirKindAndAChosenFolderStaysAfterCancel) {
    settings.screenshotsFolder = "/pictures/nes";
    QString offered;
    host.chooseFolder = [&](QWidget*, const QString& start) {
        offered = start;
        return QString("/data/saves");
    };
    {
        SettingsDialog dialog(settings, host);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "savesRelative")->isChecked());
        EXPECT_FALSE(Child<QLineEdit>(dialog, "savesField")->isEnabled());
        EXPECT_FALSE(Child<QRadioButton>(dialog, "screenshotsRelative")->isChecked());
        EXPECT_TRUE(Child<QLineEdit>(dialog, "screenshotsField")->isEnabled());
        EXPECT_EQ(Child<QLineEdit>(dialog, "screenshotsField")->text(), "/pictures/nes");

        Child<QPushButton>(dialog, "savesChoose")->click();  // disabled: nothing happens
        EXPECT_TRUE(offered.isEmpty());
        Child<QRadioButton>(dialog, "savesAbsolute")->click();
        Child<QPushButton>(dialog, "savesChoose")->click();
        EXPECT_EQ(offered.toStdString(), (dir.root() / "saves").string());
        EXPECT_EQ(Child<QLineEdit>(dialog, "savesField")->text(), "/data/saves");
        // Back to the program's subfolder shows the relative default again.
        Child<QRadioButton>(dialog, "screenshotsRelative")->click();
        EXPECT_EQ(Child<QLineEdit>(dialog, "screenshotsField")->text(), ".\\screenshots");
        dialog.reject();
    }
    EXPECT_EQ(settings.savesFolder, "/data/saves") << "the chosen folder is kept";
    EXPECT_EQ(settings.screenshotsFolder, "/pictures/nes") << "Cancel reads no field";
}

TEST_F(SettingsDialogTest, OkStoresTheOptionsAndTheAssociation) {
    const std::string romFolder = settings.romFolder = "/netplay/roms";
    uint32_t chosenView = 99;
    SettingsDialog dialog(settings, host);
    dialog.browserViewChosen = [&](uint32_t view) { chosenView = view; };
    EXPECT_TRUE(Child<QCheckBox>(dialog, "askIps")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "associate")->isChecked());
    EXPECT_EQ(Child<QComboBox>(dialog, "browser")->currentText(), "Small Icon");
    Child<QCheckBox>(dialog, "askIps")->setChecked(false);
    Child<QCheckBox>(dialog, "sleep")->setChecked(true);
    Child<QCheckBox>(dialog, "associate")->setChecked(true);
    Child<QCheckBox>(dialog, "startup")->setChecked(false);
    Child<QCheckBox>(dialog, "versionCheck")->setChecked(false);
    Child<QComboBox>(dialog, "browser")->setCurrentIndex(2);
    dialog.accept();
    const uint32_t o = settings.options2;
    EXPECT_TRUE(o & kOptionIpsWithoutAsking);
    EXPECT_TRUE(o & kOptionSleepInBackground);
    EXPECT_FALSE(o & kOptionShowStartupDialog);
    EXPECT_FALSE(o & kOptionVersionCheck);
    EXPECT_EQ(OptionField(o, kOptionBrowserView), kBrowserArtwork);
    EXPECT_EQ(chosenView, kBrowserArtwork);
    EXPECT_TRUE(IsAssociated(host.xdg));
    EXPECT_EQ(settings.romFolder, romFolder) << "the netplay folder is not this dialog's";

    SettingsDialog again(settings, host);
    EXPECT_TRUE(Child<QCheckBox>(again, "associate")->isChecked());
    Child<QCheckBox>(again, "associate")->setChecked(false);
    again.accept();
    EXPECT_FALSE(IsAssociated(host.xdg));
    EXPECT_TRUE(fs::exists(host.xdg.dataHome / "applications" / "quil.desktop"));
}

TEST(InfoDialogs, StartupDialogLinksAndItsBox) {
    test::TestApplication();
    test::TempDir dir;
    std::ofstream(dir.root() / "readme.html") << "<html></html>";
    Settings settings = DefaultSettings(SettingsEnvironment{dir.root()});
    std::vector<QUrl> opened;
    const OpenUrlFn openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    QDialog* dialog = NewStartupDialog(nullptr, settings, openUrl, dir.root());
    auto* links = dialog->findChild<QLabel*>("links");
    ASSERT_NE(links, nullptr);
    for (const char* link : {"link:0", "link:1", "link:3"}) emit links->linkActivated(link);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].fileName(), "readme.html");
    EXPECT_EQ(opened[0].fragment(), "using");
    EXPECT_EQ(opened[1].fragment(), "versions");
    EXPECT_EQ(opened[2].toString().toStdString(), kHomepageUrl);
    dialog->findChild<QCheckBox*>("dontShow")->setChecked(true);
    dialog->reject();  // Cancel stores the same as OK
    EXPECT_FALSE(settings.options2 & kOptionShowStartupDialog);

    uint32_t options = kDefaultOptions;
    QDialog* newVersion = NewNewVersionDialog(nullptr, options, openUrl);
    newVersion->findChild<QCheckBox*>("noCheck")->setChecked(true);
    newVersion->accept();
    EXPECT_FALSE(options & kOptionVersionCheck);
}

TEST(InfoDialogs, LinkWordsBecomeLinksOnlyWhereTheyStandAsWords) {
    test::TestApplication();
    EXPECT_EQ(LinkTextHtml("Visit the homepage.\nhomepages <b>", {"homepage", "missing"}),
              "Visit the <a href=\"link:0\">homepage</a>.<br>homepages &lt;b&gt;");
    EXPECT_EQ(LinkTextHtml("get started with the history", {"started", "history"}),
              "get <a href=\"link:0\">started</a> with the <a href=\"link:1\">history</a>");
}

}  // namespace
}  // namespace quil
