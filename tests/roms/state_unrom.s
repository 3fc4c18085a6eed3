; The save-state program on UNROM: 128 KB of PRG in 16 KB banks (each switchable bank filled with
; its own number), CHR RAM.
CUSTOM_HEADER = 1
MAPPER_UNROM = 1
CHR_RAM = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 8, 0, $21, $00
    .res 8, 0

.include "state_motion.inc"
