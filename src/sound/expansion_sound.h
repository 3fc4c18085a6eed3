// The expansion sound chips: their register ports (reached from the boards and the NSF
// player) and the block renderers the sound unit calls for the chips present.
#pragma once

#include <cstdint>

#include "sound/apu_state.h"

namespace quil {

// The expansion chips (ExpansionChip bits) a cartridge board carries, by mapper number.
uint8_t ExpansionSoundForMapper(uint32_t mapper);

// MMC5 $5000-$5015 (pulses $5000-$5007, PCM $5010/$5011, enable $5015).
void WriteMmc5Sound(Apu& apu, uint16_t address, uint8_t value);
// $5015 read: bit 0/1 = that pulse is sounding (length > 0).
uint8_t ReadMmc5SoundStatus(const Apu& apu);
// The MMC5 frame sequencer runs at a fixed 240 Hz: envelopes and length counters alike.
void ClockMmc5Sound(Apu& apu);

// Namco 163: the address port ($F800-$FFFF) and the data port ($4800-$4FFF).
void WriteN163Address(Apu& apu, uint8_t value);
void WriteN163Data(Apu& apu, uint8_t value);
uint8_t ReadN163Data(Apu& apu);

// VRC7: $9010 selects a register, $9030 writes it.
void WriteVrc7Address(Apu& apu, uint8_t value);
void WriteVrc7Data(Apu& apu, uint8_t value);

// Sunsoft 5B: $C000-$DFFF selects a register, $E000-$FFFF writes it.
void Write5bAddress(Apu& apu, uint8_t value);
void Write5bData(Apu& apu, uint8_t value);

// Block renderers: each adds count samples of its chip into out, in the units of the mix
// (a console pulse at full volume swings -15..15).
void RenderMmc5Sound(Mmc5Sound& s, int32_t* out, int count, float clock);
void RenderN163Sound(N163Sound& s, int32_t* out, int count, float clock);
void RenderVrc7Sound(Vrc7Sound& s, int32_t* out, int count);
void Render5bSound(Sunsoft5bSound& s, int32_t* out, int count, float clock);

}  // namespace quil
