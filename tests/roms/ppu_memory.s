; PPU memory through the data port, as a game's start-up code uses it. Results in RAM:
;   $10 $3F00 after writing $2A to $3F10 (the sprite backdrop mirrors the backdrop)
;   $11 $3F04 after writing $15 there (dropped: it always shows the backdrop)
;   $12 $3F21 after writing $16 to $3F01 (palette RAM repeats every 32 bytes)
;   $13 the first read at $2100 after that palette read: the nametable byte under $3F21
;       ($2721 through the vertical mirroring, $5A)
;   $14, $15 the next reads: $AB and $CD written at $2100 and $2101
;   $16 $2220 read back after writes at $2200 with the +32 increment
;   $17 $2300, written after a $2002 read reset the $2006 toggle
;   $18 $A5 once everything ran
; Then the background is shown with nametable 0 blank, so the whole picture is the backdrop
; colour $2A.
.include "nes.inc"
.include "ppu_test.inc"

.segment "CODE"
reset:
    PPU_START
    lda #$20
    ldx #0
    ldy #0
    jsr fill_nametable
    SET_PPU_ADDR $27, $21
    lda #$5A
    sta PPUDATA
    SET_PPU_ADDR $21, $00
    lda #$AB
    sta PPUDATA
    lda #$CD
    sta PPUDATA

    SET_PPU_ADDR $3F, $10
    lda #$2A
    sta PPUDATA
    SET_PPU_ADDR $3F, $00
    lda PPUDATA
    sta $10

    SET_PPU_ADDR $3F, $04
    lda #$15
    sta PPUDATA
    SET_PPU_ADDR $3F, $04
    lda PPUDATA
    sta $11

    SET_PPU_ADDR $3F, $01
    lda #$16
    sta PPUDATA
    SET_PPU_ADDR $3F, $21
    lda PPUDATA
    sta $12
    SET_PPU_ADDR $21, $00
    lda PPUDATA
    sta $13
    lda PPUDATA
    sta $14
    lda PPUDATA
    sta $15

    lda #$04
    sta PPUCTRL
    SET_PPU_ADDR $22, $00
    lda #$11
    sta PPUDATA
    lda #$22
    sta PPUDATA
    lda #$00
    sta PPUCTRL
    SET_PPU_ADDR $22, $20
    lda PPUDATA
    lda PPUDATA
    sta $16

    lda #$21            ; a first write, forgotten by the $2002 read
    sta PPUADDR
    bit PPUSTATUS
    lda #$23
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #$77
    sta PPUDATA
    SET_PPU_ADDR $23, $00
    lda PPUDATA
    lda PPUDATA
    sta $17

    lda #$A5
    sta $18
    WAIT_VBLANK
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$0A            ; background on, left column too
    sta PPUMASK
forever:
    jmp forever

nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
