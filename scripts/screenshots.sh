#!/bin/bash
# Renders the real program under a virtual X server into build/screenshots/*.png:
# every scene in both skins and both languages. Look at them after each change
# to a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
out=build/screenshots
rm -rf "$out"
mkdir -p "$out"
# The browser scene runs Chromium, which will not start as root inside its
# sandbox.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/tests/shell/kivftp-screenshots "$out"
echo "screenshots in $out"
