; A split screen as games draw a status bar: the top part scrolled to X = 43, Y = 12 in
; nametable 0; once sprite 0 hits (line 120) the program switches to X = 250 in nametable 1,
; so the bottom part starts in nametable 1's last column and wraps into nametable 0.
;
; Nametable 0: tile 1 (colour $11) with column 0 tile 3 ($13) and row 0 tile 2 ($12).
; Nametable 1: tile 1 in palette 1 ($21) with column 0 tile 3 ($23). Vertical mirroring.
.include "nes.inc"
.include "ppu_test.inc"

.segment "RODATA"
palette:
    .byte $0F, $11, $12, $13, $0F, $21, $22, $23, $0F, $00, $00, $00, $0F, $00, $00, $00
    .byte $0F, $16, $1A, $1C, $0F, $00, $00, $00, $0F, $00, $00, $00, $0F, $00, $00, $00

.segment "CODE"
reset:
    PPU_START
    LOAD_PALETTE palette
    lda #$20
    ldx #1
    ldy #$00
    jsr fill_nametable
    lda #$24
    ldx #1
    ldy #$55            ; palette 1 everywhere
    jsr fill_nametable
    SET_PPU_ADDR $20, $00
    lda #2
    ldx #32
    jsr write_run       ; nametable 0, row 0
    lda #$04            ; +32 per $2007 write: columns
    sta PPUCTRL
    SET_PPU_ADDR $20, $00
    lda #3
    ldx #30
    jsr write_run
    SET_PPU_ADDR $24, $00
    lda #3
    ldx #30
    jsr write_run
    lda #0
    sta PPUCTRL

    jsr clear_oam_page
    lda #119            ; sprite 0: lines 120-127, behind the (opaque) background
    sta $0200
    lda #3
    sta $0201
    lda #$20
    sta $0202
    lda #128
    sta $0203
    lda #0
    sta OAMADDR
    lda #$02
    sta OAMDMA

    WAIT_VBLANK
    lda #$1E
    sta PPUMASK

frame:
    WAIT_VBLANK
    lda #$00
    sta PPUCTRL
    lda #43
    sta PPUSCROLL
    lda #12
    sta PPUSCROLL
:   bit PPUSTATUS       ; sprite 0 hit still set from the last frame until line 261
    bvs :-
:   bit PPUSTATUS
    bvc :-
    lda #$01            ; nametable 1
    sta PPUCTRL
    lda #250
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    jmp frame

nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
