; A small VRC6 game (mapper 24) whose picture and sound depend on every part of the board's
; state, for save-state round trips:
;   - background tiles from eight 1 KB CHR pages of different patterns; each frame the NMI
;     handler maps pages (frame + k) & 7 as pattern pages 0-3 and scrolls by the frame count;
;   - the scanline counter (latch $10: an interrupt every 240 lines, so at a different line each
;     frame) switches pattern page 1 in the middle of the picture;
;   - both VRC6 pulses and the sawtooth play, their periods stepping every 8 frames.
; $10 frame count, $11 interrupt count.
CUSTOM_HEADER = 1
.include "nes.inc"

frame  = $10
irqs   = $11

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $80, $10    ; 32 KB PRG, 8 KB CHR, mapper 24, horizontal
    .res 8, 0

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
vblank1:
    bit PPUSTATUS
    bpl vblank1
vblank2:
    bit PPUSTATUS
    bpl vblank2

    ; Palette: four background palettes.
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
palette:
    lda colours,x
    sta PPUDATA
    inx
    cpx #16
    bne palette

    ; Nametable $2000: tile n at position n, attributes from the position too.
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #4
    ldx #0
fill:
    txa
    sta PPUDATA
    inx
    bne fill
    dey
    bne fill

    ; Sound: both pulses and the sawtooth on.
    lda #$5C                ; duty 5, volume 12
    sta $9000
    lda #$3A                ; duty 3, volume 10
    sta $A000
    lda #18
    sta $B000
    jsr set_periods

    ; Scanline counter: latch $10, kept running by each acknowledge.
    lda #$10
    sta $F000
    lda #$03
    sta $F001

    lda #$80
    sta PPUCTRL             ; NMI on
    cli
main:
    jmp main

set_periods:
    lda frame
    lsr a
    lsr a
    lsr a
    and #7
    tax
    lda periods,x
    sta $9001
    lda #$80
    sta $9002
    lda periods+1,x
    sta $A001
    lda #$81
    sta $A002
    lda periods+2,x
    sta $B001
    lda #$80
    sta $B002
    rts

nmi:
    pha
    txa
    pha
    inc frame
    ; Pattern pages 0-3 = CHR pages (frame + k) & 7.
    lda frame
    and #7
    sta $D000
    clc
    adc #1
    and #7
    sta $D001
    clc
    adc #1
    and #7
    sta $D002
    clc
    adc #1
    and #7
    sta $D003
    jsr set_periods
    lda frame
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    lda #$80
    sta PPUCTRL
    lda #$0A                ; background on, left column too
    sta PPUMASK
    pla
    tax
    pla
    rti

irq:
    pha
    inc irqs
    lda irqs
    and #7
    sta $D001               ; a different page 1 below this line
    sta $F002               ; acknowledge (and clock once)
    pla
    rti

colours:
    .byte $0F, $16, $27, $30, $0F, $1A, $2B, $3C, $0F, $11, $22, $33, $0F, $04, $15, $26
periods:
    .byte 120, 200, 90, 150, 60, 250, 180, 100, 140, 70

.segment "CHARS"
; Eight 1 KB pages of 64 tiles each, every page and tile with its own pattern.
.repeat 8, page
    .repeat 64, tile
        .repeat 8, row
            .byte <(page * 37 + tile * 11 + row * 29)
        .endrepeat
        .repeat 8, row
            .byte <(page * 91 + tile * 7 + row * 13 + 5)
        .endrepeat
    .endrepeat
.endrepeat

.segment "VECTORS"
    .word nmi, reset, irq
