// Options > Video: the "Video Configuration" dialog with its "Display" and "Emulation" pages
// (OK and Cancel, no Apply). OK runs the apply hook, which may keep the dialog open.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "shell/video_options.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;

namespace quil {

class VideoOptionsDialog : public QDialog {
    Q_OBJECT

public:
    // modes: the full-screen display modes offered, as (width, height).
    VideoOptionsDialog(const Settings& settings, const std::filesystem::path& home,
                       std::vector<std::pair<int, int>> modes, QWidget* parent);

    DisplayOptions displayOptions() const;
    PaletteChoice paletteChoice() const;
    std::string paletteFile() const;

    // Called by OK; false keeps the dialog open.
    std::function<bool()> apply;
    void accept() override;

    // The pages' controls.
    QTabWidget* pages = nullptr;
    QComboBox* windowedResolution = nullptr;
    QComboBox* windowedMethod = nullptr;
    QCheckBox* vsyncWindowed = nullptr;
    QComboBox* fullscreenResolution = nullptr;
    QComboBox* fullscreenMethod = nullptr;
    QCheckBox* stretchFullscreen = nullptr;
    QCheckBox* tripleBuffering = nullptr;
    QCheckBox* fullscreenOnOpen = nullptr;
    QRadioButton* yuvPalette = nullptr;
    QRadioButton* rgbPalette = nullptr;
    QRadioButton* customPalette = nullptr;
    QComboBox* paletteFiles = nullptr;

private:
    QWidget* BuildDisplayPage(const DisplayOptions& d);
    QWidget* BuildEmulationPage(const Settings& s, const std::filesystem::path& home);
    void FillWindowedMethods(int keep);
    void FillFullscreenMethods(int keep);

    std::vector<std::pair<int, int>> modes_;
};

}  // namespace quil
