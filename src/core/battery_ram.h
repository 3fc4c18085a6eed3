// Battery-backed cartridge RAM kept on disk between runs.
//
// The battery file ("<romBaseName>.sav" in the save folder) holds the raw bytes of the
// cartridge's RAM: the board's RAM when it has one, else the 8 KB of save RAM, followed on the
// Namco 163 board by the 128 bytes of its sound chip's RAM. It is read once per
// power-up and written once when the game is closed. With no save folder set (c.saveFolder
// empty) nothing is read or written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/console.h"

namespace quil {

// Bytes of board RAM the cartridge keeps in place of save RAM (battery file, save states):
// 16 KB for board RAM kind 2, 32 KB otherwise; 0 when the board has none (or has allocated less
// than that, which no board does).
uint32_t BoardRamBytes(const CartridgeImage& cart);

// The cartridge RAM the battery keeps, as the battery file holds it before any chip RAM: the
// PRG flash of a self-flashing board, else the whole board RAM when the board has one, else
// save RAM.
std::span<uint8_t> BatteryBackedRam(Console& c);

// The battery file of the loaded game, creating the save folder; empty without a save folder.
std::string BatteryFilePath(const Console& c);

// Reads the battery file into save RAM (or board RAM); true when read or absent. A short file
// fills only its length, a long one only the RAM's size. On false, *error (when given) holds the
// system error number.
bool LoadBatteryRam(Console& c, int* error);
bool LoadBatteryRam(Console& c);
// Writes save RAM (or board RAM) to the battery file; true when written. The file is replaced in
// one step, so a failed write leaves the previous file as it was.
bool SaveBatteryRam(Console& c, int* error);
bool SaveBatteryRam(Console& c);

// The texts of the error boxes ("Error %d loading SRAM from disk: %s" and its saving twin).
std::string BatteryLoadErrorText(int error, const std::string& path);
std::string BatterySaveErrorText(int error, const std::string& path);

// Closing a cartridge: writes the battery file when the header has the battery bit (an error box
// through c.showError when that fails; the game is closed anyway), runs releaseGameData (the
// game's cheat list, the image filters' buffers) and unloads the image. For an NSF file only the
// image is unloaded.
void ReleaseCartridge(Console& c, const std::function<void()>& releaseGameData = {});

}  // namespace quil
