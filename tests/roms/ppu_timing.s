; Line-granular timing as games rely on it, measured by the program itself with counting
; loops from the moment the status flags clear (the end of line 260):
;   $10/$11 iterations of a 12-cycle loop until sprite 0 hits (sprite 0 on lines 100-107)
;   $12/$13 iterations of a 14-cycle loop from there until the overflow flag sets (nine
;           sprites on lines 150-157)
;   $14     iterations of a 12-cycle loop from a late NMI enable (in vertical blank, flag
;           still set, NMI off until then) to the NMI; $FF when none came
;   $15     frames measured
.include "nes.inc"
.include "ppu_test.inc"

.segment "ZEROPAGE"
nmi_seen:   .res 1

.segment "RODATA"
palette:
    .byte $0F, $11, $12, $13, $0F, $00, $00, $00, $0F, $00, $00, $00, $0F, $00, $00, $00
    .byte $0F, $16, $1A, $1C, $0F, $00, $00, $00, $0F, $00, $00, $00, $0F, $00, $00, $00

.segment "CODE"
reset:
    PPU_START
    LOAD_PALETTE palette
    lda #$20
    ldx #1              ; opaque background everywhere
    ldy #0
    jsr fill_nametable
    jsr clear_oam_page
    lda #99             ; sprite 0 on lines 100-107
    sta $0200
    lda #1
    sta $0201
    lda #0
    sta $0202
    lda #100
    sta $0203
    ldx #4              ; sprites 1-9 on lines 150-157
:   lda #149
    sta $0200,x
    lda #1
    sta $0201,x
    lda #0
    sta $0202,x
    txa
    sta $0203,x
    inx
    inx
    inx
    inx
    cpx #40
    bne :-
    lda #0
    sta OAMADDR
    lda #$02
    sta OAMDMA
    lda #0
    sta $15
    WAIT_VBLANK
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$1E
    sta PPUMASK

frame:
    WAIT_VBLANK
:   bit PPUSTATUS       ; flags clear at the end of line 260
    bvs :-
    ldx #0
    ldy #0
:   inx                 ; 2
    bne :+              ; 3
    iny
:   bit PPUSTATUS       ; 4
    bvc :--             ; 3
    stx $10
    sty $11
    ldx #0
    ldy #0
:   inx                 ; 2
    bne :+              ; 3
    iny
:   lda PPUSTATUS       ; 4
    and #$20            ; 2
    beq :--             ; 3
    stx $12
    sty $13

    ; From line 151 or so to line 242: about 10360 cycles.
    ldy #10
:   ldx #206
:   dex
    bne :-
    dey
    bne :--
    lda #0
    sta nmi_seen
    lda #$80            ; late enable: the flag is set and has not been read
    sta PPUCTRL
    ldx #0
:   lda nmi_seen        ; 3
    bne :+              ; 2
    inx                 ; 2
    cpx #$FF            ; 2
    bne :-              ; 3
:   stx $14
    inc $15
    jmp frame

nmi:
    pha
    lda #0              ; one NMI per enable
    sta PPUCTRL
    lda #1
    sta nmi_seen
    pla
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
