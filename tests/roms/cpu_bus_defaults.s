; What the default bus map gives a program on a board that installs nothing of its own.
;   $10 read of $200C (a mirror of $2004 that is not mapped)
;   $11 read of $4018, $12 read of $5FFF, $13 read of $5000 after writing $55 there
;   $14 read of $1805 after writing $A5 to $0805 (both mirror $0005)
; Each result byte starts as $FF so a read of 0 shows. $55 is also written to $3000 and
; $3FFF, which have no effect.
.include "nes.inc"

.segment "CODE"
reset:
    ldx #$FF
    txs
    lda #$FF
    sta $10
    sta $11
    sta $12
    sta $13
    sta $14

    lda #$55
    sta $3000
    sta $3FFF
    sta $4018
    sta $5000
    sta $5FFF

    lda $200C
    sta $10
    lda $4018
    sta $11
    lda $5FFF
    sta $12
    lda $5000
    sta $13

    lda #$A5
    sta $0805
    lda $1805
    sta $14
done:
    jmp done
nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
