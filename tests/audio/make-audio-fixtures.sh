#!/usr/bin/env bash
# Makes the audio files the reader tests compare against their raw dumps:
# WAV, AIFF, AIFF-C, FLAC and MP3 from sox, flac and lame, into folder $1.
# Each sound is short: sines and pink noise at -3 dB, a different one per
# channel, so that every bit of the samples varies.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

make() { # channels rate file [format options before the file]
  local ch=$1 rate=$2 file=$3
  shift 3
  sox -D -R -r "$rate" -c "$ch" -n "$@" "$file" synth 0.25 sine 440 sine 660 pinknoise gain -3
}

for ch in 1 2; do
  make $ch 44100 wav_u8_$ch.wav -e unsigned-integer -b 8
  make $ch 44100 wav_s16_$ch.wav -e signed-integer -b 16
  make $ch 44100 wav_s24_$ch.wav -e signed-integer -b 24
  make $ch 44100 wav_s32_$ch.wav -e signed-integer -b 32
  make $ch 44100 wavpcm_s24_$ch.wav -t wavpcm -e signed-integer -b 24
  make $ch 44100 wavpcm_s32_$ch.wav -t wavpcm -e signed-integer -b 32
  make $ch 44100 wav_f32_$ch.wav -e floating-point -b 32
  make $ch 44100 wavpcm_f32_$ch.wav -t wavpcm -e floating-point -b 32
  make $ch 44100 wav_f64_$ch.wav -e floating-point -b 64
  make $ch 22050 aiff_s8_$ch.aiff -e signed-integer -b 8
  make $ch 22050 aiff_s16_$ch.aiff -e signed-integer -b 16
  make $ch 22050 aiff_s24_$ch.aiff -e signed-integer -b 24
  make $ch 22050 aiff_s32_$ch.aiff -e signed-integer -b 32
  make $ch 48000 aifc_f32_$ch.aifc -e floating-point -b 32
  make $ch 48000 aifc_f64_$ch.aifc -e floating-point -b 64
  for bits in 8 16 24; do
    make $ch 44100 flacsrc_${bits}_$ch.wav -e $([ $bits = 8 ] && echo unsigned || echo signed)-integer -b $bits
    flac --silent --force -o flac_${bits}_$ch.flac flacsrc_${bits}_$ch.wav
  done
done
rm -f flacsrc_*.wav
# Outside the accepted ranges: a rate of 8000.
make 1 8000 flacsrc_8k.wav -e signed-integer -b 16
flac --silent --force -o flac_rate8000.flac flacsrc_8k.wav
rm -f flacsrc_8k.wav
# One second of a 1 kHz sine in stereo, and a full-scale square that
# overshoots after coding.
sox -D -R -r 44100 -c 2 -n mp3src.wav synth 1 sine 1000 gain -6
lame --quiet -b 128 mp3src.wav mp3_sine_2.mp3
sox -D -R -r 44100 -c 1 -n mp3sq.wav synth 1 square 300
lame --quiet -b 128 mp3sq.wav mp3_square_1.mp3
rm -f mp3src.wav mp3sq.wav
