#!/usr/bin/env bash
# Builds the benchmark and the log generator in Release, generates the trace
# logs it needs (kept in bench/data/ for later runs), and times the engine
# against wc -l and grep -c -F (the passes also against rg -c -F and
# rg -c -i -F) on the same warm files, in this one run. Each figure is the best
# of --runs runs (the reference and our program take turns), so that a busy
# machine spoils as little as possible.
#
#   bench/run_bench.sh [--size 1G] [--runs 3] [--big 20G --big-dir DIR] [--only NAME...]
#
# NAME is one of import, classify, users, pass, regex, whole, timeline, first-screen,
# command, encodings, window, summary, big. "big" generates a text log of --big bytes
# into DIR (deleted after) and takes the window through Import, "All",
# "Comments" and Save on it under a memory limit below its size.
set -euo pipefail

SIZE=1G
RUNS=3
BIG=20G
BIG_DIR=
ONLY=()
usage() {
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    --size) SIZE=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --big) BIG=$2; shift 2 ;;
    --big-dir) BIG_DIR=$2; shift 2 ;;
    --only) shift; while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do ONLY+=("$1"); shift; done ;;
    -h | --help) usage ;;
    *) usage ;;
    esac
done

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
DATA=$ROOT/bench/data
GEN=$BUILD/bench/gen_trace_log
BENCH=$BUILD/bench/sifterra_bench
FILTER=$BUILD/src/cli/sifterra-filter
RAW=$DATA/last-run-$SIZE.txt
OUT=$(mktemp)
RSS=$(mktemp)
trap 'rm -f "$OUT" "$RSS"' EXIT

# The texts the passes look for: the include box holds upper case, grep is
# given the text as the log writes it.
INCLUDE=CUSTOMERS
GREP_INCLUDE=customers
USER_NODE='EVE_OWEN(CORP/EVE_OWEN)'
GREP_USER=eve_owen
BOX_CAPACITY=10000

