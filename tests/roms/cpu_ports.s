; Reads both controllers as games do, keeping every raw byte:
;   $20-$28 nine reads of $4016 after one strobe, $30-$38 nine reads of $4017
;   $10 port 1 assembled with the first button in bit 7 (the usual LSR/ROL loop)
;   $40 one read of $4016 after writing 1 twice (the second write re-arms without a 0)
.include "nes.inc"

.segment "CODE"
reset:
    ldx #$FF
    txs
    lda #1
    sta JOY1
    lda #0
    sta JOY1
    ldx #0
@raw:
    lda JOY1
    sta $20,x
    lda JOY2
    sta $30,x
    inx
    cpx #9
    bne @raw

    lda #1
    sta JOY1
    lda #0
    sta JOY1
    ldx #8
@assemble:
    lda JOY1
    lsr a
    rol $10
    dex
    bne @assemble

    lda #1
    sta JOY1
    sta JOY1
    lda JOY1
    sta $40
done:
    jmp done
nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
