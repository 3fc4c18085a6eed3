#include "desktop/input/input_config_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <chrono>

#include "desktop/input/joysticks.h"
#include "desktop/input/key_names.h"
#include "desktop/ui_text.h"
#include "input/scan_codes.h"
#include "shell/messages.h"

namespace quil {
namespace {

constexpr int kHotPlugIntervalMs = 1000;

struct EntryText {
    const char* key;
    const char* english;
};
constexpr std::array<EntryText, kPortButtonCount> kEntryLabels = {{
    {"quil.input.left", "Left:"},
    {"quil.input.right", "Right:"},
    {"quil.input.up", "Up:"},
    {"quil.input.down", "Down:"},
    {"quil.input.select", "Select:"},
    {"quil.input.start", "Start:"},
    {"quil.input.buttonb", "Button B:"},
    {"quil.input.buttona", "Button A:"},
    {"quil.input.turbob", "Turbo B:"},
    {"quil.input.turboa", "Turbo A:"},
}};

QString SheetTitle() {
    return UiString("quil.input.title", "Input Configuration");
}

bool HasGuid(const PortConfig& p) {
    for (uint8_t b : p.controllerGuid) {
        if (b) return true;
    }
    return false;
}

// While a capture runs, every key event of the program goes to the host input (the state the
// game reads) and nowhere else: no button is clicked, no shortcut fires, Escape cancels nothing.
class CaptureKeys : public QObject {
public:
    explicit CaptureKeys(InputDevices& input) : input_(input) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                event->accept();  // delivered as a plain key press, which is eaten below
                return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) {
                    input_.SetKey(ScanCodeForX11Keycode(key->nativeScanCode()),
                                  event->type() == QEvent::KeyPress);
                }
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    InputDevices& input_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

InputPage::InputPage(InputConfigDialog& sheet, int port, QWidget* parent)
    : QWidget(parent), sheet_(sheet), port_(port) {
    auto* layout = new QVBoxLayout(this);

    auto* devices = new QGroupBox(UiString("quil.input.devices", "Additional Devices:"), this);
    auto* devicesLayout = new QHBoxLayout(devices);
    controllers = new QComboBox(devices);
    controllers->setObjectName("controllers");
    controllers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setupButton = new QPushButton(UiString("quil.input.setup", "Setup"), devices);
    autoButton = new QPushButton(UiString("quil.input.autoconfig", "Auto"), devices);
    devicesLayout->addWidget(controllers, 1);
    devicesLayout->addWidget(setupButton);
    devicesLayout->addWidget(autoButton);
    layout->addWidget(devices);

    auto* connection = new QGroupBox(UiString("quil.input.connection", "Connection:"), this);
    auto* connectionLayout = new QHBoxLayout(connection);
    deviceButtons[kDeviceDisconnected] =
        new QRadioButton(UiString("quil.input.disconnected", "Disconnected"), connection);
    deviceButtons[kDeviceJoypad] =
        new QRadioButton(UiString("quil.input.joypad", "Joypad"), connection);
    deviceButtons[kDeviceZapper] =
        new QRadioButton(UiString("quil.input.zapper", "Zapper"), connection);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        group->addButton(deviceButtons[static_cast<size_t>(i)], i);
        connectionLayout->addWidget(deviceButtons[static_cast<size_t>(i)]);
    }
    // The Zapper plugs into the second port only.
    deviceButtons[kDeviceZapper]->setEnabled(port == 1);
    const uint32_t type = sheet_.port(port).deviceType;
    const uint32_t shown = type == kDeviceZapper && port == 0 ? kDeviceDisconnected : type;
    deviceButtons[shown <= kDeviceZapper ? shown : kDeviceDisconnected]->setChecked(true);
    layout->addWidget(connection);

    auto* joypad = new QGroupBox(UiString("quil.input.layout", "Joypad layout"), this);
    auto* grid = new QGridLayout(joypad);
    for (int i = 0; i < kPortButtonCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        auto* label = new QLabel(UiString(kEntryLabels[k].key, kEntryLabels[k].english), joypad);
        fields[k] = new QLineEdit(joypad);
        fields[k]->setReadOnly(true);
        fields[k]->setFocusPolicy(Qt::NoFocus);
        fields[k]->setMinimumWidth(110);
        captureButtons[k] = new QPushButton("...", joypad);
        captureButtons[k]->setFixedWidth(28);
        captureButtons[k]->setToolTip(label->text());
        const int row = i % 5;
        const int column = (i / 5) * 3;
        grid->addWidget(label, row, column);
        grid->addWidget(fields[k], row, column + 1);
        grid->addWidget(captureButtons[k], row, column + 2);
        connect(captureButtons[k], &QPushButton::clicked, this,
                [this, i] { CaptureInput(i, CaptureMode::kSingle); });
    }
    layout->addWidget(joypad);
    layout->addStretch(1);

