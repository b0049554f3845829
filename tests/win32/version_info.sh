#!/usr/bin/env bash
# The .scr's version strings, read as Explorer's Details tab reads them (version_info.exe:
# GetFileVersionInfo and VerQueryValue under Wine): publisher, copyright, description,
# product name, and the project's version.
# Usage: version_info.sh <version_info.exe> <varnok-puzzle.scr> <project version>
set -euo pipefail
tool=$1
version=$3
actual=$(wine "$tool" "$(winepath -w "$2")" | tr -d '\r')
expected="CompanyName=The Varnok Puzzle developers
FileDescription=Varnok Puzzle screen saver
FileVersion=$version
LegalCopyright=Copyright (c) 2026 The Varnok Puzzle developers
ProductName=Varnok Puzzle
ProductVersion=$version"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the .scr's version strings differ:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo PASS
