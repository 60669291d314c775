#!/bin/sh
# check_ts.sh LUPDATE SOURCE_DIR: fails when translations/pallvane_en.ts is not what lupdate makes
# of the sources (the program's and the help-picture maker's), that is when a text was added, changed or removed without
# `cmake --build build --target update_translations` (and its English text).
set -eu
lupdate=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/translations/pallvane_en.ts" "$work/pallvane_en.ts"
find "$source/src" "$source/tools/help_pictures" -name '*.cpp' -o -name '*.h' | sort > "$work/sources"
"$lupdate" -silent -tr-function-alias QT_TRANSLATE_NOOP+=PALLVANE_TR -locations none -no-obsolete \
  @"$work/sources" -ts "$work/pallvane_en.ts"
if ! cmp -s "$source/translations/pallvane_en.ts" "$work/pallvane_en.ts"; then
  echo "translations/pallvane_en.ts is out of date: run the update_translations target" >&2
  diff "$source/translations/pallvane_en.ts" "$work/pallvane_en.ts" >&2 || true
  exit 1
fi
