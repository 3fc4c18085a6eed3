; The save-state program on MMC1: 128 KB of PRG (each switchable 16 KB bank filled with its own
; number), 32 KB of CHR ROM in 4 KB banks, battery-backed RAM.
CUSTOM_HEADER = 1
MAPPER_MMC1 = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 8, 4, $12, $00
    .res 8, 0

.include "state_motion.inc"

.segment "CHARS"
.repeat 2048, tile
    .repeat 16, row
        .byte <((tile * 37 + row * 11) ^ (tile >> 3))
    .endrepeat
.endrepeat
