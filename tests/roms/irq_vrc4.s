; VRC4 (mapper 21) scanline counter: latch $FE, enabled with enable-after-acknowledge, so one
; interrupt every 3 scanlines; the handler acknowledges each one.
CUSTOM_HEADER = 1

.macro irq_setup
    lda #$0E
    sta $F000               ; latch low nibble
    lda #$0F
    sta $F002               ; latch high nibble
    lda #$03
    sta $F004               ; enable, enable after acknowledge; counter = latch
.endmacro

.macro irq_ack
    sta $F006
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $50, $10    ; 32 KB PRG, 8 KB CHR, mapper 21
    .res 8, 0
