; A game that keeps its boot count in battery RAM: at every start it adds one to $6010 and
; copies the first 16 bytes of battery RAM ($6000-$600F) to $0400, so tests see what the
; battery RAM held when the game started.
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $02, $00    ; NROM with battery-backed RAM
    .res 8, 0

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    inc $6010
    ldx #0
copy:
    lda $6000,x
    sta $0400,x
    inx
    cpx #16
    bne copy
loop:
    jmp loop
nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
