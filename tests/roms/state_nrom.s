; The save-state program on NROM-256 (CHR ROM).
.include "nes.inc"
.include "state_motion.inc"

.segment "CHARS"
.repeat 512, tile
    .repeat 16, row
        .byte <((tile * 37 + row * 11) ^ (tile >> 1))
    .endrepeat
.endrepeat
