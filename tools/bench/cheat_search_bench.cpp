// Cost of one cheat search as the user sees it: a search over the 2 KB RAM that lists all 2,048
// addresses, with the results view painted; and a refresh of the " Changes " page with 2,048
// found cheats (listing them and rewriting the work file). Each should stay well under 20 ms.
//
// Usage: quil-bench-cheat_search [repeats]   (default 50)
#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "desktop/cheats/cheat_search_window.h"

namespace {

using namespace quil;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const auto home = std::filesystem::temp_directory_path() / "quil-bench-cheat-search";
    std::filesystem::create_directories(home);

    CheatList list;
    std::array<uint8_t, kSearchRamSize> ram{};
    CheatSearchHost host;
    host.list = &list;
    host.home = home;
    host.readRam = [&](std::span<uint8_t, kSearchRamSize> out) {
        std::copy(ram.begin(), ram.end(), out.begin());
    };
    CheatSearchWindow window(host);
    window.show();
    app.processEvents();

    double searchMs = 0;
    double worstSearch = 0;
    for (int i = 0; i < repeats; ++i) {
        for (size_t a = 0; a < ram.size(); ++a) ram[a] = static_cast<uint8_t>(a * 7 + i);
        window.allButton()->setChecked(true);
        const auto start = Clock::now();
        window.Search();
        window.resultsView()->viewport()->repaint();
        const double ms = MsSince(start);
        searchMs += ms;
        worstSearch = std::max(worstSearch, ms);
    }
    std::printf("search of 2048 addresses, listed and painted: %.3f ms average, %.3f ms worst\n",
                searchMs / repeats, worstSearch);

    for (int a = 0; a < 2048; ++a) {
        AppendCheat(list, NewFoundCheat(static_cast<uint16_t>(a), 1, "Found " + std::to_string(a)));
    }
    window.tabs()->setCurrentIndex(1);
    double refreshMs = 0;
    double worstRefresh = 0;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        window.RefreshChanges();
        window.changesView()->viewport()->repaint();
        const double ms = MsSince(start);
        refreshMs += ms;
        worstRefresh = std::max(worstRefresh, ms);
    }
    std::printf("refresh of 2048 found cheats with the work file: %.3f ms average, %.3f ms worst\n",
                refreshMs / repeats, worstRefresh);
    window.close();
    std::filesystem::remove_all(home);
    return 0;
}
