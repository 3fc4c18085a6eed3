; A small MMC5 "game" for save-state tests: everything it shows and plays depends on the board's
; state, so a restored state that differs in any of it gives other frames or other sound.
;
; - PRG mode 3 with 16 KB of board RAM: $6000 = the first half (frame counter and scratch),
;   $8000 = the second half, holding a routine copied there at start and called every frame.
; - The routine switches $A000 between table pieces 3 and 5, reads a table byte, multiplies it
;   with the frame number on the board, and from that moves sprites, changes CHR banks, writes
;   ExRAM (extended attributes: bank and palette per tile) and sets the pulse channels' pitch.
; - Nametables: A, the fill page, the fill page, ExRAM ($5105 = $E8), scrolled sideways so the
;   fill page comes into view; 8x16 sprites.
; - A scanline interrupt at line 120 turns extended attributes off and changes a sprite bank
;   for the lower part of the picture; the NMI turns them on again.
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 4, 2, $50, $00    ; 4 x 16 KB PRG, 2 x 8 KB CHR, mapper 5, horizontal
    .res 8, 0

FRAME    = $6000                        ; in board RAM
PRODUCT  = $6001
OAMPAGE  = $0200
ROUTINE  = $8000                        ; board RAM second half

; The first PRG bytes choose 16 KB of board RAM: JMP $8003 then JSR, as such games begin.
.segment "PIECE0"
    .byte $4C, $03, $80, $20

.segment "TABLE3"
.repeat 256, i
    .byte (i * 3 + 1) & $FF
.endrepeat

.segment "TABLE5"
.repeat 256, i
    .byte (i * 5 + 7) & $FF
.endrepeat

.segment "CHARS"
.repeat 1024, t
.repeat 16, r
    .byte (t * 37 + r * 11 + (t >> 6) * 5 + (r >> 3) * 90) & $FF
.endrepeat
.endrepeat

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
:   bit PPUSTATUS
    bpl :-
:   bit PPUSTATUS
    bpl :-

    lda #3
    sta $5100                           ; PRG mode 3: four 8 KB windows
    sta $5101                           ; CHR mode 3: 1 KB banks
    lda #$04
    sta $5113                           ; $6000: board RAM, first half
    lda #$01
    sta $5114                           ; $8000: board RAM, second half
    lda #$83
    sta $5115                           ; $A000: table piece 3
    lda #$86
    sta $5116                           ; $C000: piece 6
    lda #$87
    sta $5117                           ; $E000: this code
    lda #$E8
    sta $5105                           ; A, fill, fill, ExRAM
    lda #$21
    sta $5106                           ; fill tile
    lda #$02
    sta $5107                           ; fill attribute
    ldx #0
:   txa
    sta $5120,x                         ; CHR set A = banks 0-7
    inx
    cpx #8
    bne :-
    ldx #0
:   txa
    ora #8
    sta $5128,x                         ; CHR set B = banks 8-11
    inx
    cpx #4
    bne :-

    ; The routine into board RAM.
    ldx #0
:   lda routine,x
    sta ROUTINE,x
    inx
    cpx #routine_end - routine
    bne :-
    lda #0
    sta FRAME
    sta PRODUCT

    ; Nametable A: tiles 0-255 over and over; attributes from their offset.
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #4
    ldx #0
:   txa
    sta PPUDATA
    inx
    bne :-
    dey
    bne :-
    ; ExRAM: a bank and palette per tile.
    ldx #0
:   txa
    asl
    adc #$13
    sta $5C00,x
    sta $5D00,x
    sta $5E00,x
    sta $5F00,x
    inx
    bne :-
    lda #1
    sta $5104                           ; extended attributes
    ; Palette.
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
:   txa
    asl
    adc #$05
    and #$3F
    sta PPUDATA
    inx
    cpx #32
    bne :-
    ; Sprites: eight 8x16 sprites, the rest hidden.
    ldx #0
:   lda #$FF
    sta OAMPAGE,x
    inx
    bne :-
    ldx #0
:   txa
    asl
    asl
    asl
    asl
    adc #40
    sta OAMPAGE,x                       ; Y
    txa
    lsr
    sta OAMPAGE + 1,x                   ; tile
    txa
    lsr
    lsr
    and #3
    sta OAMPAGE + 2,x                   ; palette
    inx
    inx
    inx
    inx
    cpx #32
    bne :-
    ; Sound: both pulse channels at constant volume.
    lda #$03
    sta APUSTATUS
    lda #$BF
    sta $4000
    lda #$7A
    sta $4004
    lda #$00
    sta $4001
    sta $4005
    lda #$80
    sta $4002
    sta $4006
    lda #$01
    sta $4003
    sta $4007
    ; Interrupt at line 120.
    lda #120
    sta $5203
    lda #$80
    sta $5204
    bit $5204

    lda #$1E
    sta PPUMASK
    lda #$A0                            ; NMI, 8x16 sprites
    sta PPUCTRL
    cli
main:
    jmp main

nmi:
    pha
    txa
    pha
    tya
    pha
    lda #0
    sta OAMADDR
    lda #>OAMPAGE
    sta OAMDMA
    lda #1
    sta $5104                           ; extended attributes for the upper part
    lda #$07
    sta $5127
    inc FRAME
    jsr ROUTINE
    bit PPUSTATUS
    lda FRAME
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    lda #$A0
    sta PPUCTRL
    pla
    tay
    pla
    tax
    pla
    rti

irq:
    pha
    bit $5204                           ; acknowledge
    lda #0
    sta $5104                           ; plain attributes below line 120
    lda FRAME
    and #$0F
    sta $5127
    pla
    rti

; Copied to board RAM at $8000 and run from there every frame.
routine:
    lda FRAME
    and #1
    asl
    ora #$83
    sta $5115                           ; table piece 3 or 5 at $A000
    ldx FRAME
    lda $A000,x
    sta $5205
    stx $5206
    lda $5205
    sta PRODUCT
    sta $4002                           ; pulse 1 pitch
    lda $5206
    ora #$40
    sta $4006                           ; pulse 2 pitch
    ; Move the sprites.
    ldy #0
:   lda PRODUCT
    adc OAMPAGE + 3,y
    sta OAMPAGE + 3,y
    iny
    iny
    iny
    iny
    cpy #32
    bne :-
    ; A CHR bank of set A and set B, and one ExRAM byte.
    lda PRODUCT
    and #$0F
    sta $5121
    eor #$05
    sta $512A
    ldx FRAME
    lda PRODUCT
    sta $5C00,x
    rts
routine_end:

.segment "VECTORS"
    .word nmi, reset, irq
