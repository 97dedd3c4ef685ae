#!/usr/bin/env bash
# Synthesises the sample demo's soundtrack with sox and encodes it with lame:
#   scripts/make-music.sh OUTPUT.mp3
# A plucked arpeggio over a soft bass, sixteen bars of two seconds, 44.1 kHz stereo.
set -euo pipefail
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

chords=("A3 C4 E4 A4" "F3 A3 C4 F4" "C4 E4 G4 C5" "G3 B3 D4 G4")
bass=(A2 F2 C3 G2)
lead=()
low=()
for bar in $(seq 0 15); do
  chord=(${chords[$((bar % 4))]})
  for step in 0 1 2 3 4 5 6 7; do
    note=${chord[$(((step * 3 + bar) % 4))]}
    f="$work/lead_$(printf %02d%d "$bar" "$step").wav"
    sox -n -r 44100 -c 2 "$f" synth 0.25 pluck "$note" vol 0.5 fade 0 0.25 0.05
    lead+=("$f")
  done
  f="$work/bass_$(printf %02d "$bar").wav"
  sox -n -r 44100 -c 2 "$f" synth 2 sine "${bass[$((bar % 4))]}" vol 0.3 fade 0.02 2 0.3
  low+=("$f")
done
sox "${lead[@]}" "$work/lead.wav"
sox "${low[@]}" "$work/bass.wav"
sox -m "$work/lead.wav" "$work/bass.wav" "$work/mix.wav" reverb 30 gain -n -3
lame --quiet -b 160 "$work/mix.wav" "$out"
