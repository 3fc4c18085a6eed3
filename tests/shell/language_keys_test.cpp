// The one list of language keys against what ships and what it names: every shipped language
// file translates every key and no other, the translator's guide lists them all, and the menu
// keys name the items and pop-ups of the menu table.
#include "shell/language_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/home_folder.h"
#include "platform/ini_file.h"
#include "shell/language.h"
#include "shell/language_file.h"
#include "shell/menu_table.h"
#include "support/cartridge_fixtures.h"
#include "support/scoped_language.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceLanguages = fs::path(QUIL_SOURCE_DIR) / "resources" / "languages";

std::vector<fs::path> ShippedFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSourceLanguages)) {
        if (entry.path().extension() == ".msg") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// '&' marks the mnemonic letter ("&&" is a plain '&').
int Mnemonics(std::string_view text) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
        } else {
            ++n;
        }
    }
    return n;
}

TEST(ShippedLanguages, TranslateEveryKeyAndNoOther) {
    std::map<std::string, std::string> names;
    for (const fs::path& path : ShippedFiles()) {
        SCOPED_TRACE(path.filename().string());
        const IniFile ini = IniFile::Parse(test::ReadText(path));
        names[path.filename().string()] = ini.GetText("Information", "Language", "");
        std::set<std::string> seen;
        for (const auto& [key, text] : ini.SectionValues("Strings")) {
            const LanguageKey* row = FindLanguageKey(key);
            EXPECT_NE(row, nullptr) << "unknown key " << key;
            EXPECT_TRUE(seen.insert(key).second) << "twice: " << key;
            if (!row) continue;
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_EQ(CleanLanguageText(text), text) << key << ": not valid or too long";
            // An English text with a key part after a tab keeps one; the others show no key
            // part of their own.
            const std::string_view english = row->english;
            const size_t tab = english.find('\t');
            EXPECT_EQ(text.find('\t') != std::string::npos, tab != std::string_view::npos) << key;
            if (tab != std::string_view::npos) {
                EXPECT_LT(text.find('\t') + 1, text.size()) << key << ": empty key part";
            }
            EXPECT_LE(Mnemonics(text), 1) << key;
            EXPECT_EQ(Mnemonics(text) == 1, Mnemonics(english) == 1) << key;
        }
        for (const LanguageKey& k : LanguageKeys()) EXPECT_TRUE(seen.count(k.key)) << k.key;
    }
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"deutsch.msg", "Deutsch"},
                                                         {"francais.msg", "Français"}}));
}

TEST(ShippedLanguages, AreFoundBesideTheProgramAndOffered) {
    const fs::path beside =
        ShippedDataFolder(fs::path(QUIL_PROGRAM_PATH).parent_path()) / "languages";
    for (const fs::path& path : ShippedFiles()) {
        EXPECT_EQ(test::ReadText(beside / path.filename()), test::ReadText(path))
            << path.filename();
    }
    test::ScopedLanguage language({beside}, "deutsch.msg");
    std::vector<std::string> offered;
    for (const LanguageChoice& c : ListLanguages()) offered.push_back(c.displayName);
    EXPECT_EQ(offered, (std::vector<std::string>{"Deutsch", "Français"}));
    EXPECT_EQ(GetText("quil.file.open"), "&Öffnen...\tStrg+O");
}

TEST(TranslatorGuide, ListsEveryKeyWithItsEnglishText) {
    const std::string guide = test::ReadText(fs::path(QUIL_SOURCE_DIR) / "docs" / "translating.md");
    EXPECT_NE(guide.find(TranslatorKeyTable()), std::string::npos)
        << "docs/translating.md must hold this table:\n"
        << TranslatorKeyTable();
}

// Every key the program looks up is in the table, so that the shipped files and the guide
// cover it and a translator sees it: the sources are read for the keys they pass to the lookup.
TEST(LanguageKeyTable, HoldsEveryKeyTheProgramUses) {
    const std::regex lookup(R"re(Ui(?:String|Text)\(\s*"(quil\.[A-Za-z0-9_.]+)")re");
    size_t used = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUIL_SOURCE_DIR) / "src")) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        const std::string text = test::ReadText(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), lookup);
             it != std::sregex_iterator(); ++it) {
            ++used;
            EXPECT_NE(FindLanguageKey((*it)[1].str()), nullptr)
                << (*it)[1].str() << " in " << entry.path().filename();
        }
    }
    EXPECT_GT(used, 0u);
}

TEST(MenuTextKeys, NameTheItemsAndPopupsOfTheMenuTable) {
    // The menu table's items by id and pop-ups by place, as the menu bar holds them.
    std::map<int, std::string> items;
    std::map<std::vector<int>, std::string> popups;
    std::vector<int> path{0};
    for (const MenuEntry& e : MainMenuEntries()) {
        switch (e.kind) {
            case MenuEntryKind::kPopup:
                popups[path] = e.text;
                path.push_back(0);
                break;
            case MenuEntryKind::kEnd:
                path.pop_back();
                ++path.back();
                break;
            case MenuEntryKind::kItem:
                items[e.id] = e.text;
                if (e.role != MenuEntryRole::kRemovedAtStartup) ++path.back();
                break;
            case MenuEntryKind::kSeparator:
                ++path.back();
                break;
        }
    }

    std::set<int> translated;
    for (const MenuItemTextKey& row : MenuItemTextKeys()) {
        const LanguageKey* key = FindLanguageKey(row.key);
        ASSERT_NE(key, nullptr) << row.key;
        EXPECT_EQ(items[row.id], key->english) << row.key;
        EXPECT_TRUE(translated.insert(row.id).second) << row.id;
    }
    // Every item has its key except the slots, "NTSC", "PAL" and the removed debugger.
    for (const auto& [id, text] : items) {
        const bool untranslated = (SlotIndexOfCommand(id) > 0) || id == kCmdRegionNtsc ||
                                  id == kCmdRegionPal || id == kCmdDebugger;
        EXPECT_EQ(translated.count(id) == 0, untranslated) << text;
    }

    std::set<std::vector<int>> titled;
    for (const PopupTitleKey& row : PopupTitleKeys()) {
        std::vector<int> at;
        for (int p : row.path) {
            if (p >= 0) at.push_back(p);
        }
        const LanguageKey* key = FindLanguageKey(row.key);
        ASSERT_NE(key, nullptr) << row.key;
        EXPECT_EQ(popups[at], key->english) << row.key;
        titled.insert(at);
    }
    for (const auto& [at, text] : popups) EXPECT_TRUE(titled.count(at)) << text;
}

}  // namespace
}  // namespace quil
