#include "desktop/dialogs/video_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quil {

namespace {

void Fill(QComboBox* box, const std::vector<std::string>& names) {
    box->clear();
    for (const std::string& n : names) box->addItem(QString::fromStdString(n));
}

}  // namespace

VideoOptionsDialog::VideoOptionsDialog(const Settings& settings, const std::filesystem::path& home,
                                       std::vector<std::pair<int, int>> modes, QWidget* parent)
    : QDialog(parent), modes_(std::move(modes)) {
    setWindowTitle("Video Configuration");
    setObjectName("videoOptions");
    const DisplayOptions d = DisplayOptionsFrom(settings);
    pages = new QTabWidget(this);
    pages->addTab(BuildDisplayPage(d), "Display");
    pages->addTab(BuildEmulationPage(settings, home), "Emulation");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &VideoOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &VideoOptionsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

QWidget* VideoOptionsDialog::BuildDisplayPage(const DisplayOptions& d) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* windowed = new QGroupBox("Windowed", page);
    auto* wForm = new QFormLayout(windowed);
    windowedResolution = new QComboBox(windowed);
    Fill(windowedResolution, WindowedResolutionNames());
    windowedResolution->setCurrentIndex(std::clamp(d.windowedScale, 1, 4) - 1);
    windowedMethod = new QComboBox(windowed);
    FillWindowedMethods(d.windowedMethod);
    vsyncWindowed = new QCheckBox("Vertical Sync windowed display", windowed);
    vsyncWindowed->setChecked(d.vsyncWindowed);
    wForm->addRow("Resolution", windowedResolution);
    wForm->addRow("Drawing Method", windowedMethod);
    wForm->addRow(vsyncWindowed);
    // The method list depends on the resolution; the chosen method stays when the new list
    // has it.
    connect(windowedResolution, &QComboBox::currentIndexChanged, this,
            [this] { FillWindowedMethods(windowedMethod->currentIndex()); });

    auto* full = new QGroupBox("Fullscreen", page);
    auto* fForm = new QFormLayout(full);
    fullscreenResolution = new QComboBox(full);
    int selected = 0;
    for (size_t i = 0; i < modes_.size(); ++i) {
        fullscreenResolution->addItem(
            QString::fromStdString(DisplayModeText(modes_[i].first, modes_[i].second)));
        if (modes_[i].first == d.fullscreenWidth && modes_[i].second == d.fullscreenHeight) {
            selected = static_cast<int>(i);
        }
    }
    fullscreenResolution->setCurrentIndex(selected);
    fullscreenMethod = new QComboBox(full);
    FillFullscreenMethods(d.fullscreenMethod);
    stretchFullscreen = new QCheckBox("Stretch to fill entire screen", full);
    stretchFullscreen->setChecked(d.stretchFullscreen);
    tripleBuffering = new QCheckBox("Triple Buffering with Vertical Sync", full);
    tripleBuffering->setChecked(d.tripleBuffering);
    fullscreenOnOpen = new QCheckBox("Go full screen when rom is opened", full);
    fullscreenOnOpen->setChecked(d.fullscreenOnOpen);
    fForm->addRow("Resolution", fullscreenResolution);
    fForm->addRow("Drawing Method", fullscreenMethod);
    fForm->addRow(stretchFullscreen);
    fForm->addRow(tripleBuffering);
    fForm->addRow(fullscreenOnOpen);
    connect(fullscreenResolution, &QComboBox::currentIndexChanged, this,
            [this] { FillFullscreenMethods(fullscreenMethod->currentIndex()); });

    layout->addWidget(windowed);
    layout->addWidget(full);
    return page;
}

void VideoOptionsDialog::FillWindowedMethods(int keep) {
    const auto names = WindowedMethodNames(windowedResolution->currentIndex() + 1);
    Fill(windowedMethod, names);
    windowedMethod->setCurrentIndex(MethodListPosition(keep, names.size()));
}

void VideoOptionsDialog::FillFullscreenMethods(int keep) {
    const int i = fullscreenResolution->currentIndex();
    const auto names = i >= 0 && static_cast<size_t>(i) < modes_.size()
                           ? FullscreenMethodNames(modes_[i].first, modes_[i].second)
                           : FullscreenMethodNames(0, 0);
    Fill(fullscreenMethod, names);
    fullscreenMethod->setCurrentIndex(MethodListPosition(keep, names.size()));
}

QWidget* VideoOptionsDialog::BuildEmulationPage(const Settings& s,
                                                const std::filesystem::path& home) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* frame = new QGroupBox("Palette", page);
    auto* inner = new QVBoxLayout(frame);
    yuvPalette = new QRadioButton("YUV (NTSC Generated)", frame);
    rgbPalette = new QRadioButton("RGB", frame);
    customPalette = new QRadioButton("Custom (palettes subfolder)", frame);
    paletteFiles = new QComboBox(frame);
    for (const std::string& name : PaletteFiles(home)) {
        paletteFiles->addItem(QString::fromStdString(name));
    }
    const int current = paletteFiles->findText(QString::fromStdString(s.paletteName));
    if (current >= 0) paletteFiles->setCurrentIndex(current);
    switch (PaletteChoiceFrom(s)) {
        case PaletteChoice::kYuv:
            yuvPalette->setChecked(true);
            break;
        case PaletteChoice::kRgb:
            rgbPalette->setChecked(true);
            break;
        case PaletteChoice::kCustom:
            customPalette->setChecked(true);
            break;
    }
    paletteFiles->setEnabled(customPalette->isChecked());
    connect(customPalette, &QRadioButton::toggled, paletteFiles, &QComboBox::setEnabled);
    inner->addWidget(yuvPalette);
    inner->addWidget(rgbPalette);
    inner->addWidget(customPalette);
    inner->addWidget(paletteFiles);
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
}

DisplayOptions VideoOptionsDialog::displayOptions() const {
    DisplayOptions d;
    d.windowedScale = windowedResolution->currentIndex() + 1;
    d.windowedMethod = std::max(0, windowedMethod->currentIndex());
    d.vsyncWindowed = vsyncWindowed->isChecked();
    const int mode = fullscreenResolution->currentIndex();
    if (mode >= 0 && static_cast<size_t>(mode) < modes_.size()) {
        d.fullscreenWidth = modes_[mode].first;
        d.fullscreenHeight = modes_[mode].second;
    }
    d.fullscreenMethod = std::max(0, fullscreenMethod->currentIndex());
    d.stretchFullscreen = stretchFullscreen->isChecked();
    d.tripleBuffering = tripleBuffering->isChecked();
    d.fullscreenOnOpen = fullscreenOnOpen->isChecked();
    return d;
}

PaletteChoice VideoOptionsDialog::paletteChoice() const {
    if (customPalette->isChecked()) return PaletteChoice::kCustom;
    return rgbPalette->isChecked() ? PaletteChoice::kRgb : PaletteChoice::kYuv;
}

std::string VideoOptionsDialog::paletteFile() const {
    return paletteFiles->currentText().toStdString();
}

void VideoOptionsDialog::accept() {
    if (apply && !apply()) return;
    QDialog::accept();
}

}  // namespace quil
