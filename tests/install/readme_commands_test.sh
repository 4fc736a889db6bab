#!/usr/bin/env bash
# The README's shell commands work as they stand for root on a fresh Debian,
# where sudo is not installed: none of them starts with a bare sudo.
# Usage: readme_commands_test.sh README
set -euo pipefail
readme="$1"
in_block=0
failed=0
while IFS= read -r line; do
  case "$line" in
    '```sh'*) in_block=1; continue ;;
    '```'*) in_block=0; continue ;;
  esac
  if [ "$in_block" -eq 1 ] && [[ "$line" =~ ^[[:space:]]*sudo[[:space:]] ]]; then
    echo "needs sudo, which root on a fresh Debian does not have: $line"
    failed=1
  fi
done <"$readme"
grep -q '`sudo apt' "$readme" && { echo "the README tells root to run sudo"; failed=1; }
[ "$failed" -eq 0 ] && echo "the README's commands run as root without sudo"
exit "$failed"
