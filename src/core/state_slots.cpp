#include "core/state_slots.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace quil {

namespace {

bool HasQuickSlots(const Console& c) {
    return c.cart.loaded() && !c.cart.nsfMode && !c.cart.stateFileName.empty();
}

std::string ModificationTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::tm local{};
    if (!localtime_r(&st.st_mtime, &local)) return {};
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, n);
}

}  // namespace

char SlotCharacter(int index) {
    if (index <= 0 || index >= kStateSlotCount) return 't';
    return static_cast<char>('0' + index - 1);
}

int SlotIndex(char character) {
    if (character == 't') return 0;
    if (character >= '0' && character <= '9') return character - '0' + 1;
    return -1;
}

int SelectedStateSlot(const Console& c) {
    if (!HasQuickSlots(c)) return -1;
    const int index = SlotIndex(c.cart.stateFileName.back());
    return index < 0 ? 0 : index;
}

std::string SlotFileName(const std::string& stateFileName, char character) {
    std::string name = stateFileName;
    if (!name.empty()) name.back() = character;
    return name;
}

std::optional<std::string> SelectStateSlot(Console& c, char character) {
    if (!HasQuickSlots(c) || SlotIndex(character) < 0) return std::nullopt;
    c.cart.stateFileName.back() = character;
    return std::string("Save state slot: ") + (character == 't' ? '~' : character);
}

std::string StateFolder(const Console& c) {
    if (c.saveFolder.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(c.saveFolder, ec);  // a failure shows at the file
    return c.saveFolder;
}

std::string QuickStatePath(const Console& c) {
    if (!HasQuickSlots(c)) return {};
    const std::string folder = StateFolder(c);
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / c.cart.stateFileName).string();
}

std::array<std::string, kStateSlotCount> SlotMenuLabels(const Console& c, bool withTimes) {
    std::array<std::string, kStateSlotCount> labels;
    const bool look = withTimes && HasQuickSlots(c) && !c.saveFolder.empty();
    for (int i = 0; i < kStateSlotCount; ++i) {
        labels[i] = i == 0 ? std::string("Default") : "Slot " + std::to_string(i - 1);
        if (!look) continue;
        const std::string path = (std::filesystem::path(c.saveFolder) /
                                  SlotFileName(c.cart.stateFileName, SlotCharacter(i)))
                                     .string();
        if (const std::string time = ModificationTime(path); !time.empty()) {
            labels[i] += "\t" + time;
        }
    }
    return labels;
}

}  // namespace quil
