; Tones for measuring the Sunsoft 5B sound against the console's pulse (mapper 69; at power-up
; the board shows the 32 KB of PRG in order). Phases of 60 frames, 30 of silence between:
;   0 APU pulse 1, 440 Hz
;   2 channel A: tone period 127 (440 Hz), volume 15
;   4 channel A: the same at volume 12 (9 dB lower)
;   6 channel B: noise only, period 16, volume 15
;   8 channel C: envelope only (no tone, no noise), shape $0C (rising saw, repeating), period 56
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $50, $40    ; 32 KB PRG, 8 KB CHR, mapper 69
    .res 8, 0

LAST_PHASE = 9
.include "tone_phases.inc"

.segment "CODE"
; Writes A to 5B register X.
write_5b:
    stx $C000
    sta $E000
    rts

silence:
    lda #0
    sta APUSTATUS
    ldx #8
    jsr write_5b
    ldx #9
    jsr write_5b
    ldx #10
    jsr write_5b
    lda #$3F                ; no tone, no noise anywhere
    ldx #7
    jsr write_5b
    rts

tone_a:
    lda #127
    ldx #0
    jsr write_5b
    lda #0
    ldx #1
    jsr write_5b
    lda #$3E                ; tone A only
    ldx #7
    jsr write_5b
    rts

tone_a_loud:
    jsr tone_a
    lda #15
    ldx #8
    jmp write_5b

tone_a_softer:
    jsr tone_a
    lda #12
    ldx #8
    jmp write_5b

noise_b:
    lda #16
    ldx #6
    jsr write_5b
    lda #$2F                ; noise B only
    ldx #7
    jsr write_5b
    lda #15
    ldx #9
    jmp write_5b

envelope_c:
    lda #56
    ldx #11
    jsr write_5b
    lda #0
    ldx #12
    jsr write_5b
    lda #$0C
    ldx #13
    jsr write_5b
    lda #$10                ; channel C follows the envelope
    ldx #10
    jmp write_5b

starts:
    .word apu_pulse-1, quiet-1, tone_a_loud-1, quiet-1, tone_a_softer-1, quiet-1, noise_b-1
    .word quiet-1, envelope_c-1, quiet-1
ticks:
    .word quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1
    .word quiet-1
lengths:
    .byte 60, 30, 60, 30, 60, 30, 60, 30, 60, 1
