// The ROM browser in the main window, as a user meets it: the list of the browser folder, its
// sorting, opening games and folders from it, the context menu, artwork and the directory
// commands, and a window that keeps serving events while a folder is scanned.
#include "desktop/browser/rom_browser.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <future>

#include "desktop/app/main_window.h"
#include "desktop/browser/browser_model.h"
#include "desktop/qt_test_app.h"
#include "desktop/shown_main_window.h"
#include "platform/home_folder.h"
#include "shell/browser_scan.h"
#include "shell/menu_table.h"
#include "support/cartridge_fixtures.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

struct BrowserFixture : ::testing::Test {
    test::TempDir home;
    test::TempDir roms;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        test::TestApplication();
        // Three cartridges of different sizes, one of them zipped, and a sub-folder.
        test::WriteFile(roms.Path("Big (U).nes"), test::MakeImage({.prgBanks = 8}));
        test::WriteFile(roms.Path("small.nes"), test::MakeImage({.prgBanks = 1}));
        test::WriteZip(roms.Path("Middle (J).zip"),
                       {{"middle.nes", test::MakeImage({.mapper = 1, .prgBanks = 4})}});
        fs::copy_file(test::TestRomPath("pad_painter.nes"), roms.root() / "Painter.nes");
        fs::create_directory(roms.root() / "Sub");
        test::WriteFile((roms.root() / "Sub" / "inner.nes").string(), test::MakeImage({}));
        session = std::make_unique<GameSession>(home.root(), AudioDevice{});
        session->settings.browserFolder = roms.root().string();
        window = test::ShowMainWindow(*session);
    }
    void TearDown() override {
        window.reset();
        session.reset();
    }
    RomBrowser& browser() { return *window->browser(); }
    // Serves events until done() holds, for at most 30 s.
    static void ServeUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 30000) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
    }
    // Waits until the scan's items are in the list.
    void WaitForScan() {
        ServeUntil([this] { return !browser().scanning() && !browser().empty(); });
        ASSERT_FALSE(browser().scanning());
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int row = 0; row < browser().model().rowCount(); ++row) {
            out.push_back(browser().model().Entry(row)->text);
        }
        return out;
    }
    int Row(const std::string& text) { return browser().model().FindText(text); }
    QString Cell(int row, int column) {
        return browser().model().index(row, column).data().toString();
    }
};

TEST_F(BrowserFixture, ListsTheFolderAndSortsByAClickedColumn) {
    window->StartBrowser();
    WaitForScan();
    EXPECT_TRUE(window->browserShown());
    EXPECT_FALSE(window->display()->isVisible());
    EXPECT_TRUE(browser().reportView()->isVisible());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"..", "Sub", "Big (U).nes", "Middle (J).zip",
                                                 "Painter.nes", "small.nes"}));
    EXPECT_EQ(window->statusField(0), QString::fromStdString(roms.root().string()));
    EXPECT_TRUE(window->menu().Enabled(kCmdRefreshDirectory));
    EXPECT_TRUE(window->menu().Enabled(kCmdChangeDirectory));

    const QAbstractItemModel& m = browser().model();
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Size");
    const int middle = Row("Middle (J).zip");
    EXPECT_EQ(Cell(middle, 1), "72 KB");
    EXPECT_EQ(Cell(middle, 2), "1");
    EXPECT_EQ(Cell(middle, 3), "No");
    EXPECT_EQ(Cell(Row("Sub"), 1), "");

    // Size, then Size again: descending with the folders last; the column is remembered.
    browser().ClickColumn(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"..", "Sub", "small.nes", "Painter.nes",
                                                 "Middle (J).zip", "Big (U).nes"}));
    browser().ClickColumn(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Big (U).nes", "Middle (J).zip", "Painter.nes",
                                                 "small.nes", "Sub", ".."}));
    EXPECT_EQ(OptionField(session->settings.options2, kOptionBrowserSort), kSortSize);
    EXPECT_EQ(browser().reportView()->header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // The next scan sorts ascending by the remembered column.
    window->HandleCommand(kCmdRefreshDirectory);
    WaitForScan();
    EXPECT_EQ(Texts().front(), "..");
    EXPECT_EQ(Texts().back(), "Big (U).nes");
}

