; Bandai LZ93D50 (mapper 16) cycle counter: the latch (570) is copied into the counter by the
; control write, and reaching 0 takes five scanlines; the handler copies it again.
CUSTOM_HEADER = 1
PERIOD = 570

.macro irq_setup
    lda #<PERIOD
    sta $800B
    lda #>PERIOD
    sta $800C
    lda #$01
    sta $800A               ; run; counter = latch
.endmacro

.macro irq_ack
    lda #$01
    sta $800A
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $00, $10    ; 32 KB PRG, 8 KB CHR, mapper 16
    .res 8, 0
