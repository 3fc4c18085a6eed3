; Tones for measuring the Namco 163 sound against the console's pulse (mapper 19; at power-up
; the board shows the 32 KB of PRG in order). Every tone plays a 16-sample square wave (eight
; samples of 15, eight of 0) from sound RAM $00-$07. Phases of 60 frames, 30 of silence between:
;   0 APU pulse 1, 440 Hz
;   2 one channel (7), volume 15, frequency 3868 (440 Hz)
;   4 eight channels, each volume 15, frequency 30944 (440 Hz at eight channels), in phase
;   6 one channel, volume 7
CUSTOM_HEADER = 1
.include "nes.inc"

.segment "HEADER"
    .byte "NES", $1A, 2, 1, $30, $10    ; 32 KB PRG, 8 KB CHR, mapper 19
    .res 8, 0

LAST_PHASE = 7
.include "tone_phases.inc"

N163_DATA = $4800
N163_ADDRESS = $F800

.segment "CODE"
; Sound on; channel 7 alone, at volume 0; the wave written.
silence:
    lda #0
    sta APUSTATUS
    sta $E000               ; bank 0 at $8000 (as at power-up), sound enabled
    lda #$80 | $7F
    sta N163_ADDRESS
    lda #$00
    sta N163_DATA
    lda #$80                ; auto-increment from $00
    sta N163_ADDRESS
    ldx #0
:   lda wave,x
    sta N163_DATA
    inx
    cpx #8
    bne :-
    rts

; Channel 7 alone, from the 8 bytes at channel7.
one_channel:
    lda #$80 | $78
    sta N163_ADDRESS
    ldx #0
:   lda channel7,x
    sta N163_DATA
    inx
    cpx #8
    bne :-
    rts

one_channel_quieter:
    jsr one_channel
    lda #$7F
    sta N163_ADDRESS
    lda #$07                ; one channel, volume 7
    sta N163_DATA
    rts

eight_channels:
    lda #$80 | $40
    sta N163_ADDRESS
    ldy #8
@channel:
    ldx #0
:   lda channel_fast,x
    sta N163_DATA
    inx
    cpx #8
    bne :-
    dey
    bne @channel
    lda #$7F
    sta N163_ADDRESS
    lda #$7F                ; eight channels, volume 15
    sta N163_DATA
    rts

wave:
    .byte $FF, $FF, $FF, $FF, $00, $00, $00, $00
; frequency low, phase, frequency middle, phase, length 16 | frequency high, phase, wave at 0,
; channel count 1 and volume 15
channel7:
    .byte <3868, 0, >3868, 0, $F0, 0, 0, $0F
channel_fast:
    .byte <30944, 0, >30944, 0, $F0, 0, 0, $0F

starts:
    .word apu_pulse-1, quiet-1, one_channel-1, quiet-1, eight_channels-1, quiet-1
    .word one_channel_quieter-1, quiet-1
ticks:
    .word quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1, quiet-1
lengths:
    .byte 60, 30, 60, 30, 60, 30, 60, 1
