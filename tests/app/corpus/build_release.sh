#!/bin/sh
# Brings the release build the corpus runs on up to date (QLN_CORPUS_RELEASE_BUILD,
# configured by scripts/test); nothing to do without one. $1: the cmake program.
[ -n "${QLN_CORPUS_RELEASE_BUILD:-}" ] || exit 0
exec "$1" --build "$QLN_CORPUS_RELEASE_BUILD" -j"${QLN_JOBS:-$(nproc)}" --target quillon qln_apply_update_script
