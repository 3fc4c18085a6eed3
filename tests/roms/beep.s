; A steady tone: pulse 1 at period 253 (1789773 / (16 x 254) = 440.4 Hz), 50% duty, constant
; volume 15, length counter halted, forever.
.include "nes.inc"

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #$01
    sta APUSTATUS
    lda #$BF            ; duty 2, halt, constant volume 15
    sta $4000
    lda #$00            ; no sweep
    sta $4001
    lda #<253
    sta $4002
    lda #>253
    sta $4003
forever:
    jmp forever
nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
