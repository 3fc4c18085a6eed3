; VRC3 (mapper 73) cycle counter: counting up from $FDC6 it passes $FFFF after 570 cycles, five
; scanlines, and reloads itself; the handler only acknowledges.
CUSTOM_HEADER = 1
LATCH = $10000 - 570

.macro irq_setup
    lda #<LATCH
    sta $8000               ; latch nibble 0
    lsr
    lsr
    lsr
    lsr
    sta $9000               ; nibble 1
    lda #>LATCH
    sta $A000               ; nibble 2
    lsr
    lsr
    lsr
    lsr
    sta $B000               ; nibble 3
    lda #$03
    sta $C000               ; run, run again after acknowledge, 16 bits; counter = latch
.endmacro

.macro irq_ack
    sta $D000
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $90, $40    ; 32 KB PRG, 8 KB CHR, mapper 73
    .res 8, 0
