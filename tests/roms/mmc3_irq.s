; MMC3 scanline interrupts counted per frame.
;
; The test picks a scenario by storing its number at SCENARIO after power-up. The program turns
; on the picture with the scenario's control and mask values; every NMI stores the number of
; interrupts of the frame just ended at COUNTS + frame (first 16 frames), then sets up the
; counter for the next frame. Scenarios (N = the latch value):
;    0  N = 20                                  7  N = 10
;    1  N = 0: every clocked line               8  N = 10, I held set over the first reload
;    2  N = 20, rendering off                   9  $C000 = 0, $C001, $C000 = 100 (latch after reload)
;    3  N = 20, sprites only                   10  N = 10, $C000 = 100 written some lines after
;    4  N = 20, background only                    the first interrupt (no reload pending)
;    5  N = 20, both pattern tables at $1000   11  N = 7
;    6  N = 20, background at $1000 only       12  N = 7, rendering off for about four lines
;                                                  after the first interrupt
;                                              13  N = 20, $E000 in the first interrupt
; BANKSEEN = the first byte at $8000 after R6 = 2 (each of banks 0-2 starts with its number).
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $40, $00    ; 2 x 16 KB PRG, 8 KB CHR, mapper 4
    .res 8, 0

SCENARIO  = $F0
IRQCOUNT  = $10
FRAME     = $11
BANKSEEN  = $12
IRQSEEN   = $13
PTR       = $14
COUNTS    = $0400

MMC3_SELECT  = $8000
MMC3_DATA    = $8001
MMC3_LATCH   = $C000
MMC3_RELOAD  = $C001
MMC3_DISABLE = $E000
MMC3_ENABLE  = $E001

.segment "BANK0"
    .byte 0
.segment "BANK1"
    .byte 1
.segment "BANK2"
    .byte 2

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta IRQCOUNT
    sta FRAME
    sta IRQSEEN
    ; Bank switch check: R6 = 2 shows bank 2 at $8000, then back to bank 0.
    lda #6
    sta MMC3_SELECT
    lda #2
    sta MMC3_DATA
    lda $8000
    sta BANKSEEN
    lda #0
    sta MMC3_DATA
    bit PPUSTATUS
:   bit PPUSTATUS
    bpl :-
:   bit PPUSTATUS
    bpl :-
    ldx SCENARIO
    lda mask_table,x
    sta PPUMASK
    lda control_table,x
    sta PPUCTRL
    cli
main:
    jmp main

nmi:
    pha
    txa
    pha
    tya
    pha
    ldx FRAME
    cpx #16
    bcs :+
    lda IRQCOUNT
    sta COUNTS,x
    inc FRAME
:   lda #0
    sta IRQCOUNT
    sta IRQSEEN
    ; Every scenario starts its frame with $C000 = N, $C001, $E001.
    ldx SCENARIO
    lda latch_table,x
    sta MMC3_LATCH
    sta MMC3_RELOAD
    sta MMC3_ENABLE
    txa
    asl
    tax
    lda nmi_actions,x
    sta PTR
    lda nmi_actions+1,x
    sta PTR+1
    jsr call_ptr
    pla
    tay
    pla
    tax
    pla
    rti

irq:
    pha
    txa
    pha
    tya
    pha
    inc IRQCOUNT
    lda IRQSEEN
    bne :+
    inc IRQSEEN
    lda SCENARIO
    asl
    tax
    lda irq_actions,x
    sta PTR
    lda irq_actions+1,x
    sta PTR+1
    jsr call_ptr
:   pla
    tay
    pla
    tax
    pla
    rti

call_ptr:
    jmp (PTR)

; Waits Y times about 116 cycles, a little more than one line each.
delay_lines:
:   ldx #22
:   dex
    bne :-
    dey
    bne :--
    rts

nothing:
    rts

; Scenario 8: the NMI handler (I set) runs on from line 242 to about line 14 of the next frame,
; so the reload at line 10 happens while interrupts are masked.
hold_i_over_reload:
    ldy #33
    jmp delay_lines

; Scenario 9: the latch write right after the reload takes effect at once.
latch_after_reload:
    lda #100
    sta MMC3_LATCH
    rts

; Scenario 10: three lines after the first interrupt the counter has been clocked, so the new
; latch waits for the next reload.
latch_after_clock:
    ldy #3
    jsr delay_lines
    lda #100
    sta MMC3_LATCH
    rts

; Scenario 12: the lines whose clock point falls while rendering is off are not counted.
rendering_off_a_while:
    lda #0
    sta PPUMASK
    ldy #4
    jsr delay_lines
    lda #$18
    sta PPUMASK
    rts

; Scenario 13: $E000 stops the interrupts until the next NMI enables them again.
disable:
    sta MMC3_DISABLE
    rts

.segment "RODATA"
;                0    1    2    3    4    5    6    7    8    9   10   11   12   13
latch_table:
    .byte       20,   0,  20,  20,  20,  20,  20,  10,  10,   0,  10,   7,   7,  20
control_table:
    .byte      $88, $88, $88, $88, $88, $98, $90, $88, $88, $88, $88, $88, $88, $88
mask_table:
    .byte      $18, $18, $00, $10, $08, $18, $18, $18, $18, $18, $18, $18, $18, $18
nmi_actions:
    .word nothing, nothing, nothing, nothing, nothing, nothing, nothing, nothing
    .word hold_i_over_reload, latch_after_reload, nothing, nothing, nothing, nothing
irq_actions:
    .word nothing, nothing, nothing, nothing, nothing, nothing, nothing, nothing
    .word nothing, nothing, latch_after_clock, nothing, rendering_off_a_while, disable

.segment "VECTORS"
    .word nmi, reset, irq
