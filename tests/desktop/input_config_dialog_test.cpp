// The "Input Configuration" sheet driven by key events, as a user at the keyboard would, with
// the sheet's clock under the test's control so that ten seconds pass at once.
#include "desktop/input/input_config_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "desktop/input/key_names.h"
#include "desktop/qt_test_app.h"
#include "input/scan_codes.h"

namespace quil {
namespace {

struct SheetFixture : ::testing::Test {
    InputDevices input;
    std::array<PortConfig, 2> ports{DefaultPortConfig(0), DefaultPortConfig(1)};
    std::unique_ptr<InputConfigDialog> sheet;
    int64_t now = 0;
    QStringList titles;
    QTimer watchdog;  // a capture the test forgot to end times out instead of hanging

    void SetUp() override {
        test::TestApplication();
        InputDialogContext context;
        context.ports = &ports;
        context.input = &input;
        context.applyLive = [this] { input.Configure(ports); };
        input.Configure(ports);
        sheet = std::make_unique<InputConfigDialog>(std::move(context), nullptr);
        sheet->clock = [this] { return now; };
        sheet->keyName = [](uint8_t scan) { return KeyNameInLayout(scan, "us"); };
        QObject::connect(sheet.get(), &QWidget::windowTitleChanged,
                         [this](const QString& t) { titles << t; });
        sheet->show();
        QApplication::processEvents();
        watchdog.setInterval(3000);
        QObject::connect(&watchdog, &QTimer::timeout, [this] { now += 100000; });
        watchdog.start();
    }
    void Key(QEvent::Type type, uint8_t scan) {
        QKeyEvent event(type, 0, Qt::NoModifier, EvdevForScanCode(scan) + 8, 0, 0);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : sheet.get();
        QApplication::sendEvent(target, &event);
    }
    // Runs the steps one after the other, a few milliseconds of real time apart, while the
    // sheet waits for input.
    void Script(std::vector<std::function<void()>> steps) {
        int delay = 20;
        for (auto& step : steps) {
            QTimer::singleShot(delay, sheet.get(), std::move(step));
            delay += 20;
        }
    }
    int CapturesStarted() const {
        return static_cast<int>(titles.count("Input Configuration: Press Key... 10 seconds"));
    }
};

TEST_F(SheetFixture, PagesShowTheMappingAndOfferTheZapperOnPort2Only) {
    EXPECT_EQ(sheet->windowTitle(), "Input Configuration");
    InputPage* p1 = sheet->page(0);
    InputPage* p2 = sheet->page(1);
    const char* names[] = {"Left", "Right", "Up", "Down", "A", "S", "D", "F", "E", "R"};
    for (int i = 0; i < kPortButtonCount; ++i) {
        EXPECT_EQ(p1->fields[static_cast<size_t>(i)]->text(), names[i]);
        EXPECT_EQ(p2->fields[static_cast<size_t>(i)]->text(), "");
    }
    EXPECT_TRUE(p1->deviceButtons[kDeviceJoypad]->isChecked());
    EXPECT_TRUE(p2->deviceButtons[kDeviceDisconnected]->isChecked());
    EXPECT_FALSE(p1->deviceButtons[kDeviceZapper]->isEnabled());
    EXPECT_TRUE(p2->deviceButtons[kDeviceZapper]->isEnabled());
    EXPECT_EQ(p1->controllers->count(), 1) << "only \"None\" without game controllers";
    EXPECT_EQ(p1->controllers->itemText(0), "None");
}

TEST_F(SheetFixture, SingleCaptureTakesAnyKeyEscapeIncluded) {
    bool sawCountdown = false;
    bool dialogDisabled = false;
    Script({
        [&] {
            sawCountdown = sheet->windowTitle() == "Input Configuration: Press Key... 10 seconds";
            dialogDisabled = !sheet->okButton->isEnabled() && !sheet->tabs->isEnabled();
            now += 1600;
        },
        [&] { Key(QEvent::KeyPress, kScanEscape); },
    });
    EXPECT_TRUE(sheet->page(0)->CaptureInput(kButtonA, CaptureMode::kSingle));
    EXPECT_TRUE(sawCountdown);
    EXPECT_TRUE(dialogDisabled);
    EXPECT_TRUE(titles.contains("Input Configuration: Press Key... 8 seconds"));
    EXPECT_EQ(sheet->windowTitle(), "Input Configuration");
    EXPECT_TRUE(sheet->isVisible()) << "Escape was the answer, not a cancel";
    EXPECT_EQ(ports[0].inputCodes[kButtonA], kScanEscape);
    EXPECT_EQ(input.port(0).inputCodes[kButtonA], kScanEscape) << "the game uses it at once";
    EXPECT_EQ(sheet->page(0)->fields[kButtonA]->text(), "Esc");
    EXPECT_TRUE(input.Keyboard()[kScanEscape] & 0x80) << "the game saw the same key";
}

TEST_F(SheetFixture, SetupHoldsUntilReleaseAndStopsAtTheFirstTimeOut) {
    const PortConfig before = ports[0];
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        uint16_t left;
        int captures;
    };
    Case cases[] = {
        {"nothing pressed: the first entry times out, nothing changes",
         {[&] { now += 10000; }},
         before.inputCodes[kButtonLeft],
         1},
        {"a held key fills one entry, on release",
         {[&] { Key(QEvent::KeyPress, 0x2C); },  // Z
          [&] { now += 20000; },                 // held through the time-out
          [&] { Key(QEvent::KeyRelease, 0x2C); }, [&] { now += 40000; }},
         0x2C,
         2},
    };
    for (Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        ports[0] = before;
        titles.clear();
        Script(std::move(tc.steps));
        sheet->page(0)->setupButton->click();
        EXPECT_EQ(ports[0].inputCodes[kButtonLeft], tc.left);
        for (int i = kButtonRight; i < kPortButtonCount; ++i) {
            EXPECT_EQ(ports[0].inputCodes[static_cast<size_t>(i)],
                      before.inputCodes[static_cast<size_t>(i)])
                << "entry " << i;
        }
        EXPECT_EQ(CapturesStarted(), tc.captures);
        EXPECT_EQ(sheet->windowTitle(), "Input Configuration");
    }
}

TEST_F(SheetFixture, CancelRestoresAndOkSetsTheDevice) {
    Script({[&] { Key(QEvent::KeyPress, 0x10); }, [&] { Key(QEvent::KeyRelease, 0x10); }});
    ASSERT_TRUE(sheet->page(1)->CaptureInput(kButtonStart, CaptureMode::kSingle));
    EXPECT_EQ(ports[1].inputCodes[kButtonStart], 0x10);
    sheet->page(1)->deviceButtons[kDeviceZapper]->setChecked(true);
    sheet->cancelButton->click();
    EXPECT_EQ(ports[0], DefaultPortConfig(0));
    EXPECT_EQ(ports[1], DefaultPortConfig(1));
    EXPECT_EQ(input.port(1), DefaultPortConfig(1));

    InputDialogContext context;
    context.ports = &ports;
    context.input = &input;
    InputConfigDialog again(context, nullptr);
    again.page(1)->deviceButtons[kDeviceZapper]->setChecked(true);
    again.okButton->click();
    EXPECT_EQ(ports[1].deviceType, kDeviceZapper);
}

TEST_F(SheetFixture, AutoWithoutControllerResetsToTheKeyboardLayout) {
    ports[1].inputCodes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ports[0].inputCodes[kButtonA] = 0x1000 | 3;
    sheet->page(1)->RefreshFields();
    QString asked;
    bool answer = false;
    sheet->ask = [&](const QString& title, const QString& text) {
        asked = title + " / " + text;
        return answer;
    };
    sheet->page(1)->autoButton->click();
    EXPECT_EQ(asked, "Automatic configuration / Reset to keyboard defaults?");
    EXPECT_EQ(ports[1].inputCodes[0], 1) << "No keeps the keys";

    answer = true;
    sheet->page(1)->autoButton->click();
    EXPECT_EQ(ports[1].inputCodes, DefaultPortConfig(1).inputCodes) << "port 2: no keys";
    EXPECT_EQ(sheet->page(1)->fields[kButtonLeft]->text(), "");
    sheet->page(0)->autoButton->click();
    EXPECT_EQ(ports[0].inputCodes, DefaultPortConfig(0).inputCodes);
    EXPECT_EQ(sheet->page(0)->fields[kButtonA]->text(), "F");
}

TEST(KeyNames, KeysAreNamedByTheLayout) {
    const struct {
        uint8_t scan;
        const char* layout;
        const char* name;
    } cases[] = {
        {0x1E, "us", "A"},      {kScanLeft, "us", "Left"},   {0x39, "us", "Space"},
        {0x1C, "us", "Return"}, {0x36, "us", "Right Shift"}, {0x1D, "us", "Ctrl"},
        {0x3B, "us", "F1"},     {0x4B, "us", "Num Left"},    {0x2C, "us", "Z"},
        {0x2C, "de", "Y"},      {0x15, "de", "Z"},           {0x10, "fr", "A"},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(KeyNameInLayout(tc.scan, tc.layout), tc.name)
            << "scan code " << int(tc.scan) << " in " << tc.layout;
    }
}

}  // namespace
}  // namespace quil
