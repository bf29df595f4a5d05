#!/bin/sh
# Makes the local GIF catalogue: small animated GIFs of a word on a colour, each in a full
# (200x150) and a preview (120x90) size, and catalogue.tsv (id, title). Run it again after
# changing the list; its output is committed so builds do not need ImageMagick.
set -eu
cd "$(dirname "$0")"
rm -f media/*.gif
mkdir -p media
: > catalogue.tsv
n=0
# word|title|colour
while IFS='|' read -r word title colour; do
  [ -n "$word" ] || continue
  n=$((n + 1))
  id=$(printf 'local-%02d' "$n")
  for size in 200x150 120x90; do
    w=${size%x*}
    case $size in 200x150) out="media/$id.gif"; pt=34 ;; *) out="media/$id-preview.gif"; pt=20 ;; esac
    frames=""
    i=0
    for scale in 80 90 100 90; do
      convert -size "$size" "xc:$colour" -gravity center -font DejaVu-Sans-Bold \
        -pointsize $((pt * scale / 100)) -fill white -annotate "+0+$(((i - 1) * w / 60))" "$word" \
        "frame-$i.gif"
      frames="$frames frame-$i.gif"
      i=$((i + 1))
    done
    # shellcheck disable=SC2086
    convert -delay 20 -loop 0 $frames -colors 16 -layers Optimize "$out"
    rm -f frame-*.gif
  done
  printf '%s\t%s\n' "$id" "$title" >> catalogue.tsv
done <<'LIST'
YES|Yes yes yes|#2e7d32
NO|No way|#c62828
WOW|Wow amazing|#6a1b9a
LOL|Laughing out loud|#f9a825
OK|Okay sure|#1565c0
HI!|Hello wave hi|#00838f
BYE|Bye goodbye wave|#4e342e
THX|Thanks thank you|#ad1457
GG|Good game|#283593
TADA|Party tada celebrate|#ef6c00
YAY|Yay happy dance|#558b2f
OOPS|Oops mistake|#d84315
HMM|Thinking hmm|#37474f
ZZZ|Sleepy tired|#455a64
NICE|Nice job|#00695c
COOL|Cool sunglasses|#0277bd
LOVE|Love heart|#c2185b
FIRE|On fire lit|#e65100
SHIP|Ship it launch rocket|#1a237e
BUG|Bug found|#33691e
FIX|Fixed it|#4527a0
WAIT|Wait a moment|#5d4037
GO!|Go go go|#2e7d32
STOP|Stop right there|#b71c1c
WIN|Winner trophy|#ff8f00
SAD|Sad crying|#546e7a
OMG|Oh my god surprised|#8e24aa
+1|Plus one agree|#00897b
CAKE|Birthday cake celebrate|#d81b60
COFFEE|Coffee break|#6d4c41
MONDAY|Monday mood|#3949ab
FRIDAY|Friday weekend party|#f4511e
LUNCH|Lunch time food|#7cb342
DONE|Done finished|#43a047
HELP|Help please|#e53935
CLAP|Clapping applause|#fb8c00
LIST
echo "made $n GIFs"
