// Options > Input...: the "Input Configuration" sheet with one page per controller port. A page
// picks the port's device (disconnected, joypad, Zapper on port 2 only), the game controller
// behind the joypad, and the host input of each of the ten entries, captured one at a time or
// all in a row ("Setup") within ten seconds each. The sheet edits the live mapping; Cancel puts
// back the mapping the sheet opened with.
//
// A capture reads the same keyboard state the game reads (the key events of the sheet's window
// go to the host input while it runs) and the same game controller.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "input/input_capture.h"
#include "input/input_devices.h"
#include "input/input_names.h"
#include "input/port_config.h"

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quil {

class SdlJoysticks;
class InputConfigDialog;

struct InputDialogContext {
    std::array<PortConfig, 2>* ports = nullptr;  // the live mapping (the settings' copy)
    InputDevices* input = nullptr;               // the keyboard state the game reads
    SdlJoysticks* joysticks = nullptr;           // null: keyboard only
    // Hands the changed mapping to the emulation, with no frame in progress.
    std::function<void()> applyLive;
};

class InputPage : public QWidget {
    Q_OBJECT

public:
    InputPage(InputConfigDialog& sheet, int port, QWidget* parent);

    int port() const { return port_; }
    // The controller list: "None", then the attached controllers; kept up to date.
    QComboBox* controllers = nullptr;
    QPushButton* setupButton = nullptr;
    QPushButton* autoButton = nullptr;
    std::array<QRadioButton*, 3> deviceButtons{};  // Disconnected, Joypad, Zapper
    std::array<QLineEdit*, kPortButtonCount> fields{};
    std::array<QPushButton*, kPortButtonCount> captureButtons{};

    // Captures one entry; false when it timed out or the device failed.
    bool CaptureInput(int entry, CaptureMode mode);
    // "Setup": all ten entries in a row, stopping at the first that times out.
    void RunSetup();
    // "Auto": the controller layout, or with "None" the keyboard defaults, after asking.
    void RunAuto();
    // Shows the entries' names again.
    void RefreshFields();
    // Re-reads the attached controllers (hot-plug); the port's controller stays selected.
    void RefreshControllers();
    uint32_t checkedDevice() const;

private:
    void ControllerChosen(int index);

    InputConfigDialog& sheet_;
    int port_;
    std::vector<ControllerGuid> listed_;  // the GUID behind each list item after "None"
};

class InputConfigDialog : public QDialog {
    Q_OBJECT

public:
    InputConfigDialog(InputDialogContext context, QWidget* parent);
    ~InputConfigDialog() override;

    InputPage* page(int port) const { return pages_[static_cast<size_t>(port)]; }
    QTabWidget* tabs = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Milliseconds of a steady clock (a test may run its own).
    std::function<int64_t()> clock;
    // Yes/No question; true for Yes.
    std::function<bool(const QString& title, const QString& text)> ask;
    // The name of a key's scan code.
    KeyNameLookup keyName;

    bool capturing() const { return capturing_; }
    const InputDialogContext& context() const { return context_; }
    PortConfig& port(int index) { return (*context_.ports)[static_cast<size_t>(index)]; }
    // Called by the pages.
    void ApplyLive();
    void ControllerChanged();
    void SetCapturing(bool capturing);

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    InputDialogContext context_;
    std::array<PortConfig, 2> backup_;
    std::array<InputPage*, 2> pages_{};
    QTimer hotPlug_;
    bool capturing_ = false;
};

}  // namespace quil
