#include "core/battery_ram.h"

namespace quil {

// Battery files are not stored yet: every power-up starts from zeroed RAM.
bool LoadBatteryRam(Console&) {
    return true;
}
bool SaveBatteryRam(Console&) {
    return true;
}

}  // namespace quil
