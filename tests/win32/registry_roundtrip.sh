#!/usr/bin/env bash
# The registry round trip under Wine: a store the Linux program wrote, imported with
# `regedit /S`, reads back through the Windows TRegistry; values the Windows TRegistry
# wrote, exported with `regedit /E`, read back through the store's text reader.
# Then two programs rewrite one value at once and lose nothing.
# Usage: registry_roundtrip.sh <win32_tests.exe> <store written on Linux (.reg)>
set -euo pipefail
tests=$1
written=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wine regedit /S "$(winepath -w "$written")"
VARNOK_REG_FILE=$written wine "$tests" --gtest_filter=RegistryRoundTrip.ImportedStoreReadsBackThroughTRegistry

VARNOK_REG_FILE=unused wine "$tests" --gtest_filter=RegistryRoundTrip.WriteForExport
wine regedit /E "$(winepath -w "$work/export.reg")" 'HKEY_CURRENT_USER\Software\Varnok Puzzle'
VARNOK_REG_FILE=$work/export.reg wine "$tests" --gtest_filter=RegistryRoundTrip.ExportReadsBackThroughTheTextReader

# Two programs rewriting one value at once, after WriteForExport emptied the key.
VARNOK_REG_FILE=unused wine "$tests" --gtest_filter=RegistryRoundTrip.WriteForExport >/dev/null
VARNOK_REG_FILE=unused wine "$tests" --gtest_filter=RegistryRoundTrip.CountInRewrites >"$work/first.log" 2>&1 &
first=$!
VARNOK_REG_FILE=unused wine "$tests" --gtest_filter=RegistryRoundTrip.CountInRewrites >"$work/second.log" 2>&1 &
second=$!
for program in first second; do
  wait "${!program}" || { echo "the $program program failed:"; cat "$work/$program.log"; exit 1; }
done
VARNOK_REG_FILE=unused wine "$tests" --gtest_filter=RegistryRoundTrip.CountedByTwoPrograms
