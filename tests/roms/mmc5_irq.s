; MMC5 scanline interrupts counted per frame.
;
; Every NMI stores the number of interrupts taken since the previous NMI at COUNTS + FRAME
; (frame 0 is the time before the first NMI), then sets up the compare line, the enable and
; how many interrupts to take before acknowledging by reading $5204, for the next frame:
;   frames  1-4   line 100, acknowledged at once
;   frames  5-8   line 20, acknowledged by the fifth interrupt (lines 20-24)
;   frames  9-12  interrupt disabled
;   frames 13-16  line 239, acknowledged at once
;   frames 17-23  line 100, acknowledged at once
; Rendering stays off: the board compares the line counter whether or not the picture is on.
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $50, $00    ; 2 x 16 KB PRG, 8 KB CHR, mapper 5
    .res 8, 0

IRQCOUNT = $10
FRAME    = $11
ACKAT    = $12
COUNTS   = $0300

MMC5_COMPARE = $5203
MMC5_STATUS  = $5204                    ; write: enable (bit 7); read: status, then cleared

LAST_FRAME = 23

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta IRQCOUNT
    sta FRAME
    sta MMC5_STATUS                     ; interrupt off until the first NMI sets it up
    lda #1
    sta ACKAT
    bit PPUSTATUS
:   bit PPUSTATUS
    bpl :-
:   bit PPUSTATUS
    bpl :-
    lda #$80
    sta PPUCTRL
    cli
main:
    jmp main

nmi:
    pha
    txa
    pha
    ldx FRAME
    cpx #LAST_FRAME + 1
    bcs done
    lda IRQCOUNT
    sta COUNTS,x
    lda #0
    sta IRQCOUNT
    inx
    stx FRAME
    cpx #LAST_FRAME + 1
    bcs done
    bit MMC5_STATUS                     ; drop a flag left from this frame
    lda compare_table,x
    sta MMC5_COMPARE
    lda enable_table,x
    sta MMC5_STATUS
    lda ack_table,x
    sta ACKAT
done:
    pla
    tax
    pla
    rti

irq:
    pha
    inc IRQCOUNT
    lda IRQCOUNT
    cmp ACKAT
    bcc :+
    bit MMC5_STATUS                     ; acknowledge
:   pla
    rti

; Indexed by the frame about to run (0 is never used).
compare_table:
    .byte 0, 100, 100, 100, 100, 20, 20, 20, 20, 100, 100, 100, 100
    .byte 239, 239, 239, 239, 100, 100, 100, 100, 100, 100, 100
enable_table:
    .byte 0, $80, $80, $80, $80, $80, $80, $80, $80, 0, 0, 0, 0
    .byte $80, $80, $80, $80, $80, $80, $80, $80, $80, $80, $80
ack_table:
    .byte 1, 1, 1, 1, 1, 5, 5, 5, 5, 1, 1, 1, 1
    .byte 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1

.segment "VECTORS"
    .word nmi, reset, irq
