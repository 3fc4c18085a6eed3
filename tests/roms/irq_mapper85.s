; Mapper 85 scanline counter: latch $FD, enabled with enable-after-acknowledge, so one interrupt
; every 257 - $FD = 4 scanlines.
CUSTOM_HEADER = 1

.macro irq_setup
    lda #$FD
    sta $E008               ; latch
    lda #$03
    sta $F000               ; enable, enable after acknowledge; counter = latch
.endmacro

.macro irq_ack
    sta $F010
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $50, $50    ; 32 KB PRG, 8 KB CHR, mapper 85
    .res 8, 0
