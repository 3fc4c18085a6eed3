; Smallest program: stores $2A at $0200 and traps.
.include "nes.inc"

.segment "CODE"
reset:
    lda #$2A
    sta $0200
trap:
    jmp trap
nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
