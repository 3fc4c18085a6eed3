; Jaleco SS88006 (mapper 18) cycle counter, all 16 bits: 569 passes below 0 in the fifth
; scanline; the handler acknowledges and reloads it from the reload value.
CUSTOM_HEADER = 1
PERIOD = 569

.macro irq_setup
    lda #<PERIOD
    sta $E000               ; reload nibble 0
    lsr
    lsr
    lsr
    lsr
    sta $E001               ; nibble 1
    lda #>PERIOD
    sta $E002               ; nibble 2
    lsr
    lsr
    lsr
    lsr
    sta $E003               ; nibble 3
    sta $F000               ; counter = reload
    lda #$01
    sta $F001               ; run, 16 bits
.endmacro

.macro irq_ack
    sta $F000
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $20, $10    ; 32 KB PRG, 8 KB CHR, mapper 18
    .res 8, 0
