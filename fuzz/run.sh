#!/usr/bin/env bash
# Fuzzes one target for a while: fuzz/run.sh TARGET SECONDS (targets: model_file dataset_file
# model_open mco_file typ_file text_file numbers result_file dxf_map line_map zone_text_file).
# Builds the fuzz build first. New inputs go to build-fuzz/scratch/TARGET; a finding is written to
# build-fuzz/findings/ and ends the run with a non-zero status: mend the reader, then add the input
# to fuzz/corpus/TARGET as a regression test.
set -u
cd "$(dirname "$(readlink -f "$0")")/.."
if [ $# -ne 2 ]; then
    echo "usage: fuzz/run.sh TARGET SECONDS" >&2
    exit 2
fi
target=$1 seconds=$2
. fuzz/stage.sh
qx_fuzz_build || exit 1
[ -x "build-fuzz/fuzz_$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
mkdir -p "build-fuzz/scratch/$target" build-fuzz/findings
qx_fuzz_env
dict=()
case $target in
model_open) dict=(-dict=fuzz/model_file.dict) ;;
*) [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict") ;;
esac
exec "build-fuzz/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$target-" "build-fuzz/scratch/$target" "fuzz/corpus/$target"
