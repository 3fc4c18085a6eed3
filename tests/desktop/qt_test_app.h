// One QApplication for the widget tests of this process, on Qt's offscreen platform unless a
// display platform was chosen already.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace quil::test {

inline QApplication& TestApplication() {
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "quil-tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Lets queued events (posted slots, paints, timers due) run.
inline void PumpEvents() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace quil::test
