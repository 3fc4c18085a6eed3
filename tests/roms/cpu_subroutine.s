; Routines for RunSubroutine, found through the address table at $8000:
;   $8000 add_sixteen: $10 = A + $10, through a nested JSR
;   $8002 endless:     never returns
;   $8004 long_delay:  about 330,000 cycles of loops, then $11 = $5A
.include "nes.inc"

.segment "CODE"
    .word add_sixteen, endless, long_delay

add_sixteen:
    jsr add_helper
    sta $10
    rts
add_helper:
    clc
    adc #$10
    rts

endless:
    jmp endless

long_delay:
    ldy #0
    ldx #0
@loop:
    dex
    bne @loop
    dey
    bne @loop
    lda #$5A
    sta $11
    rts

reset:
    jmp reset
nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