    connect(setupButton, &QPushButton::clicked, this, &InputPage::RunSetup);
    connect(autoButton, &QPushButton::clicked, this, &InputPage::RunAuto);
    RefreshControllers();
    connect(controllers, &QComboBox::activated, this, &InputPage::ControllerChosen);
    RefreshFields();
}

uint32_t InputPage::checkedDevice() const {
    for (uint32_t i = 0; i < 3; ++i) {
        if (deviceButtons[i]->isChecked()) return i;
    }
    return kDeviceDisconnected;
}

void InputPage::RefreshFields() {
    const PortConfig& config = sheet_.port(port_);
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setText(
            QString::fromStdString(InputEntryName(config.inputCodes[i], sheet_.keyName)));
    }
}

void InputPage::RefreshControllers() {
    std::vector<ControllerInfo> attached;
    if (SdlJoysticks* j = sheet_.context().joysticks) attached = j->Enumerate();
    std::vector<ControllerGuid> guids;
    QStringList names{UiString("quil.input.none", "None")};
    for (const ControllerInfo& c : attached) {
        guids.push_back(c.guid);
        names << QString::fromStdString(c.name);
    }
    QStringList shown;
    for (int i = 0; i < controllers->count(); ++i) shown << controllers->itemText(i);
    if (guids == listed_ && names == shown) return;
    listed_ = guids;
    const QSignalBlocker block(controllers);
    controllers->clear();
    controllers->addItems(names);
    // The port's controller when it is attached, else "None".
    const PortConfig& config = sheet_.port(port_);
    int selected = 0;
    for (size_t i = 0; i < listed_.size() && HasGuid(config); ++i) {
        if (listed_[i] == config.controllerGuid) {
            selected = static_cast<int>(i) + 1;
            break;
        }
    }
    controllers->setCurrentIndex(selected);
}

void InputPage::ControllerChosen(int index) {
    PortConfig& config = sheet_.port(port_);
    const ControllerGuid old = config.controllerGuid;
    config.controllerGuid = {};
    bool opened = false;
    if (index > 0 && static_cast<size_t>(index) <= listed_.size()) {
        config.controllerGuid = listed_[static_cast<size_t>(index) - 1];
        ControllerState state;
        SdlJoysticks* j = sheet_.context().joysticks;
        opened = j && j->Read(port_, config.controllerGuid, state);
        if (!opened) config.controllerGuid = {};
    }
    if (index > 0 && !opened) {
        const QSignalBlocker block(controllers);
        controllers->setCurrentIndex(0);
    }
    if (config.controllerGuid != old) {
        sheet_.ApplyLive();
        sheet_.ControllerChanged();
    }
}

bool InputPage::CaptureInput(int entry, CaptureMode mode) {
    if (entry < 0 || entry >= kPortButtonCount || sheet_.capturing()) return false;
    const size_t k = static_cast<size_t>(entry);
    InputDevices& input = *sheet_.context().input;
    SdlJoysticks* joysticks = sheet_.context().joysticks;
    const ControllerGuid guid = sheet_.port(port_).controllerGuid;

    // The port's controller takes part when it is there as the capture begins.
    ControllerState state;
    bool withController = false;
    if (joysticks && HasGuid(sheet_.port(port_))) {
        joysticks->Poll();
        withController = joysticks->Read(port_, guid, state);
    }
    const ControllerRest rest = RestOf(state);
    const uint32_t presence = withController ? joysticks->PresenceMask(port_) : 0;

    CaptureKeys keys(input);
    qApp->installEventFilter(&keys);
    sheet_.SetCapturing(true);
    QLineEdit* field = fields[k];
    const QPalette normal = field->palette();
    QPalette highlighted = normal;
    highlighted.setColor(QPalette::Base, normal.color(QPalette::Highlight));
    highlighted.setColor(QPalette::Text, normal.color(QPalette::HighlightedText));
    field->setPalette(highlighted);

    InputCapture capture = StartCapture(mode, sheet_.clock());
    bool deviceError = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kCaptureHoldPollMs);
    const auto step = [&] {
        const int64_t now = sheet_.clock();
        if (const auto seconds = CaptureTitleDue(capture, now)) {
            sheet_.setWindowTitle(
                QString("%1: Press Key... %2 seconds").arg(SheetTitle()).arg(*seconds));
        }
        const ControllerState* controller = nullptr;
        if (withController) {
            joysticks->Poll();
            if (!joysticks->Read(port_, guid, state)) {
                deviceError = true;  // the controller went away during the capture
                loop.quit();
                return;
            }
            controller = &state;
        }
        const auto held = FindHeldInput(input.Keyboard(), controller, presence, rest,
                                        sheet_.port(port_).inputCodes[k]);
        const CaptureStatus status = StepCapture(capture, now, held);
        if (status == CaptureStatus::kDone || status == CaptureStatus::kTimedOut) loop.quit();
    };
    connect(&poll, &QTimer::timeout, &loop, step);
    QTimer::singleShot(0, &loop, step);
    poll.start();
    loop.exec();
    poll.stop();

    qApp->removeEventFilter(&keys);
    field->setPalette(normal);
    sheet_.setWindowTitle(SheetTitle());
    sheet_.SetCapturing(false);

    if (deviceError) {
        ErrorBox("%s", "There was a problem communicating with your input device");
        return false;
    }
    if (capture.status != CaptureStatus::kDone) return false;
    sheet_.port(port_).inputCodes[k] = capture.found;
    sheet_.ApplyLive();
    RefreshFields();
    return true;
}

