; Sprites as a game draws them, refreshed by OAM DMA in NMI every frame. Without buttons the
; 8x8 scene shows: flips, palettes, priority against the background and between sprites, and
; a ninth sprite on a line (not drawn). While controller 1 holds A the 8x16 scene shows
; instead: tile pairs, vertical flip across both halves, the $1000 table for odd tiles.
;
; Background: blank, except pixels 32-63 of lines 64-71 and 32-47 of lines 96-103 (tile 1,
; colour $11). Sprite palette 0 is $16/$1A/$1C, palette 1 $26/$2A/$2C, backdrop $0F.
.include "nes.inc"
.include "ppu_test.inc"

.segment "ZEROPAGE"
buttons:    .res 1

.segment "RODATA"
palette:
    .byte $0F, $11, $12, $13, $0F, $00, $00, $00, $0F, $00, $00, $00, $0F, $00, $00, $00
    .byte $0F, $16, $1A, $1C, $0F, $26, $2A, $2C, $0F, $00, $00, $00, $0F, $00, $00, $00

; Y, tile, attributes, X
small_scene:
    .byte 31, 4, $00, 16        ; 0 plain
    .byte 31, 4, $40, 40        ; 1 horizontal flip
    .byte 31, 4, $80, 64        ; 2 vertical flip
    .byte 31, 4, $C1, 88        ; 3 both flips, palette 1
    .byte 63, 3, $20, 32        ; 4 behind the opaque background: hidden
    .byte 63, 3, $00, 48        ; 5 in front of it
    .byte 63, 3, $20, 72        ; 6 behind, but the background is clear there
    .byte 95, 1, $00, 100       ; 7 over sprite 8: the lower index wins
    .byte 95, 2, $01, 100       ; 8
    .byte 95, 3, $20, 32        ; 9 behind the background, and it owns its pixels...
    .byte 95, 2, $00, 32        ; 10 ...so this front sprite does not show over it
    .byte 127, 1, $00, 0        ; 11-19: nine sprites on lines 128-135; the ninth is dropped
    .byte 127, 1, $00, 16
    .byte 127, 1, $00, 32
    .byte 127, 1, $00, 48
    .byte 127, 1, $00, 64
    .byte 127, 1, $00, 80
    .byte 127, 1, $00, 96
    .byte 127, 1, $00, 112
    .byte 127, 1, $00, 128
small_scene_end:

tall_scene:
    .byte 31, 6, $00, 16        ; tiles 6/7 at $0000: colour 1 over colour 2
    .byte 31, 6, $80, 40        ; vertical flip: the halves change places
    .byte 31, 7, $00, 64        ; odd tile: tiles 6/7 of the $1000 table, colour 3 over 1
    .byte 31, 4, $40, 88        ; tile 4 flipped over tile 5 (blank)
    .byte 200, 6, $00, 120      ; lines 201-216
tall_scene_end:

.segment "CODE"
reset:
    PPU_START
    LOAD_PALETTE palette
    lda #$20
    ldx #0
    ldy #$00
    jsr fill_nametable
    SET_PPU_ADDR $21, $04       ; row 8, columns 4-7
    lda #1
    ldx #4
    jsr write_run
    SET_PPU_ADDR $21, $84       ; row 12, columns 4-5
    lda #1
    ldx #2
    jsr write_run
    WAIT_VBLANK
    lda #$80
    sta PPUCTRL
forever:
    jmp forever

nmi:
    pha
    txa
    pha
    ; controller 1: A is the first bit read
    lda #1
    sta JOY1
    lda #0
    sta JOY1
    lda JOY1
    and #1
    sta buttons

    jsr clear_oam_page
    ldx #0
    lda buttons
    bne tall
:   lda small_scene,x
    sta $0200,x
    inx
    cpx #small_scene_end - small_scene
    bne :-
    lda #$80                    ; NMI on, 8x8 sprites from $0000
    jmp show
tall:
:   lda tall_scene,x
    sta $0200,x
    inx
    cpx #tall_scene_end - tall_scene
    bne :-
    lda #$A0                    ; NMI on, 8x16 sprites
show:
    ldx #0
    stx OAMADDR
    ldx #$02
    stx OAMDMA
    sta PPUCTRL
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$1E
    sta PPUMASK
    pla
    tax
    pla
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
