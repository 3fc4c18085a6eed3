; VRC6 (mapper 24) scanline counter: latch $FD, enabled with enable-after-acknowledge. Each
; acknowledge also clocks the counter once, so the interrupts come every 256 - $FD = 3 scanlines
; (4 without that clock).
CUSTOM_HEADER = 1

.macro irq_setup
    lda #$FD
    sta $F000               ; latch
    lda #$03
    sta $F001               ; enable, enable after acknowledge; counter = latch
.endmacro

.macro irq_ack
    sta $F002
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $80, $10    ; 32 KB PRG, 8 KB CHR, mapper 24
    .res 8, 0