void InputPage::RunSetup() {
    for (int entry = 0; entry < kPortButtonCount; ++entry) {
        if (!CaptureInput(entry, CaptureMode::kRow)) return;
    }
}

void InputPage::RunAuto() {
    const QString title = UiString("quil.input.autotitle", "Automatic configuration");
    PortConfig& config = sheet_.port(port_);
    if (controllers->currentIndex() > 0) {
        if (!sheet_.ask(title, UiString("quil.input.autoquestion",
                                        "Configure input device automatically?"))) {
            return;
        }
        SetControllerDefaults(config);
    } else {
        if (!sheet_.ask(title, UiString("quil.input.resetquestion", "Reset to keyboard defaults?")))
            return;
        SetDefaultKeys(config, port_);
    }
    sheet_.ApplyLive();
    RefreshFields();
}

// ---------------------------------------------------------------------------------------------

InputConfigDialog::InputConfigDialog(InputDialogContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), backup_(*context_.ports) {
    setObjectName("inputConfiguration");
    setWindowTitle(SheetTitle());
    clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    ask = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    keyName = [](uint8_t scanCode) { return KeyName(scanCode); };

    tabs = new QTabWidget(this);
    for (int p = 0; p < 2; ++p) {
        pages_[static_cast<size_t>(p)] = new InputPage(*this, p, tabs);
        tabs->addTab(pages_[static_cast<size_t>(p)],
                     p == 0 ? UiString("quil.input.player1", "Player 1")
                            : UiString("quil.input.player2", "Player 2"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    okButton->setText(UiString("quil.ok", "OK"));
    cancelButton->setText(UiString("quil.cancel", "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &InputConfigDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InputConfigDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // Controllers plugged in or out while the sheet is open show up in the lists.
    hotPlug_.setInterval(kHotPlugIntervalMs);
    connect(&hotPlug_, &QTimer::timeout, this, [this] {
        if (capturing_) return;
        for (InputPage* p : pages_) p->RefreshControllers();
    });
    if (context_.joysticks) hotPlug_.start();
}

InputConfigDialog::~InputConfigDialog() = default;

void InputConfigDialog::ApplyLive() {
    if (context_.applyLive) context_.applyLive();
}

void InputConfigDialog::ControllerChanged() {
    // The old controller is released and cannot be given back: Cancel would not undo it.
    cancelButton->setEnabled(false);
}

void InputConfigDialog::SetCapturing(bool capturing) {
    capturing_ = capturing;
    // Nothing of the sheet takes clicks or keys while it waits for the input.
    tabs->setEnabled(!capturing);
    okButton->setEnabled(!capturing);
    if (capturing) {
        cancelButton->setProperty("wasEnabled", cancelButton->isEnabled());
        cancelButton->setEnabled(false);
    } else {
        cancelButton->setEnabled(cancelButton->property("wasEnabled").toBool());
    }
}

void InputConfigDialog::accept() {
    if (capturing_) return;
    for (InputPage* p : pages_) port(p->port()).deviceType = p->checkedDevice();
    ApplyLive();
    QDialog::accept();
}

void InputConfigDialog::reject() {
    if (capturing_) return;
    // After a controller change there is nothing to go back to (Cancel is disabled then): the
    // close box keeps the mapping as it stands.
    if (cancelButton->isEnabled()) {
        *context_.ports = backup_;
        ApplyLive();
    }
    QDialog::reject();
}

void InputConfigDialog::closeEvent(QCloseEvent* event) {
    if (capturing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace quil
