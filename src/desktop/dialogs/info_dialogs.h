// The About dialog, the start-up dialog (shown while the option asks for it) and the dialog
// telling about a new version.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>

#include "desktop/dialogs/link_text.h"
#include "shell/settings.h"

namespace quil {

// Program icon, description, version and notice, and the home-page link. Modal, centred on the
// parent; OK or Cancel end it.
QDialog* NewAboutDialog(QWidget* parent, const OpenUrlFn& openUrl);

// Welcome text with links to the manual and the home page, the language list and "Do not show
// this dialog again". However it ends (OK, Cancel, close box) the language setting becomes the
// selected entry and the start-up option the opposite of the box; the caller then applies the
// menu texts.
QDialog* NewStartupDialog(QWidget* parent, Settings& settings, const OpenUrlFn& openUrl,
                          const std::filesystem::path& home);

// "A new version of Quil is available ..." with the home-page link and "Do not check for new
// versions automatically"; however it ends, the version-check option becomes the opposite of
// the box.
QDialog* NewNewVersionDialog(QWidget* parent, uint32_t& options2, const OpenUrlFn& openUrl);

}  // namespace quil
