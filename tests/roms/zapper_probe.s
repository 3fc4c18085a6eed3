; A Zapper target: the whole picture is the white backdrop ($30), and every NMI stores the byte
; read from $4017 at $0300 ($10 while the trigger is pulled; $08 clear when the aimed pixel is
; lit).
.include "nes.inc"

.segment "CODE"
reset:
    PPU_START
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #$30
    sta PPUDATA
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$0A                ; background on, also in the left column: the backdrop everywhere
    sta PPUMASK
    lda #$80                ; NMI at every vertical blank
    sta PPUCTRL
loop:
    jmp loop
nmi:
    pha
    lda JOY2
    sta $0300
    pla
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
