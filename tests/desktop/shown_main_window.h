// The main window as the widget tests use it: its display started and shown, its first events
// served.
#pragma once

#include <memory>

#include "desktop/app/main_window.h"
#include "desktop/qt_test_app.h"

namespace quil::test {

inline std::unique_ptr<MainWindow> ShowMainWindow(GameSession& session,
                                                  CommandLine commandLine = {},
                                                  bool netplayClient = true) {
    auto window = std::make_unique<MainWindow>(session, nullptr, commandLine, netplayClient);
    window->StartDisplay();
    window->show();
    PumpEvents();
    return window;
}

}  // namespace quil::test