TEST_F(BrowserFixture, EnterStartsTheGameAndCloseBringsTheListBack) {
    window->StartBrowser();
    WaitForScan();
    const QSize browserSize = window->size();
    QTreeView* list = browser().reportView();
    list->setCurrentIndex(browser().model().index(Row("Painter.nes"), 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    test::PumpEvents();
    EXPECT_TRUE(session->gameLoaded());
    EXPECT_FALSE(window->browserShown());
    EXPECT_TRUE(window->display()->isVisible());
    EXPECT_EQ(window->display()->size(), QSize(512, 448));
    EXPECT_FALSE(window->menu().Enabled(kCmdRefreshDirectory));
    EXPECT_FALSE(window->menu().Enabled(kCmdChangeDirectory));
    EXPECT_EQ(session->settings.recentFiles.front(), (roms.root() / "Painter.nes").string());

    window->HandleCommand(kCmdClose);  // F12
    test::PumpEvents();
    EXPECT_FALSE(session->gameLoaded());
    EXPECT_TRUE(window->browserShown());
    EXPECT_TRUE(browser().reportView()->isVisible());
    EXPECT_EQ(Texts().size(), 6u) << "the list is kept";
    EXPECT_EQ(browser().selectedRow(), Row("Painter.nes"));
    EXPECT_EQ(window->size(), browserSize);
    EXPECT_TRUE(window->menu().Enabled(kCmdChangeDirectory));
}

TEST_F(BrowserFixture, FoldersOpenByDoubleClickAndLeadBackByDotDot) {
    window->StartBrowser();
    WaitForScan();
    browser().ActivateRow(Row("Sub"));
    test::PumpEvents();
    WaitForScan();
    EXPECT_EQ(session->settings.browserFolder, (roms.root() / "Sub").string());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"..", "inner.nes"}));
    browser().ActivateRow(Row(".."));
    test::PumpEvents();
    WaitForScan();
    EXPECT_EQ(session->settings.browserFolder, roms.root().string());
    EXPECT_EQ(Texts().size(), 6u);
    // The folder was cached on the way: the cache now holds the folder shown.
    const auto cache = DecodeBrowserCache(test::ReadText(BrowserCachePath(home.root())));
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->folder, roms.root().string());
}

TEST_F(BrowserFixture, ContextMenuItemsFollowTheItemAndTheView) {
    window->StartBrowser();
    WaitForScan();
    struct Case {
        const char* item;  // "" = no item hit
        BrowserView view;
        std::vector<bool> enabled;  // Open, Cheats, Rom Info, Change Artwork, Change Dir, Refresh
    };
    const Case cases[] = {
        {"Big (U).nes", kBrowserSmallIcon, {true, true, true, false, true, true}},
        {"Big (U).nes", kBrowserArtwork, {true, true, true, true, true, true}},
        {"Sub", kBrowserArtwork, {true, false, false, false, true, true}},
        {"", kBrowserSmallIcon, {false, false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        browser().SetView(c.view);
        const auto menu = browser().ContextMenu(*c.item ? Row(c.item) : -1);
        std::vector<bool> enabled;
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            enabled.push_back(a->isEnabled());
            texts << a->text();
        }
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(texts, (QStringList{"Open", "Cheats...", "Rom Info...", "Change Artwork",
                                      "Change Directory ", "Refresh"}));
    }
}

TEST_F(BrowserFixture, CheatsAndRomInfoLoadTheGameForTheirCommandAndCloseIt) {
    window->StartBrowser();
    WaitForScan();
    // Cheats opens the (modal) Cheats dialog, closed here as soon as it shows.
    bool sawGame = false;
    bool sawThread = true;
    const auto look = [&] {
        sawGame = session->gameLoaded();
        sawThread = session->gameRunning();
    };
    window->SetCommandAction(kCmdCheats, [&](intptr_t) { look(); });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            look();
            dialog->close();
        }
    });
    closer.start(50);
    browser().RunContextCommand(kBrowserCheats, Row("Painter.nes"));
    closer.stop();
    test::PumpEvents();
    EXPECT_TRUE(sawGame);
    EXPECT_FALSE(sawThread) << "loaded without starting";
    EXPECT_FALSE(session->gameLoaded()) << "closed again";
    EXPECT_TRUE(window->browserShown());

    // Rom Info shows the window's "Rom Information" dialog with the facts of the item's file,
    // read while it was loaded; the game is closed again behind the dialog.
    browser().RunContextCommand(kBrowserRomInfo, Row("Big (U).nes"));
    test::PumpEvents();
    auto* rows = window->findChild<QTreeWidget*>("rows");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->topLevelItemCount(), 7);
    EXPECT_EQ(rows->topLevelItem(1)->text(0) + "=" + rows->topLevelItem(1)->text(1), "PRG Banks=8");
    EXPECT_FALSE(session->gameLoaded()) << "closed again";
    EXPECT_FALSE(session->gameRunning());
    rows->window()->close();
    test::PumpEvents();
    EXPECT_TRUE(window->browserShown());
}

