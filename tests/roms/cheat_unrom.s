; Reads $9000-$9002 with bank 0 at $8000, then bank 1, then bank 0 again, over and over, and
; stores what it read, so tests see what Game Genie patches make of the ROM across switches:
;   $0300-$0302 bank 0   $0310-$0312 bank 1   $0320 bank 0 again   $0330 rounds
; The bytes at $9000-$9002 are $11 $23 $33 in bank 0 and $22 $24 $34 in bank 1.
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 0, $21, $00    ; two PRG banks, CHR RAM, mapper 2, vertical
    .res 8, 0

.segment "BANK0DATA"
    .byte $11, $23, $33

.segment "BANK1DATA"
    .byte $22, $24, $34

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
loop:
    ldx #0
    jsr select
    lda $9000
    sta $0300
    lda $9001
    sta $0301
    lda $9002
    sta $0302
    ldx #1
    jsr select
    lda $9000
    sta $0310
    lda $9001
    sta $0311
    lda $9002
    sta $0312
    ldx #0
    jsr select
    lda $9000
    sta $0320
    inc $0330
    jmp loop

; Selects bank X, writing over a ROM byte that holds the same value (bus conflicts).
select:
    lda banks,x
    sta banks,x
    rts
banks:
    .byte 0, 1

nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
