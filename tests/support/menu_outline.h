// The main menu table written out as "Menu/Sub/text=id" lines ("---" for separators, pop-ups as
// their own line ending in '/'), for tests that compare menus with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/menu_table.h"

namespace quil::test {

// keepItem decides which items appear; pop-ups and separators always do.
std::vector<std::string> MenuOutline(const std::function<bool(const MenuEntry&)>& keepItem =
                                         [](const MenuEntry&) { return true; });

}  // namespace quil::test
