#!/usr/bin/env bash
# The bash completion of corvane-cli: what it offers for partial command lines, as bash would
# call it (COMP_WORDS and COMP_CWORD set, the answer in COMPREPLY).
#
#   completion_test.sh CORVANE_CLI COMPLETION_SCRIPT
set -uo pipefail
cli=$1
script=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A small genome folder with what the menus show and what they leave out.
g=$work/g
mkdir -p "$g/_data" "$g/Genes" "$g/Expression/leaf" "$g/.hidden" "$g/_stats" "$g/temp"
printf 'chr1=1000\nchr2=2000\nscaffold_7=300\n' > "$g/_data/chromosomes"
: > "$g/Genes/all genes.posn"
: > "$g/Genes/_old.posn"
: > "$g/Genes/notes.txt"
: > "$g/Genes/Hits.BLAST"
: > "$g/Expression/leaf/day3.expr"
: > "$g/Expression/SNP density.freq"
mkdir -p "$work/first genome" "$work/fig"
cd "$work"

# The completion script runs the tool found as the command word: here, on PATH.
PATH=$(dirname "$cli"):$PATH
# shellcheck source=/dev/null
source "$script"
# compopt works only inside a real completion; record what the script asks of it instead.
compopt_calls=""
compopt() { compopt_calls+="$* "; }

failures=0
# expect "answer|answer|..." word... : the last word is the one being completed.
expect() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    compopt_calls=""
    _corvane_cli corvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]-}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
    if [[ $got != "$want" ]]; then
        echo "FAILED: [$*]"
        echo "  want: $want"
        echo "  got:  $got"
        failures=$((failures + 1))
    fi
}

# Subcommands and the tool's own options.
expect "render" corvane-cli re
expect "check|demo|fragment|genome-map|import|list|locate|render|search" corvane-cli ""
expect "check" corvane-cli ch
expect "--help|--version" corvane-cli --
# Options of a subcommand, wherever they come.
expect "--track|--track-file" corvane-cli render g --tr
# A file opened as it is: any file name.
expect "fig|first genome" corvane-cli render g --track-file fi
expect "--width" corvane-cli render g -o out.png --w
expect "--exaggerate" corvane-cli genome-map g --e
expect "--annotate" corvane-cli genome-map g --an
expect "--annotate" corvane-cli render g --track x.posn --an
expect "--chromosomes" corvane-cli list g --c
expect "--first|--from" corvane-cli list g --f
# FOLDER: folders only (bash marks them with "/" itself).
expect "fig|first genome" corvane-cli render fi
# Track entries of the folder given, level by level; hidden and "_" names and files of no track
# kind are left out; letter case of the kind does not matter.
expect "Expression/|Genes/|temp/" corvane-cli render g --track ""
expect "Genes/" corvane-cli render g --track Ge
[[ $compopt_calls == *nospace* ]] || { echo "FAILED: a folder entry should end without a space"; failures=$((failures + 1)); }
expect "Genes/" corvane-cli render g --track '"Ge'
expect "Genes/Hits.BLAST|Genes/all genes.posn" corvane-cli render g --track Genes/
expect "Expression/SNP density.freq|Expression/leaf/" corvane-cli check g --track Expression/
expect "Expression/leaf/day3.expr" corvane-cli render g --track = Expression/leaf/d
# The value of --width is no operand: the folder is still found.
expect "Genes/" corvane-cli render --width 100 g --track Ge
expect "Genes/" corvane-cli render -o x.png "$g" --track Ge
# Chromosome names, also after a comma; colour identifiers.
expect "chr1,chr1|chr1,chr2" corvane-cli list g --chromosomes chr1,ch
expect "scaffold_7" corvane-cli fragment g s
expect "clRed" corvane-cli search g --id fg00001 --colour clR
# import: its subcommands, the options of each, --format values, files for what it reads.
: > "$work/yeast.fa"
expect "genome|names|track" corvane-cli import ""
expect "track" corvane-cli import t
expect "--fasta|--force|--gff3|--gtf|--help|--id" corvane-cli import genome g --
expect "--force|--format|--from" corvane-cli import track g/Cov/a.graph --f
expect "--gff3|--gtf" corvane-cli import genome g --fasta yeast.fa --g
expect "bam|bcf|bed|bedgraph|bigbed|bigwig|blast" corvane-cli import track g/Cov/a.graph --from x --format b
expect "gff3|gtf" corvane-cli import track g/Cov/a.graph --format = g
expect "yeast.fa" corvane-cli import genome g --fasta ye
expect "--gff3|--gtf|--help|--id|--table" corvane-cli import names g --
expect "yeast.fa" corvane-cli import names g --table ye
expect "fig|first genome" corvane-cli import names fi
expect "clRed" corvane-cli import track g/Cov/a.graph --colour clR
expect "fig|first genome" corvane-cli import genome fi
expect "" corvane-cli import track g/Cov/a.graph --evalue ""
# Every option offered is one the tool's help names.
import_help=$("$cli" import --help)
for option in $_corvane_cli_import_genome_options $_corvane_cli_import_names_options \
    $_corvane_cli_import_track_options; do
    [[ $import_help == *"$option"* ]] || { echo "FAILED: $option is not in import --help"; failures=$((failures + 1)); }
done
# Nothing where nothing fits: a number.
expect "" corvane-cli render g --width ""
# An unknown tool gives nothing and no error.
COMP_WORDS=(no-such-corvane-cli re); COMP_CWORD=1; COMPREPLY=()
_corvane_cli no-such-corvane-cli re no-such-corvane-cli
[[ ${#COMPREPLY[@]} -eq 0 ]] || { echo "FAILED: unknown tool"; failures=$((failures + 1)); }

if ((failures > 0)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "all completion cases passed"
