; Tones for measuring the VRC6 sound against the console's own pulse channel (mapper 24). The
; phases follow each other by vertical blanks (polled; no NMI):
;   frames   0-59   APU pulse 1: duty 50 %, constant volume 15, period 253 (440 Hz)
;   frames  60-89   silence
;   frames  90-149  VRC6 pulse 1: duty 7 (50 %), volume 15, period 253 (440 Hz)
;   frames 150-179  silence
;   frames 180-239  VRC6 pulse 2: duty 3 (25 %), volume 15, period 507 (220 Hz)
;   frames 240-269  silence
;   frames 270-329  VRC6 sawtooth: rate 20, period 255
;   then silence for good.
; $10 = the phase now playing (0-7).
CUSTOM_HEADER = 1
.include "nes.inc"

phase  = $10
frames = $11

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $80, $10    ; 32 KB PRG, 8 KB CHR, mapper 24
    .res 8, 0

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta phase
    jsr start_phase
main:
    bit PPUSTATUS
    bpl main
    dec frames
    bne main
    lda phase
    cmp #7
    beq main                ; the last phase lasts for good
    inc phase
    jsr start_phase
    jmp main

; Silences everything, then starts the sound of the current phase and sets its length.
start_phase:
    lda #0
    sta APUSTATUS
    sta $9002
    sta $A002
    sta $B002
    ldx phase
    lda lengths,x
    sta frames
    txa
    asl a
    tax
    lda starts+1,x
    pha
    lda starts,x
    pha
    rts                     ; to the phase's routine (address - 1 on the table)

apu_pulse:
    lda #$01
    sta APUSTATUS
    lda #$BF                ; duty 2, length halted, constant volume 15
    sta $4000
    lda #0
    sta $4001
    lda #253
    sta $4002
    lda #0
    sta $4003
    rts

vrc6_pulse1:
    lda #$7F                ; duty 7, volume 15
    sta $9000
    lda #253
    sta $9001
    lda #$80                ; on, period high bits 0
    sta $9002
    rts

vrc6_pulse2:
    lda #$3F                ; duty 3, volume 15
    sta $A000
    lda #<507
    sta $A001
    lda #$80 | >507
    sta $A002
    rts

vrc6_saw:
    lda #20
    sta $B000
    lda #255
    sta $B001
    lda #$80
    sta $B002
    rts

quiet:
    rts

starts:
    .word apu_pulse-1, quiet-1, vrc6_pulse1-1, quiet-1, vrc6_pulse2-1, quiet-1, vrc6_saw-1, quiet-1
lengths:
    .byte 60, 30, 60, 30, 60, 30, 60, 1

nmi:
irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
