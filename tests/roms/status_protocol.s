; The $6000 result protocol of test ROMs, with a reset in the middle: at power-up the program
; asks for a reset ($81); after the reset (its RAM marker survives) it reports running ($80)
; for a few frames, then passes, or fails with code 3 and a two-line text while controller 1
; holds A.
.include "nes.inc"

MARKER = $0300
TEXT   = $6004

.segment "RODATA"
passed_text:    .byte "passed", 10, 0
failed_text:    .byte "Failed #3", 10, "something is off", 10, 0

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda MARKER
    cmp #$5A
    beq after_reset
    lda #$5A
    sta MARKER
    lda #$81            ; press reset, please (before the block becomes valid)
    sta RESULT
    lda #$DE
    sta $6001
    lda #$B0
    sta $6002
    lda #$61
    sta $6003
forever:
    jmp forever

after_reset:
    lda #$80
    sta RESULT
    ldy #4              ; a few frames of "running"
:   bit PPUSTATUS
    bpl :-
    dey
    bne :-
    lda #1              ; controller 1, A is the first bit
    sta JOY1
    lda #0
    sta JOY1
    lda JOY1
    and #1
    bne fail
    ldx #0
:   lda passed_text,x
    sta TEXT,x
    beq :+
    inx
    bne :-
:   lda #0
    sta RESULT
    jmp forever
fail:
    ldx #0
:   lda failed_text,x
    sta TEXT,x
    beq :+
    inx
    bne :-
:   lda #3
    sta RESULT
    jmp forever

nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
