; Attribute tables under a fine scroll: both nametables are all tile 3 (colour 3 of each
; palette) with attribute bytes $E4 (16x16 quarters: top-left palette 0, top-right 1,
; bottom-left 2, bottom-right 3), except byte 9 of nametable 0 (pixels 32-63, 32-63), which is
; $1B (3, 2, 1, 0). The picture is scrolled 4 pixels to the left, so its last 4 columns show
; nametable 1.
.include "nes.inc"
.include "ppu_test.inc"

.segment "RODATA"
palette:
    .byte $0F, $00, $00, $16, $0F, $00, $00, $2A, $0F, $00, $00, $12, $0F, $00, $00, $27
    .byte $0F, $00, $00, $00, $0F, $00, $00, $00, $0F, $00, $00, $00, $0F, $00, $00, $00

.segment "CODE"
reset:
    PPU_START
    LOAD_PALETTE palette
    lda #$20
    ldx #3
    ldy #$E4
    jsr fill_nametable
    lda #$24
    ldx #3
    ldy #$E4
    jsr fill_nametable
    SET_PPU_ADDR $23, $C9
    lda #$1B
    sta PPUDATA

    WAIT_VBLANK
    lda #$1E
    sta PPUMASK
frame:
    WAIT_VBLANK
    lda #$00
    sta PPUCTRL
    lda #4
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    jmp frame

nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