wanted() {
    [ ${#ONLY[@]} -eq 0 ] && return 0
    local name
    for name in "${ONLY[@]}"; do [ "$name" = "$1" ] && return 0; done
    return 1
}

"$ROOT/scripts/install_missing.sh" ripgrep time
echo "== building (Release, $BUILD)" >&2
LAUNCHER=()
command -v ccache > /dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSIFTERRA_BENCH=ON "${LAUNCHER[@]}" > /dev/null
cmake --build "$BUILD" -j2 --target sifterra_bench window_bench gen_trace_log sifterra-filter > /dev/null
WINDOW=$BUILD/bench/window_bench

mkdir -p "$DATA"
# log NAME FORM SIZE [generator options...]: the path of a generated log,
# made again when the generator has changed since.
log() {
    local name=$1 form=$2 size=$3
    shift 3
    local file=$DATA/$name-$size.log
    if [ ! -s "$file" ] || [ "$GEN" -nt "$file" ]; then
        echo "== generating $file" >&2
        "$GEN" --form "$form" --size "$size" --seed 1 "$@" -o "$file.tmp"
        mv "$file.tmp" "$file"
    fi
    echo "$file"
}

# Wall-clock seconds of a command. Its output goes to a file, not /dev/null:
# grep stops at the first match when it sees its output is /dev/null.
seconds_of() {
    local start end
    start=$(date +%s%N)
    "$@" > "$OUT"
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'
}

field() { # field NAME "RESULT ...": the value of NAME=...
    sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<< "$2"
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }

# warm FILE: drops FILE from the page cache and reads it back in one go,
# once a run. A file read back whole is held as a sequential read leaves it
# (in large folios, where the kernel makes them); rg maps the file, and on a
# file warmed piecemeal by earlier runs it took 0.6 to 0.8 s where it takes
# 0.07 s on one read back whole. Every measurement then starts from the
# same page cache, the one that serves the references best.
declare -A WARMED=()
warm() {
    [ -n "${WARMED[$1]:-}" ] && return
    dd if="$1" iflag=nocache count=0 status=none
    cat "$1" > /dev/null
    WARMED[$1]=1
}

ROWS=()
# The rows of the passes against all three references, timed in the same
# turns as the passes themselves.
THREE=()
# time_other_refs FILE TEXT: the best times of wc -l, rg -c -F and rg -c -i -F
# (the same job as a case-blind include) on FILE so far, in WC_BEST, RG_BEST
# and RGI_BEST; each is run once per call.
WC_BEST=""
RG_BEST=""
RGI_BEST=""
time_other_refs() {
    local file=$1 text=$2
    WC_BEST=$(min "$WC_BEST" "$(seconds_of wc -l "$file")")
    RG_BEST=$(min "$RG_BEST" "$(seconds_of rg -c -F "$text" "$file")")
    RGI_BEST=$(min "$RGI_BEST" "$(seconds_of rg -c -i -F "$text" "$file")")
}
# three_ratios LABEL FILE OURS GREP: one row of THREE.
three_ratios() {
    THREE+=("$(awk -v l="$1" -v f="$(basename "$2")" -v o="$3" -v w="$WC_BEST" -v g="$4" -v r="$RG_BEST" \
        -v ri="$RGI_BEST" \
        'BEGIN { printf "%-34s %-12s %8.4f %8.4f %8.4f %8.4f %8.4f %6.2f %6.2f %6.2f %6.2f", l, f, o, w, g, r, ri, o / w, o / g, o / r, o / ri }')")
    WC_BEST=""
    RG_BEST=""
    RGI_BEST=""
}
LAST_BEST="" # the best time of the last measure
# measure_with RUNNER LABEL AIM REF_NAME FILE -- REF_COMMAND... -- ARGS...
# Runs the reference and RUNNER ARGS... (which prints our RESULT line) RUNS
# times each, in turns, and keeps the best time of each; peak memory is the
# largest seen.
measure_with() {
    local runner=$1 label=$2 aim=$3 refName=$4 file=$5
    shift 5
    [ "$1" = "--" ] && shift
    local ref=()
    while [ "$1" != "--" ]; do ref+=("$1"); shift; done
    shift
    warm "$file"
    local best="" bestRef="" bestLine="" rss=0 line t r i
    for ((i = 0; i < RUNS; i++)); do
        r=$(seconds_of "${ref[@]}")
        bestRef=$(min "$bestRef" "$r")
        [ -n "${THREE_TEXT:-}" ] && time_other_refs "$file" "$THREE_TEXT"
        line=$("$runner" "$@")
        echo "$label: $line" >> "$RAW"
        t=$(field seconds "$line")
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$t
            bestLine=$line
        fi
        rss=$(awk -v a="$rss" -v b="$(field max_rss_kb "$line")" 'BEGIN { print (b > a) ? b : a }')
    done
    local bytes lines rate ratio rssMb rssRatio
    bytes=$(stat -c %s "$file")
    lines=$(field lines "$bestLine")
    rate=$(field lines_per_s "$bestLine")
    rate=$([ -n "$rate" ] && awk -v r="$rate" 'BEGIN { printf "%.1f", r / 1e6 }' || echo -)
    ratio=$(awk -v a="$best" -v b="$bestRef" 'BEGIN { printf "%.2f", a / b }')
    rssMb=$(awk -v k="$rss" 'BEGIN { printf "%.0f", k / 1024 }')
    rssRatio=$(awk -v k="$rss" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }')
    ROWS+=("$(printf '%-34s %-20s %8s %-14s %8s %6s %11s %7s %5s  %s' \
        "$label" "$(basename "$file")" "$best" "$refName" "$bestRef" "$ratio" "$rate" \
        "$rssMb" "$rssRatio" "$aim")")
    echo "   $label: ${best}s vs $refName ${bestRef}s (x$ratio)${lines:+, $lines lines}," \
        "peak ${rssMb} MB" >&2
    [ -n "${THREE_TEXT:-}" ] && three_ratios "$label" "$file" "$best" "$bestRef"
    LAST_BEST=$best
}

# compare LABEL FILE OURS REF_NAME REF AIM: a row of two figures of this run
# set against each other.
compare() {
    local ratio
    ratio=$(awk -v a="$3" -v b="$5" 'BEGIN { printf "%.2f", a / b }')
    ROWS+=("$(printf '%-34s %-20s %8s %-14s %8s %6s %11s %7s %5s  %s' \
        "$1" "$(basename "$2")" "$3" "$4" "$5" "$ratio" "-" "-" "-" "$6")")
    echo "   $1: ${3}s vs $4 ${5}s (x$ratio)" >&2
}

# The benchmark's own RESULT line.
bench_result() { "$BENCH" "$@" | grep '^RESULT'; }

# A RESULT line for a whole program run as a user runs it, its output thrown
# away.
command_result() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$RSS" "$@" > /dev/null || [ $? -eq 1 ]
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" -v k="$(cat "$RSS")" \
        'BEGIN { printf "RESULT seconds=%.4f max_rss_kb=%s\n", (b - a) / 1e9, k }'
}

# measure LABEL AIM REF_NAME FILE -- REF_COMMAND... -- BENCH_ARGS...
measure() { measure_with bench_result "$@"; }
# measure_command LABEL AIM REF_NAME FILE -- REF_COMMAND... -- COMMAND...
measure_command() { measure_with command_result "$@"; }

# The window's Import step as a RESULT line.
window_import() { "$WINDOW" --import "$1" | grep '^RESULT'; }

# The window on a log bigger than memory should need: generated into
# BIG_DIR, imported, filtered with "All" and with "Comments" alone ("Stop on
# full box" cleared), saved, all under a limit on the address space below the
# log's size. Each step against wc -l, grep -c -F and rg -c -F on the same
# file in this run; the counts against wc -l's and grep's, the saved file
# against the log's trimmed lines.
big_run() {
    [ -n "$BIG_DIR" ] || { echo "big: give --big-dir DIR, a folder with room for two logs of $BIG" >&2; return; }
    local dir
    dir=$(mktemp -d "$BIG_DIR/sifterra-big-XXXXXX")
    local file=$dir/big-$BIG.log saved=$dir/saved.txt
    echo "== generating $file" >&2
    "$GEN" --form text --size "$BIG" --seed 1 -o "$file"
    local bytes limitKb wcT grepT rgT commentsT wcN commentsN rgN
    bytes=$(stat -c %s "$file")
    limitKb=$((bytes / 1024 / 2))
    [ "$limitKb" -gt $((8 << 20)) ] && limitKb=$((8 << 20))
    cat "$file" > /dev/null
    wcT=$(seconds_of wc -l "$file"); wcN=$(cat "$OUT" | cut -d' ' -f1)
    grepT=$(seconds_of env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file")
    rgT=$(seconds_of rg -c -F "$GREP_INCLUDE" "$file"); rgN=$(cat "$OUT")
    commentsT=$(seconds_of env LC_ALL=C grep -c '^-- ' "$file"); commentsN=$(cat "$OUT")
    local steps
    steps=$( (ulimit -v "$limitKb"; "$WINDOW" --steps "$file" "$saved") | grep '^RESULT')
    echo "$steps" | sed "s/^/big: /" >> "$RAW"
    echo
    echo "Big log: $(basename "$file"), $bytes bytes, $wcN lines (wc -l ${wcT}s, grep -c -F ${grepT}s," \
        "rg -c -F ${rgT}s, grep -c '^-- ' ${commentsT}s: $commentsN), address space limited to" \
        "$((limitKb >> 10)) MB"
    local line step t found
    while read -r line; do
        step=$(field step "$line")
        t=$(field seconds "$line")
        found=$(field found "$line")
        printf '  %-9s %8.1fs  x%-6s wc -l  x%-6s grep -c -F  x%-6s rg -c -F  lines %s found %s peak %s MB\n' \
            "$step" "$t" "$(awk -v a="$t" -v b="$wcT" 'BEGIN { printf "%.2f", a / b }')" \
            "$(awk -v a="$t" -v b="$grepT" 'BEGIN { printf "%.2f", a / b }')" \
            "$(awk -v a="$t" -v b="$rgT" 'BEGIN { printf "%.2f", a / b }')" \
            "$(field lines "$line")" "$found" "$(awk -v k="$(field max_rss_kb "$line")" 'BEGIN { printf "%.0f", k / 1024 }')"
    done <<< "$steps"
    local allFound commentsFound
    allFound=$(field found "$(grep 'step=all' <<< "$steps")")
    commentsFound=$(field found "$(grep 'step=comments' <<< "$steps")")
    echo "  lines in log = wc -l: $([ "$(field lines "$(head -1 <<< "$steps")")" = "$wcN" ] && echo yes || echo NO)"
    echo "  All found = wc -l: $([ "$allFound" = "$wcN" ] && echo yes || echo NO)"
    echo "  Comments found = grep -c '^-- ': $([ "$commentsFound" = "$commentsN" ] && echo yes || echo NO)"
    # The log's lines trimmed of characters up to blank at both ends, each
    # followed by CR LF: what the save writes for "All".
    echo "  saved file = the log's trimmed lines: $(LC_ALL=C sed -E \
        's/^[\x01-\x20]+//; s/[\x01-\x20]*\r?$/\r/' "$file" | cmp -s - "$saved" && echo yes || echo NO)"
    rm -rf "$dir"
}

: > "$RAW"
TEXT=$(log text text "$SIZE")
TAB=$(log tab tab "$SIZE")

if wanted import; then
    measure "import (ReadLogFile)" "<=2x; mem<=1.2x+50MB" "wc -l" "$TEXT" -- wc -l "$TEXT" -- import "$TEXT"
fi
if wanted classify; then
    # As a pass classifies a line, then with the full upper-case copy and
    # record split of every line (which a pass no longer makes).
    for file in "$TEXT" "$TAB"; do
        measure "classify (as in a pass)" "<=3x" "wc -l" "$file" -- wc -l "$file" -- classify "$file"
        measure "classify eager (+upper, +split)" "<=3x" "wc -l" "$file" \
            -- wc -l "$file" -- classify "$file" --eager
    done
fi
if wanted users; then
    USERS=$(log users text "$SIZE" --users 5000 --spids 50000)
    measure "users tree (5000 users/50000 IDs)" "-" "wc -l" "$USERS" -- wc -l "$USERS" -- users "$USERS"
fi
if wanted pass; then
    for file in "$TEXT" "$TAB"; do
        THREE_TEXT=$GREP_INCLUDE measure "pass SELECT+include $INCLUDE" "<=1x" "grep -c -F" "$file" \
            -- env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file" \
            -- pass "$file" --select --include "$INCLUDE"
        measure "pass All+user $USER_NODE" "<=2x" "grep -c -F" "$file" \
            -- env LC_ALL=C grep -c -F "$GREP_USER" "$file" \
            -- pass "$file" --all --user "$USER_NODE"
    done
fi
if wanted regex; then
    # The same pass with the include text as a regular expression (case
    # ignored), then with a pattern only an expression can say, each against
    # the pass with the literal text in the same run.
    for file in "$TEXT" "$TAB"; do
        measure "pass SELECT+include $INCLUDE" "<=2x" "grep -c -F" "$file" \
            -- env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file" \
            -- pass "$file" --select --include "$INCLUDE"
        literal=$LAST_BEST
        for pattern in "$GREP_INCLUDE" "\\b${GREP_INCLUDE%s}s?\\b"; do
            measure "pass SELECT+regex $pattern" "-" "grep -c -F" "$file" \
                -- env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file" \
                -- pass "$file" --select --regex --include "$pattern"
            compare "  regex / literal include" "$file" "$LAST_BEST" "literal pass" "$literal" "<=2x"
        done
    done
fi
if wanted encodings; then
    # The same text log in UTF-8 (detected: no mark) and in UTF-16 LE with its
    # mark: import and pass against the Windows-1252 log. The generator's few
    # letters beyond ASCII become UTF-8; its bytes that Windows-1252 leaves
    # undefined are left out.
    # A copy of the Windows-1252 log is made with them: a file just written
    # may be read from the page cache more slowly than an older one.
    CP1252=$DATA/text-1252-$SIZE.log
    UTF8=$DATA/text-utf8-$SIZE.log
    UTF16=$DATA/text-utf16-$SIZE.log
    if [ ! -s "$UTF16" ] || [ "$TEXT" -nt "$UTF16" ]; then
        echo "== converting $TEXT to UTF-8 and UTF-16" >&2
        cp "$TEXT" "$CP1252"
        iconv -c -f WINDOWS-1252 -t UTF-8 "$TEXT" > "$UTF8.tmp" || [ -s "$UTF8.tmp" ]
        iconv -f UTF-8 -t UTF-16 "$UTF8.tmp" > "$UTF16.tmp"
        mv "$UTF8.tmp" "$UTF8"
        mv "$UTF16.tmp" "$UTF16"
    fi
    declare -A SECONDS_OF
    for file in "$CP1252" "$UTF8" "$UTF16"; do
        measure "import ($(basename "$file"))" "-" "wc -l" "$file" -- wc -l "$file" -- import "$file"
        SECONDS_OF[import-$file]=$LAST_BEST
        measure "pass SELECT+include ($(basename "$file"))" "-" "grep -c -F" "$file" \
            -- env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file" \
            -- pass "$file" --select --include "$INCLUDE"
        SECONDS_OF[pass-$file]=$LAST_BEST
    done
    for op in import pass; do
        for file in "$UTF8" "$UTF16"; do
            aim="<=1.2x"
            [ "$file" = "$UTF16" ] && aim="<=2x"
            compare "$op vs Windows-1252" "$file" "${SECONDS_OF[$op-$file]}" \
                "$(basename "$CP1252")" "${SECONDS_OF[$op-$CP1252]}" "$aim"
        done
    done
fi
if wanted whole; then
    # "Whole statements" ticked against the same pass line by line, on the
    # same warm file: at most 1.3 times as long.
    for file in "$TEXT" "$TAB"; do
        measure "pass SELECT+include $INCLUDE" "<=2x" "grep -c -F" "$file" \
            -- env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file" \
            -- pass "$file" --select --include "$INCLUDE"
        byLine=$LAST_BEST
        measure "pass SELECT+include, whole" "-" "grep -c -F" "$file" \
            -- env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file" \
            -- pass "$file" --select --include "$INCLUDE" --whole
        compare "  whole / line by line" "$file" "$LAST_BEST" "line pass" "$byLine" "<=1.3x"
    done
fi
if wanted timeline; then
    # The time range and the timeline, counted in the same pass, against the
    # pass with the same options without them: at most 1.3 times as long.
    for file in "$TEXT" "$TAB"; do
        for options in "--select" "--select --include $INCLUDE"; do
            # shellcheck disable=SC2086
            measure "pass $options" "-" "wc -l" "$file" -- wc -l "$file" -- pass "$file" $options
            plain=$LAST_BEST
            # shellcheck disable=SC2086
            measure "  + range + timeline" "-" "wc -l" "$file" -- wc -l "$file" \
                -- pass "$file" $options --from 08:30 --to "1999-03-15 09:00" --timeline
            compare "  range+timeline / pass" "$file" "$LAST_BEST" "same options" "$plain" "<=1.3x"
        done
    done
fi
if wanted first-screen; then
    # The first screen of a pass with "Stop on full box" checked: the same
    # whatever the size of the log.
    small=100M
    [ "$SIZE" = 100M ] && small=10M
    for file in "$(log text text "$small")" "$TEXT"; do
        measure "first screen: SELECT, stop, $BOX_CAPACITY" "same for both" "wc -l" "$file" \
            -- wc -l "$file" -- pass "$file" --select --stop --capacity "$BOX_CAPACITY"
    done
fi
if wanted command; then
    # The command line filter, reading the file itself, against grep reading it.
    for file in "$TEXT" "$TAB"; do
        THREE_TEXT=$GREP_INCLUDE measure_command "sifterra-filter --select --include" "<=1x" "grep -c -F" "$file" \
            -- env LC_ALL=C grep -c -F "$GREP_INCLUDE" "$file" \
            -- "$FILTER" --select --include "$INCLUDE" "$file"
    done
    # Every line counted, and the Users tree, against reading the lines.
    for file in "$TEXT" "$TAB"; do
        measure_command "sifterra-filter --all --count" "<=1.5x text, <=2x tab" "wc -l" "$file" \
            -- wc -l "$file" -- "$FILTER" --all --count "$file"
        measure_command "sifterra-filter --users" "<=3x text, <=4x tab" "wc -l" "$file" \
            -- wc -l "$file" -- "$FILTER" --users "$file"
    done
fi
if wanted window; then
    # The window's Import (the read and the Users tree), as the user starts it.
    for file in "$TEXT" "$TAB"; do
        measure_with window_import "window Import (+Users tree)" "<=3x text, <=4x tab" "wc -l" \
            "$file" -- wc -l "$file" -- "$file"
    done
fi
if wanted summary; then
    # The statement summary of template statements against counting the same
    # whole statements (at most 2x), and its groups against those the
    # generator wrote beside the log.
    for form in text tab; do
        groups=$DATA/summary-$form-$SIZE.groups
        file=$(log "summary-$form" "$form" "$SIZE" --groups "$groups")
        THREE_TEXT=select measure_command "sifterra-filter --whole --all --count" "-" "grep -c -F" \
            "$file" -- env LC_ALL=C grep -c -F select "$file" \
            -- "$FILTER" --whole --all --count "$file"
        counted=$LAST_BEST
        THREE_TEXT=select measure_command "sifterra-filter --summary --all" "<=2x count" "grep -c -F" \
            "$file" -- env LC_ALL=C grep -c -F select "$file" \
            -- "$FILTER" --summary --all "$file"
        compare "  summary / whole count" "$file" "$LAST_BEST" "whole count" "$counted" "<=2x"
        # The count and the statement, found by their headers: a tab-delimited
        # log's summary has more columns than a text log's.
        if "$FILTER" --summary --all "$file" |
            awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "statement") s = i; next }
                        { print $1 "\t" $s }' | cmp -s - "$groups"; then
            echo "   $(basename "$file"): the groups are exactly the generator's" >&2
        else
            echo "   $(basename "$file"): THE GROUPS DIFFER from the generator's" >&2
        fi
    done
    # The summary's memory grows with its groups, not with the log: a log
    # of a million statements that all differ, under 500 MB at its peak.
    distinct=1000000
    file=$(log summary-distinct text 250M --distinct "$distinct")
    warm "$file"
    /usr/bin/time -v -o "$RSS" "$FILTER" --summary --all "$file" > "$OUT"
    peakKb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$RSS")
    distinctGroups=$(($(wc -l < "$OUT") - 1))
    distinctStatements=$(awk -F'\t' 'NR > 1 { n += $1 } END { print n }' "$OUT")
    ROWS+=("$(printf '%-34s %-20s %8s %-14s %8s %6s %11s %7s %5s  %s' \
        "summary, 1M distinct (peak)" "$(basename "$file")" - - - - - \
        "$((peakKb / 1024))" "$(awk -v k="$peakKb" -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.2f", k * 1024 / b }')" \
        "<500 MB")")
    echo "   $(basename "$file"): $distinctStatements statements in $distinctGroups groups," \
        "peak $((peakKb / 1024)) MB (<500 MB); $(awk -v k="$peakKb" -v g="$distinctGroups" 'BEGIN { printf "%.0f", k * 1024 / g }') bytes a group" >&2
    # Side by side with a digest tool of query logs, on a MySQL slow-query
    # log of the same statements: statements per second, and groups found.
    "$ROOT/scripts/install_missing.sh" percona-toolkit
    small=20M
    groups=$DATA/summary-digest-$small.groups
    slow=$DATA/summary-digest-$small.slow
    file=$(log summary-digest text "$small" --groups "$groups" --slow-log "$slow")
    statements=$(awk -F'\t' '{ n += $1 } END { print n }' "$groups")
    warm "$file"
    warm "$slow"
    ours=$(seconds_of "$FILTER" --summary --all "$file")
    ourGroups=$(($(wc -l < "$OUT") - 1))
    theirs=$(seconds_of pt-query-digest --limit 100% --report-format profile "$slow")
    theirGroups=$(grep -c -E '^# +[0-9]+ 0x' "$OUT" || true)
    compare "summary vs pt-query-digest" "$file" "$ours" "pt-query-digest" "$theirs" "<=1/200x"
    awk -v s="$statements" -v o="$ours" -v t="$theirs" -v og="$ourGroups" -v tg="$theirGroups" \
        -v g="$(wc -l < "$groups")" 'BEGIN { printf "   %d statements of %d templates: ours %.0f/s in %d groups, pt-query-digest %.0f/s in %d groups (x%.0f)\n", s, g, s / o, og, s / t, tg, t / o }' >&2
fi
if wanted big; then
    big_run
fi

echo
echo "Best of $RUNS runs; times in seconds; ratio = ours / reference; Mlines/s;"
echo "peak = max RSS (MB) of the process (log included) and its ratio to the file size."
printf '%-34s %-20s %8s %-14s %8s %6s %11s %7s %5s  %s\n' \
    measurement file ours reference ref ratio Mlines/s peakMB xfile aim
for row in "${ROWS[@]}"; do echo "$row"; done
if [ ${#THREE[@]} -gt 0 ]; then
    echo
    echo "The same runs against wc -l, grep -c -F, rg -c -F and rg -c -i -F (best of $RUNS each, in turns with ours)."
    printf '%-34s %-12s %8s %8s %8s %8s %8s %6s %6s %6s %6s\n' measurement file ours wc grep rg rg-i xwc xgrep xrg xrg-i
    for row in "${THREE[@]}"; do echo "$row"; done
fi
echo
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "raw results: $RAW"
