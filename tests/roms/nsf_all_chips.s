; An NSF whose one song holds a note on every expansion chip it declares, each at its own
; pitch: VRC6 pulse 1 at 300 Hz (period 372), VRC7 channel 0 as a sine at 440 Hz (custom patch),
; MMC5 pulse 1 at 552 Hz (period 202), Namco 163 channel 7 at 660 Hz (a 16-sample square,
; frequency 5801, volume 8) and Sunsoft 5B channel A at 766 Hz (period 73). The console's own channels
; stay silent.

.segment "HEADER"
    .byte "NESM", $1A, 1        ; revision 1
    .byte 1, 1                  ; one song, starting with it
    .word $8000, init, play     ; load, init, play
    .byte "Every chip"
    .res 32 - 10, 0
    .byte "Quil tests"
    .res 32 - 10, 0
    .byte "2026"
    .res 32 - 4, 0
    .word 16639                 ; NTSC speed
    .res 8, 0                   ; no bank switching
    .word 19997                 ; PAL speed
    .byte 0                     ; NTSC
    .byte $3B                   ; VRC6, VRC7, MMC5, Namco 163, Sunsoft 5B
    .res 4, 0

.segment "CODE"
init:
    lda #0
    sta $4015
    ; VRC6 pulse 1: duty 50 %, volume 15
    lda #$7F
    sta $9000
    lda #<372
    sta $9001
    lda #$80 | >372
    sta $9002
    ; VRC7: custom patch as a plain sine, channel 0 at block 4, F-number 290, keyed on
    ldx #0
:   stx $9010
    lda vrc7_patch,x
    sta $9030
    inx
    cpx #8
    bne :-
    ldx #$30
    lda #$00
    stx $9010
    sta $9030
    ldx #$10
    lda #<290
    stx $9010
    sta $9030
    ldx #$20
    lda #$10 | (4 << 1) | >290
    stx $9010
    sta $9030
    ; MMC5 pulse 1: duty 50 %, constant volume 15
    lda #$01
    sta $5015
    lda #$BF
    sta $5000
    lda #<202
    sta $5002
    lda #>202
    sta $5003
    ; Namco 163: the wave at $00, then channel 7 (the only one)
    lda #$80
    sta $F800
    ldx #0
:   lda n163_wave,x
    sta $4800
    inx
    cpx #8
    bne :-
    lda #$80 | $78
    sta $F800
    ldx #0
:   lda n163_channel,x
    sta $4800
    inx
    cpx #8
    bne :-
    ; Sunsoft 5B channel A: tone only, volume 15
    ldx #0
:   stx $C000
    lda s5b_regs,x
    sta $E000
    inx
    cpx #9
    bne :-
    rts

play:
    rts

vrc7_patch:
    .byte $21, $21, $3F, $00, $00, $F0, $0F, $0F
n163_wave:
    .byte $FF, $FF, $FF, $FF, $00, $00, $00, $00
n163_channel:
    .byte <5801, 0, >5801, 0, $F0, 0, 0, $08   ; volume 8
s5b_regs:
    .byte 73, 0, 0, 0, 0, 0, 0, $3E, 15
