#!/bin/bash
# Builds the Debian package build/kivftp_<version>_amd64.deb with CPack,
# reusing build/, and checks it with lintian (no error allowed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only what the package holds; the tests are not built for it.
bash scripts/build.sh --target kivftp kivftp-cli kiv_english kiv_german kiv_skin_files kiv_icons kiv_packaging_files
umask 022
rm -f build/kivftp_*_amd64.deb
(cd build && cpack -G DEB)
deb=$(ls build/kivftp_*_amd64.deb)

# Warnings left on purpose, each with its reason:
suppressed=(
  # CPack calls ldconfig after install and removal because the language
  # libraries are shared objects under /usr/lib/kivftp. That folder is not in
  # the linker's search path, so ldconfig finds nothing there: harmless.
  maintscript-calls-ldconfig
)
lintian --fail-on error ${suppressed:+--suppress-tags "$(IFS=,; echo "${suppressed[*]}")"} "$deb"
echo "built $deb"