TEST_F(BrowserFixture, ChangeDirectoryAndTheRecentFolders) {
    window->StartBrowser();
    WaitForScan();
    const std::string sub = (roms.root() / "Sub").string();
    window->chooseFolder = [&](const QString& start) {
        EXPECT_EQ(start.toStdString(), roms.root().string());
        return QString::fromStdString(sub);
    };
    window->HandleCommand(kCmdChangeDirectory);
    test::PumpEvents();
    WaitForScan();
    EXPECT_EQ(session->settings.browserFolder, sub);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"..", "inner.nes"}));
    ASSERT_EQ(session->settings.recentDirs.front(), sub);
    QAction* first = window->menu().action(kCmdRecentDirFirst);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QString::fromStdString("&1 " + sub));

    // A recent folder becomes the browser folder again.
    session->settings.recentDirs.insert(session->settings.recentDirs.begin() + 1,
                                        roms.root().string());
    window->menu().SetRecentItems(window->menu().recentDirsMenu(), session->settings.recentDirs,
                                  kCmdRecentDirFirst);
    window->HandleCommand(kCmdRecentDirFirst + 1);
    test::PumpEvents();
    WaitForScan();
    EXPECT_EQ(session->settings.browserFolder, roms.root().string());
    EXPECT_EQ(Texts().size(), 6u);

    // A folder chosen while a game runs is listed when the game is closed.
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(roms.Path("Painter.nes"))));
    window->HandleCommand(kCmdChangeDirectory);
    test::PumpEvents();
    window->HandleCommand(kCmdClose);
    test::PumpEvents();
    WaitForScan();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"..", "inner.nes"}));
}

TEST_F(BrowserFixture, TheWindowServesEventsWhileAFolderIsScanned) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> listerRan{false};
    RomBrowserHost host;
    host.listFolder = [released, &listerRan](const fs::path& cache, const std::string& folder,
                                             const std::atomic<bool>* cancel) {
        listerRan = true;
        released.wait();  // the scan cannot end before the test has seen events served
        return ListBrowserFolder(cache, folder, cancel);
    };
    bool refreshEnabled = true;
    host.setRefreshEnabled = [&](bool on) { refreshEnabled = on; };
    QString status;
    host.setStatus = [&](const QString& text) { status = text; };
    RomBrowser own(session->settings, home.root(), host);
    // Released before the browser is destroyed (which waits for its scan), also on failure.
    struct Release {
        std::promise<void>& promise;
        bool done = false;
        void operator()() {
            if (!done) promise.set_value();
            done = true;
        }
        ~Release() { (*this)(); }
    } releaseScan{release};
    own.show();
    own.StartScan();
    EXPECT_TRUE(own.scanning());
    EXPECT_FALSE(own.list()->isEnabled());
    EXPECT_FALSE(refreshEnabled);
    EXPECT_EQ(status, "Searching... " + QString::fromStdString(roms.root().string()));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(ticks, 5) << "timers fire while the scan runs";
    EXPECT_TRUE(own.scanning());
    releaseScan();
    ServeUntil([&own] { return !own.scanning(); });
    EXPECT_TRUE(listerRan);
    EXPECT_FALSE(own.scanning());
    EXPECT_TRUE(own.list()->isEnabled());
    EXPECT_TRUE(refreshEnabled);
    EXPECT_EQ(own.model().rowCount(), 6);
}

