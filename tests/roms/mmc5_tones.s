; Tones for measuring the MMC5 sound against the console's pulse (mapper 5; at power-up the
; board shows the 32 KB of PRG in order). Phases of 60 frames, 30 frames of silence between:
;   0 APU pulse 1, 440 Hz    2 MMC5 pulse 1: duty 2, volume 15, period 253 (440 Hz)
;   4 MMC5 pulse 2: duty 1, volume 15, period 507 (220 Hz)
;   6 MMC5 PCM: $5011 written $C0 and $40 in turn by a loop
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $50, $00    ; 32 KB PRG, 8 KB CHR, mapper 5
    .res 8, 0

LAST_PHASE = 7
.include "tone_phases.inc"

.segment "CODE"
silence:
    lda #0
    sta APUSTATUS
    sta $5015
    sta $5010               ; PCM write mode
    lda #$80
    sta $5011
    rts

mmc5_pulse1:
    lda #$01
    sta $5015
    lda #$BF                ; duty 2, length halted, constant volume 15
    sta $5000
    lda #253
    sta $5002
    lda #0
    sta $5003
    rts

mmc5_pulse2:
    lda #$02
    sta $5015
    lda #$7F                ; duty 1, length halted, constant volume 15
    sta $5004
    lda #<507
    sta $5006
    lda #>507
    sta $5007
    rts

; About 90 CPU cycles per half wave.
pcm_tick:
    lda #$C0
    sta $5011
    ldx #16
:   dex
    bne :-
    lda #$40
    sta $5011
    ldx #16
:   dex
    bne :-
    rts

starts:
    .word apu_pulse-1, quiet-1, mmc5_pulse1-1, quiet-1, mmc5_pulse2-1, quiet-1, quiet-1, quiet-1
ticks:
    .word quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, pcm_tick-1, quiet-1
lengths:
    .byte 60, 30, 60, 30, 60, 30, 60, 1
