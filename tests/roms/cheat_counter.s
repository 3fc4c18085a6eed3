; A game with a counter to find by the cheat search: $0340 goes up by one every eighth frame
; ($0341 counts the frames between), and the picture's backdrop colour shows the counter, so a
; counter held by a cheat shows as a colour that stays.
.include "nes.inc"

COUNTER = $0340
TICKS   = $0341

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta COUNTER
    sta TICKS
    bit PPUSTATUS
vwait1:
    bit PPUSTATUS
    bpl vwait1
vwait2:
    bit PPUSTATUS
    bpl vwait2
    lda #$0A                ; background on: blank tiles show the backdrop
    sta PPUMASK
    lda #$80                ; NMI at every vertical blank
    sta PPUCTRL
loop:
    jmp loop

nmi:
    pha
    inc TICKS
    lda TICKS
    and #7
    bne show
    inc COUNTER
show:
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda COUNTER
    and #$0F
    ora #$20
    sta PPUDATA
    lda #0
    sta PPUADDR
    sta PPUADDR
    sta PPUSCROLL
    sta PPUSCROLL
    pla
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
