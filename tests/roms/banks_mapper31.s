; Mapper 31 (eight 4 KB slots chosen at $5FF8-$5FFF) seen by a running program. Every 4 KB bank
; but the last is filled with its own number; bank 3 starts with a routine assembled for $9000.
;   $0300-$0306  the first byte of slots $8000-$E000 after slot n got bank 2n+1 (1, 3 ... 13)
;   $0307        the byte at $8FFF after slot 0 got bank 14 (the end of the same bank)
;   $0310        what the routine of bank 3 returned, called at $9000
;   $0311        the first byte at $8000 after bank 17 was asked for (wraps to bank 1)
;   $0320        $55 when done
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 4, 0, $F1, $10   ; four 16 KB PRG banks, CHR RAM, mapper 31, vertical
    .res 8, 0

.segment "ROUTINE3"
routine:
    lda #$A3
    rts

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    ; Slot n (0-6) gets bank 2n+1; slot 7 keeps bank 15, where this code runs.
    ldx #0
@select:
    txa
    asl a
    ora #1
    sta $5FF8,x
    inx
    cpx #7
    bne @select
    ; The first byte of each slot, read through a pointer that steps by 4 KB.
    lda #0
    sta $00
    lda #$80
    sta $01
    ldx #0
    ldy #0
@read:
    lda ($00),y
    sta $0300,x
    lda $01
    clc
    adc #$10
    sta $01
    inx
    cpx #7
    bne @read
    lda #14
    sta $5FF8
    lda $8FFF
    sta $0307
    ; Bank 3 in slot 1 runs as code.
    lda #3
    sta $5FF9
    jsr routine
    sta $0310
    lda #17
    sta $5FF8
    lda $8000
    sta $0311
    lda #$55
    sta $0320
@done:
    jmp @done

nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
