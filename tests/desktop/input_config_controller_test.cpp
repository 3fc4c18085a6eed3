// The "Input Configuration" sheet with a game controller: SDL's virtual joystick stands in for
// a real pad, read through the same joystick layer the game uses.
#include <SDL.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "desktop/input/input_config_dialog.h"
#include "desktop/input/joysticks.h"
#include "desktop/qt_test_app.h"
#include "shell/messages.h"

namespace quil {
namespace {

TEST(InputSheetController, ChooseAutoCaptureAndLoseTheController) {
    test::TestApplication();
    SdlJoysticks joysticks;
    std::string error;
    if (!joysticks.Start(error)) GTEST_SKIP() << "no joystick support: " << error;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.name = "Quil Test Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);

    InputDevices input;
    std::array<PortConfig, 2> ports{DefaultPortConfig(0), DefaultPortConfig(1)};
    InputDialogContext context;
    context.ports = &ports;
    context.input = &input;
    context.joysticks = &joysticks;
    context.applyLive = [&] { input.Configure(ports); };
    InputConfigDialog sheet(context, nullptr);
    int64_t now = 0;
    sheet.clock = [&] { return now; };
    sheet.show();
    InputPage* page = sheet.page(0);

    ASSERT_EQ(page->controllers->count(), 2);
    EXPECT_EQ(page->controllers->itemText(1), "Quil Test Pad");
    EXPECT_TRUE(sheet.cancelButton->isEnabled());
    page->controllers->setCurrentIndex(1);
    emit page->controllers->activated(1);
    EXPECT_NE(ports[0].controllerGuid, ControllerGuid{});
    EXPECT_EQ(input.port(0).controllerGuid, ports[0].controllerGuid) << "live at once";
    EXPECT_FALSE(sheet.cancelButton->isEnabled()) << "a controller change cannot be undone";

    QString asked;
    sheet.ask = [&](const QString&, const QString& text) {
        asked = text;
        return true;
    };
    page->autoButton->click();
    EXPECT_EQ(asked, "Configure input device automatically?");
    EXPECT_EQ(page->fields[kButtonLeft]->text(), "X Axis -");
    EXPECT_EQ(page->fields[kButtonUp]->text(), "Y Axis +");
    EXPECT_EQ(page->fields[kButtonA]->text(), "Button 1");

    const struct {
        const char* what;
        std::function<void(bool press)> move;
        const char* name;
    } moves[] = {
        {"a button", [&](bool p) { SDL_JoystickSetVirtualButton(pad, 7, p); }, "Button 7"},
        {"the hat", [&](bool p) { SDL_JoystickSetVirtualHat(pad, 0, p ? SDL_HAT_LEFT : 0); },
         "Pov0 Left"},
        {"an axis", [&](bool p) { SDL_JoystickSetVirtualAxis(pad, 3, p ? -30000 : 0); },
         "X Rotation -"},
        // A trigger rests at one end (-32768); pulling it is the answer.
        {"a trigger", [&](bool p) { SDL_JoystickSetVirtualAxis(pad, 4, p ? 30000 : -32768); },
         "Y Rotation +"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        QTimer::singleShot(20, &sheet, [&] { m.move(true); });
        EXPECT_TRUE(page->CaptureInput(kButtonB, CaptureMode::kSingle));
        EXPECT_EQ(page->fields[kButtonB]->text(), m.name);
        m.move(false);
    }

    std::string shown;
    MessageSink sink;
    sink.errorBox = [&](const std::string& text) { shown = text; };
    InstallMessageSink(sink);
    const uint16_t before = ports[0].inputCodes[kButtonStart];
    QTimer::singleShot(20, &sheet, [&] { SDL_JoystickDetachVirtual(index); });
    EXPECT_FALSE(page->CaptureInput(kButtonStart, CaptureMode::kSingle));
    InstallMessageSink({});
    EXPECT_EQ(shown, "There was a problem communicating with your input device");
    EXPECT_EQ(ports[0].inputCodes[kButtonStart], before);
    SDL_JoystickClose(pad);
    joysticks.Stop();
}

}  // namespace
}  // namespace quil
