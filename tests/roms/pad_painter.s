; Paints controller 1 as eight blocks, 16x16 pixels each, in one row: block n is white while
; button bit n is held (A, B, Select, Start, Up, Down, Left, Right) and grey otherwise. Red bands
; at picture rows 8-15 and 208-215 (frame lines 16-23 and 216-223) mark the picture's edges.
; The latest byte read is also kept at $6000.
.include "nes.inc"

PAD = $6000

.segment "ZEROPAGE"
pad:     .res 1
bits:    .res 1
col:     .res 1

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    bit PPUSTATUS
vwait1:
    bit PPUSTATUS
    bpl vwait1
vwait2:
    bit PPUSTATUS
    bpl vwait2

    ; Palette: black, grey, white, red.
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

    ; Nametable 0 and its attributes: all tile 0 (black), palette 0.
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #4
    ldx #0
clear:
    sta PPUDATA
    inx
    bne clear
    dey
    bne clear

    ; Red bands: tile rows 2 and 27.
    lda #$20
    sta PPUADDR
    lda #$40
    sta PPUADDR
    jsr red_row
    lda #$23
    sta PPUADDR
    lda #$60
    sta PPUADDR
    jsr red_row

    lda #0
    sta pad
    jsr draw_blocks
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$80            ; NMI on
    sta PPUCTRL
    lda #$0A            ; background on, left column too
    sta PPUMASK
main:
    jmp main

red_row:
    lda #3
    ldx #32
red_loop:
    sta PPUDATA
    dex
    bne red_loop
    rts

; Block n covers tile columns 2 + 3n and 3 + 3n of tile rows 12 and 13.
draw_blocks:
    lda pad
    sta bits
    lda #2
    sta col
    ldx #8
block:
    lsr bits
    lda #1              ; grey
    bcc released
    lda #2              ; white
released:
    tay
    lda #$21
    sta PPUADDR
    lda #$80
    clc
    adc col
    sta PPUADDR
    sty PPUDATA
    sty PPUDATA
    lda #$21
    sta PPUADDR
    lda #$A0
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

read_pad:
    lda #1
    sta JOY1
    lda #0
    sta JOY1
    ldx #8
read_bit:
    lda JOY1
    lsr a
    ror pad             ; first bit read (A) ends in bit 0
    dex
    bne read_bit
    lda pad
    sta PAD
    rts

nmi:
    pha
    txa
    pha
    tya
    pha
    jsr draw_blocks
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$80
    sta PPUCTRL
    jsr read_pad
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
    ; Tile 0: colour 0.
    .res 16, $00
    ; Tile 1: colour 1.
    .res 8, $FF
    .res 8, $00
    ; Tile 2: colour 2.
    .res 8, $00
    .res 8, $FF
    ; Tile 3: colour 3.
    .res 16, $FF
