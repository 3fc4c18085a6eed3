; Two-player picture for netplay tests: paints controller 1, controller 2 and a 16-bit running
; mix of every frame's pair of pads as rows of eight blocks (white = bit set, grey = clear). Two
; machines show the same picture only while they have seen the same input on every frame.
; The pads and the mix are also kept at $6000-$6003 (pad 1, pad 2, mix low, mix high).
.include "nes.inc"

PADS = $6000

.segment "ZEROPAGE"
pad1:    .res 1
pad2:    .res 1
mixlo:   .res 1
mixhi:   .res 1
bits:    .res 1
col:     .res 1
rowhi:   .res 1
rowlo:   .res 1

.segment "CODE"
reset:
    PPU_START

    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
palette:
    lda colours, x
    sta PPUDATA
    inx
    cpx #4
    bne palette

    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #4
    ldx #0
    txa
clear:
    sta PPUDATA
    inx
    bne clear
    dey
    bne clear

    lda #0
    sta pad1
    sta pad2
    sta mixlo
    sta mixhi
    jsr draw_all
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$80
    sta PPUCTRL
    lda #$0A
    sta PPUMASK
main:
    jmp main

; Rows at tile rows 8, 12, 16 and 20 (nametable offsets $100, $180, $200, $280).
draw_all:
    lda pad1
    ldx #$21
    ldy #$00
    jsr draw_row
    lda pad2
    ldx #$21
    ldy #$80
    jsr draw_row
    lda mixlo
    ldx #$22
    ldy #$00
    jsr draw_row
    lda mixhi
    ldx #$22
    ldy #$80
    jmp draw_row

; A = the byte, X/Y = the row's nametable address.
draw_row:
    sta bits
    stx rowhi
    sty rowlo
    lda #2
    sta col
    ldx #8
block:
    lsr bits
    lda #1
    bcc released
    lda #2
released:
    tay
    lda rowhi
    sta PPUADDR
    lda rowlo
    clc
    adc col
    sta PPUADDR
    sty PPUDATA
    sty PPUDATA
    lda col
    clc
    adc #3
    sta col
    dex
    bne block
    rts

read_pads:
    lda #1
    sta JOY1
    lda #0
    sta JOY1
    ldx #8
read_bit:
    lda JOY1
    lsr a
    ror pad1
    lda JOY2
    lsr a
    ror pad2
    dex
    bne read_bit
    ; mix = (mix rotated left by one) + pad1 * 256 + (pad2 xor $5A)
    lda mixhi
    asl a
    rol mixlo
    rol mixhi
    lda pad2
    eor #$5A
    clc
    adc mixlo
    sta mixlo
    lda mixhi
    adc pad1
    sta mixhi
    lda pad1
    sta PADS
    lda pad2
    sta PADS+1
    lda mixlo
    sta PADS+2
    lda mixhi
    sta PADS+3
    rts

nmi:
    pha
    txa
    pha
    tya
    pha
    jsr draw_all
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$80
    sta PPUCTRL
    jsr read_pads
    pla
    tay
    pla
    tax
    pla
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq

.segment "RODATA"
colours:
    .byte $0F, $00, $30, $16

.segment "CHARS"
    .res 16, $00
    .res 8, $FF
    .res 8, $00
    .res 8, $00
    .res 8, $FF
    .res 16, $FF
