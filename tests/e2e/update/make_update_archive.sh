#!/bin/sh
# make_update_archive.sh TREE VERSION ARCHIVE
# Packs an installed tree (bin/, lib/, share/) as an update archive whose one top folder is
# velmio/ and whose bundle marker names VERSION: "a newer version" without a second build.
set -eu
[ "$#" -eq 3 ] || { echo "usage: $0 TREE VERSION ARCHIVE" >&2; exit 2; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -a "$1" "$stage/velmio"
printf '%s\n' "$2" > "$stage/velmio/share/velmio/bundle"
tar -C "$stage" -czf "$3" velmio
