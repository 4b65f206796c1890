#!/usr/bin/env bash
# The package's metadata as desktops, software centres and readers of the manual see it: the
# menu entry and the AppStream data pass their validators, the manual pages render without a
# warning and name every command and option the programs take, and the changelog and the
# AppStream releases carry the version being built.
# Usage: metadata_test.sh PACKAGING_DIR BUILT_MAN_DIR VERSION TALLYVALE_CLI
set -uo pipefail

packaging=$1
man_dir=$2
version=$3
cli=$4
app_args="$packaging/../desktop/src/app_args.cpp"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

entry="$packaging/com.tallyvale.desktop.desktop"
metainfo="$packaging/com.tallyvale.desktop.metainfo.xml"

desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
# "Open With Tallyvale" for PDF files, and the file handed over as a path.
grep -qx 'MimeType=application/pdf;' "$entry" || fail "$entry does not offer to open PDF files"
grep -qx 'Exec=tallyvale %f' "$entry" || fail "$entry does not pass the file as %f"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects $metainfo"

# Lintian's own check of a manual page: man's warnings, rendered as for an 80-column terminal.
for page in tallyvale tallyvale-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$man_dir/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
  grep -q '@VERSION@' "$man_dir/$page.1" && fail "$page.1 still says @VERSION@"
done

# The manual as text, one item per line as wide as it needs.
rendered() { MANWIDTH=250 man -l "$man_dir/$1.1" 2>/dev/null | col -b; }
cli_page=$(rendered tallyvale-cli)
app_page=$(rendered tallyvale)

# Every command that tallyvale-cli lists, each with every option its --help names, in the
# command's own item of COMMANDS (from its heading to the next heading).
commands=$("$cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "tallyvale-cli --help lists no commands"
for command in $commands; do
  item=$(printf '%s\n' "$cli_page" |
    awk -v c="$command" '$0 ~ "^       " c "( |$)" { on = 1; print; next }
                         on && /^       [^ ]/ { exit } on { print }')
  if [ -z "$item" ]; then
    fail "tallyvale-cli.1 has no item for the command $command"
    continue
  fi
  for option in $("$cli" "$command" --help | grep -oE '(^|[][ ])-{1,2}[a-z][a-z-]*' |
    grep -oE -- '-{1,2}[a-z][a-z-]*' | sort -u); do
    [ "$option" = --help ] && continue
    grep -qE -- "(^|[][ (,])$option([] ,.)]|$)" <<<"$item" ||
      fail "tallyvale-cli.1 does not describe $option of $command"
  done
done
for option in --help -h --version -V; do
  grep -qE -- "(^|[ ,])$option(,| |$)" <<<"$cli_page" || fail "tallyvale-cli.1 lacks $option"
done

# Every option the desktop program reads from its command line.
for option in $(grep -oE '"--?[a-zA-Z][a-z-]*"' "$app_args" | tr -d '"' | sort -u); do
  grep -qE -- "(^|[][ ,])$option([] ,]|$)" <<<"$app_page" || fail "tallyvale.1 lacks $option"
done

changelog_version=$(dpkg-parsechangelog -l "$packaging/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's newest entry is $changelog_version, the build is $version"
release=$(grep -oE '<release version="[^"]+"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] ||
  fail "the metainfo's newest release is $release, the build is $version"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "package metadata: all checks passed"
