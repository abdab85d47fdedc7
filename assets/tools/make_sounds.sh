#!/usr/bin/env bash
# Makes every sound of the game from sounds.txt into the asset folder:
#   fx rows    sox synthesises the effect from silence with the row's effect chain,
#   voice rows espeak-ng speaks the words,
#   tune rows  sox plays the melody (plucked) over the bass (soft sine) and mixes them;
# then lame encodes each one as an MP3 under its exact name (names have spaces and '&').
#
#   make_sounds.sh <sounds.txt> <asset folder> <work folder>
#
# The tools can be overridden with SOX, LAME and ESPEAK. A bad row stops the run with its line
# number; every sound is written to a temporary name first and moved into place when complete.
set -euo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: make_sounds.sh <sounds.txt> <asset folder> <work folder>" >&2
  exit 2
fi
list=$1
out=$2
work=$3
SOX=${SOX:-sox}
LAME=${LAME:-lame}
ESPEAK=${ESPEAK:-espeak-ng}
RATE=44100

mkdir -p "$out" "$work"

trim() {
  local s=$1
  s=${s#"${s%%[![:space:]]*}"}
  s=${s%"${s##*[![:space:]]}"}
  printf '%s' "$s"
}

die() {
  echo "make_sounds.sh: $*" >&2
  exit 1
}

# Prints the sox arguments (one per line) that play a list of notes, one effect chain per note.
# $1 beat seconds, $2 notes, $3 instrument: pluck (melody) or sine (bass).
note_chains() {
  awk -v beat="$1" -v notes="$2" -v kind="$3" 'BEGIN {
    n = split(notes, t, " ")
    first = 1
    for (i = 1; i <= n; i++) {
      note = t[i]; beats = 1
      if (index(note, "*") > 0) { split(note, p, "*"); note = p[1]; beats = p[2] + 0 }
      if (beats <= 0) { print "bad note " t[i] > "/dev/stderr"; exit 1 }
      d = sprintf("%.4f", beat * beats)
      if (!first) print ":"
      first = 0
      print "synth"; print d
      if (note == "-") { print "sine"; print "0"; print "gain"; print "-60"; continue }
      if (kind == "pluck") {
        print "pluck"; print note
        print "fade"; print "q"; print "0.005"; print d; print "0.04"
      } else {
        print "sine"; print note
        print "fade"; print "q"; print "0.02"; print d; print "0.1"
        print "gain"; print "-9"
      }
    }
  }'
}

# Makes one sound; $1 line number, $2 kind, $3 file name, then the row's other fields.
make_one() {
  local line=$1 kind=$2 name=$3
  shift 3
  local wav="$work/$line.wav" tmp="$work/$line.mp3"
  case $kind in
    fx)
      local -a effects
      read -r -a effects <<<"$1"
      "$SOX" -n -r "$RATE" -c 1 -b 16 "$wav" "${effects[@]}"
      ;;
    voice)
      "$ESPEAK" -v en-us+f3 -s 145 -p 72 -a 170 -w "$work/$line.voice.wav" "$1"
      "$SOX" "$work/$line.voice.wav" -r "$RATE" -c 1 -b 16 "$wav" gain -n -1 pad 0.03 0.08
      ;;
    tune)
      local beat=$1 melody=$2 bass=$3
      local -a melodyArgs bassArgs
      mapfile -t melodyArgs < <(note_chains "$beat" "$melody" pluck)
      mapfile -t bassArgs < <(note_chains "$beat" "$bass" sine)
      [[ ${#melodyArgs[@]} -gt 0 && ${#bassArgs[@]} -gt 0 ]] || die "line $line: empty tune"
      "$SOX" -n -r "$RATE" -c 1 -b 16 "$work/$line.melody.wav" "${melodyArgs[@]}"
      "$SOX" -n -r "$RATE" -c 1 -b 16 "$work/$line.bass.wav" "${bassArgs[@]}"
      "$SOX" -m "$work/$line.melody.wav" "$work/$line.bass.wav" "$wav" gain -n -2
      ;;
  esac
  "$LAME" --quiet --noreplaygain -m m -b 96 "$wav" "$tmp"
  mkdir -p "$(dirname "$out/$name")"
  mv -f "$tmp" "$out/$name"
}

# Read and check every row first, so a bad list makes nothing.
declare -a rows_line rows_kind rows_name rows_a rows_b rows_c
lineno=0
while IFS= read -r raw || [[ -n $raw ]]; do
  lineno=$((lineno + 1))
  raw=${raw%$'\r'}
  text=$(trim "$raw")
  [[ -z $text || $text == \#* ]] && continue
  IFS='|' read -r -a f <<<"$text"
  for i in "${!f[@]}"; do f[i]=$(trim "${f[$i]}"); done
  kind=${f[0]}
  case $kind in
    fx | voice) want=3 ;;
    tune) want=5 ;;
    *) die "line $lineno: unknown row kind '$kind'" ;;
  esac
  [[ ${#f[@]} -eq $want ]] || die "line $lineno: $kind rows have $want fields"
  name=${f[1]}
  [[ $name == *.mp3 && $name != /* && $name != *..* ]] || die "line $lineno: bad sound name '$name'"
  for ((i = 2; i < want; i++)); do
    [[ -n ${f[$i]} ]] || die "line $lineno: empty field in $kind row"
  done
  rows_line+=("$lineno")
  rows_kind+=("$kind")
  rows_name+=("$name")
  rows_a+=("${f[2]}")
  rows_b+=("${f[3]:-}")
  rows_c+=("${f[4]:-}")
done <"$list"

# The sounds are independent: make them side by side and report every failure.
declare -a pids
for i in "${!rows_line[@]}"; do
  make_one "${rows_line[$i]}" "${rows_kind[$i]}" "${rows_name[$i]}" "${rows_a[$i]}" "${rows_b[$i]}" "${rows_c[$i]}" &
  pids+=("$!")
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "make_sounds.sh: line ${rows_line[$i]}: could not make '${rows_name[$i]}'" >&2
    failed=1
  fi
done
[[ $failed -eq 0 ]] || exit 1
echo "make_sounds.sh: ${#rows_line[@]} sounds"
