; The save-state program on MMC3: 128 KB of PRG in 8 KB banks (each filled with its own number),
; 64 KB of CHR ROM, the scanline counter raising an interrupt for a split every frame.
CUSTOM_HEADER = 1
MAPPER_MMC3 = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 8, 8, $40, $00
    .res 8, 0

.include "state_motion.inc"

.segment "CHARS"
.repeat 4096, tile
    .repeat 16, row
        .byte <((tile * 29 + row * 13) ^ (tile >> 4))
    .endrepeat
.endrepeat
