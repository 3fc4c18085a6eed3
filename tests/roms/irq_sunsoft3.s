; Sunsoft-3 (mapper 67) cycle counter: 569 runs out in the fifth scanline of 114 cycles. The
; counter stops when it passes 0, so the handler loads it again (high byte, then low byte) and
; restarts it: one interrupt every 5 NTSC scanlines.
CUSTOM_HEADER = 1
PERIOD = 569

.macro arm_counter
    lda #0
    sta $D800               ; stop; the next $C800 write is the high byte
    lda #>PERIOD
    sta $C800
    lda #<PERIOD
    sta $C800
    lda #$10
    sta $D800               ; run
.endmacro

.macro irq_setup
    arm_counter
.endmacro

.macro irq_ack
    arm_counter
.endmacro

.include "irq_count.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $30, $40    ; 32 KB PRG, 8 KB CHR, mapper 67
    .res 8, 0
