; Tones for measuring the VRC7 sound against the console's pulse (mapper 85; at power-up the
; board shows the last 32 KB of PRG everywhere). Every VRC7 note is at block 4, F-number 290
; (440 Hz), volume 0 (loudest): the built-in patch on channel 0, the custom patch on channel 1
; (whose modulator has never sounded). Phases of 60 frames, 30 of silence between:
;   0 APU pulse 1, 440 Hz
;   2 built-in patch 8 (organ: a modulator at three times the pitch, full feedback)
;   4 the custom patch as a plain sine: modulator at its lowest level, carrier multiple 1
;   6 the custom patch with carrier multiple 2 (880 Hz)
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $50, $50    ; 32 KB PRG, 8 KB CHR, mapper 85
    .res 8, 0

LAST_PHASE = 7
.include "tone_phases.inc"

VRC7_ADDRESS = $9010
VRC7_DATA = $9030

.segment "CODE"
; Writes A to VRC7 register X.
write_vrc7:
    stx VRC7_ADDRESS
    sta VRC7_DATA
    rts

silence:
    lda #0
    sta APUSTATUS
    ldx #$20
    jsr write_vrc7          ; keys off
    ldx #$21
    jsr write_vrc7
    rts

; Channel Y (0 or 1) at 440 Hz with instrument/volume A, keyed on.
play_440:
    pha
    tya
    ora #$30
    tax
    pla
    jsr write_vrc7
    tya
    ora #$10
    tax
    lda #<290
    jsr write_vrc7
    tya
    ora #$20
    tax
    lda #$10 | (4 << 1) | >290
    jsr write_vrc7
    rts

builtin_organ:
    ldy #0
    lda #$80                ; instrument 8, volume 0
    jmp play_440

; The custom patch from the 8 bytes at custom_bytes, with carrier byte A.
custom_patch:
    pha
    ldx #0
:   lda custom_bytes,x
    jsr write_vrc7
    inx
    cpx #8
    bne :-
    pla
    ldx #$01
    jsr write_vrc7
    ldy #1
    lda #$00                ; instrument 0 (custom), volume 0
    jmp play_440

custom_sine:
    lda #$21
    jmp custom_patch
custom_octave:
    lda #$22
    jmp custom_patch

; modulator: multiple 1, lowest level, attack 0 (it never starts: silent); carrier: sustained,
; attack 15, sustain level 0, release 15
custom_bytes:
    .byte $21, $21, $3F, $00, $00, $F0, $0F, $0F

starts:
    .word apu_pulse-1, quiet-1, builtin_organ-1, quiet-1, custom_sine-1, quiet-1
    .word custom_octave-1, quiet-1
ticks:
    .word quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1
lengths:
    .byte 60, 30, 60, 30, 60, 30, 60, 1
