; A game that loses a life every frame: three lives at $0310, one taken in every NMI, and the
; game-over flag $0312 set to $FF once none are left. The main loop keeps copying the lives it
; reads to $0311; $0320 counts NMIs.
.include "nes.inc"

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #3
    sta $0310
    lda #0
    sta $0311
    sta $0312
    sta $0320
    lda #$80                ; NMI at every vertical blank
    sta PPUCTRL
loop:
    lda $0310
    sta $0311
    jmp loop

nmi:
    pha
    inc $0320
    lda $0310
    beq over
    dec $0310
    bne done
over:
    lda #$FF
    sta $0312
done:
    pla
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
