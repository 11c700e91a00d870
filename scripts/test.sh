#!/bin/bash
# Installs what is missing, builds, and runs every test (unit, integration, gui).
# Extra arguments go to ctest, e.g. scripts/test.sh -L unit
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
# Chromium (the browser window's engine) will not start as root inside its
# sandbox; CI runs as root. Only the tests run this way, never the program.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
