; Interrupt entry as a program sees it. The test drives the stages from outside:
;   stage 1: I set, spinning until $20 becomes non-zero (IRQs raised now are lost, NMIs are not)
;   stage 2: I clear, spinning until $21 becomes non-zero, then BRK, then a trap.
; Counters and the status byte each entry pushed:
;   $10 NMI count   $11 IRQ count   $12 P pushed by the last NMI or IRQ
;   $13 BRK count   $14 P pushed by BRK   $15 = 1 once BRK returned past its padding byte
.include "nes.inc"

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
stage1:
    lda $20
    beq stage1
    cli
stage2:
    lda $21
    beq stage2
    brk
    .byte $EA               ; padding byte: RTI returns past it
    lda #1
    sta $15
done:
    jmp done

nmi:
    pha
    tsx
    lda $0102,x             ; the P pushed by the entry, under our saved A
    sta $12
    inc $10
    pla
    rti

irq:
    pha
    tsx
    lda $0102,x
    and #$10                ; B set: BRK, clear: a raised IRQ
    bne from_brk
    lda $0102,x
    sta $12
    inc $11
    pla
    rti
from_brk:
    lda $0102,x
    sta $14
    inc $13
    pla
    rti

.segment "VECTORS"
    .word nmi, reset, irq
