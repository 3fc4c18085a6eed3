; FME-7 (mapper 69) cycle counter: 570 = 5 x 114 cycles. The counter stops itself when it runs
; out, so the handler loads it again and re-enables it: one interrupt every 5 NTSC scanlines.
CUSTOM_HEADER = 1
PERIOD = 570

.macro arm_counter
    lda #14
    sta $8000
    lda #<PERIOD
    sta $A000               ; counter low byte
    lda #15
    sta $8000
    lda #>PERIOD
    sta $A000               ; counter high byte
    lda #13
    sta $8000
    lda #$81
    sta $A000               ; counter on
.endmacro

.macro irq_setup
    arm_counter
.endmacro

.macro irq_ack
    arm_counter
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $50, $40    ; 32 KB PRG, 8 KB CHR, mapper 69
    .res 8, 0