TEST_F(BrowserFixture, ChangeArtworkCopiesThePictureAndTheMatchingTileShowsIt) {
    session->settings.options2 =
        WithOptionField(session->settings.options2, kOptionBrowserView, kBrowserArtwork);
    window->ApplyBrowserView();
    WaitForScan();
    EXPECT_TRUE(browser().tileView()->isVisible());
    const int big = Row("Big (U).nes");
    EXPECT_EQ(browser().model().Artwork(big), nullptr);

    struct Case {
        const char* picture;  // the chosen file's name
        bool tileChanges;
    };
    // A picture named like the cartridge shows on its tile; another name is copied only.
    for (const Case& c : {Case{"Other.jpg", false}, Case{"big (u).JPG", true}}) {
        SCOPED_TRACE(c.picture);
        QImage picture(300, 150, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const fs::path file = roms.root() / c.picture;
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "JPG"));
        window->chooseArtwork = [&] { return QString::fromStdString(file.string()); };
        browser().RunContextCommand(kBrowserChangeArtwork, big);
        EXPECT_TRUE(fs::exists(ArtworkFolder(home.root()) / c.picture));
        const QPixmap* art = browser().model().Artwork(big);
        ASSERT_EQ(art != nullptr, c.tileChanges);
        // Fitted into 106 x 106, keeping the picture's shape.
        if (art) {
            EXPECT_EQ(art->size(), QSize(106, 53));
        }
        fs::remove(file);
    }
}

TEST_F(BrowserFixture, AFailedArtworkCopyIsReported) {
    bool reported = false;
    RomBrowserHost host;
    host.chooseArtwork = [&] { return QString::fromStdString(roms.Path("missing.jpg")); };
    host.artworkCopyFailed = [&] { reported = true; };
    RomBrowser own(session->settings, home.root(), host);
    own.SetView(kBrowserArtwork);
    own.StartScan();
    ServeUntil([&own] { return !own.scanning(); });
    own.RunContextCommand(kBrowserChangeArtwork, own.model().FindText("small.nes"));
    EXPECT_TRUE(reported);
}

TEST_F(BrowserFixture, TheBrowserRectangleIsRestoredAndTheGameGetsThePictureSize) {
    const auto ini = SettingsFilePath(home.root());
    const QRect frame = window->frameGeometry();
    const QSize extra = frame.size() - window->size();
    ASSERT_TRUE(SaveWindowRect(
        ini, "Browser", WindowRect{40, 30, 40 + 700 + extra.width(), 30 + 500 + extra.height()}));
    window->StartBrowser();
    WaitForScan();
    test::PumpEvents();
    EXPECT_EQ(window->size(), QSize(700, 500));
    EXPECT_GT(window->maximumWidth(), 5000) << "resizable while browsing";
    window->resize(640, 420);
    test::PumpEvents();
    EXPECT_EQ(window->size(), QSize(640, 420));

    ASSERT_TRUE(window->OpenFile(QString::fromStdString(roms.Path("Painter.nes"))));
    test::PumpEvents();
    EXPECT_EQ(window->display()->size(), QSize(512, 448));
    EXPECT_EQ(window->maximumSize(), window->minimumSize()) << "the picture's fixed size";
}

}  // namespace
}  // namespace quil
