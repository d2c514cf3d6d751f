#!/usr/bin/env bash
# Builds the task engine's, the panel's, the workflows' and the windows' tests under
# ThreadSanitizer and runs them; any report fails the run. The hostile-client tests are left
# out: they time the server, and ThreadSanitizer slows it several times over.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

# The factory workflows' tests record units in a throwaway production database.
db_dir=$(mktemp -d)
trap 'scripts/test_db.sh stop "$db_dir"; rm -rf "$db_dir"' EXIT
trap 'exit 130' INT TERM
scripts/test_db.sh start "$db_dir"
set -a
# shellcheck source=/dev/null
source "$db_dir/env"
set +a
export TRIVANE_TEST_COMMAND=1

cmake --preset tsan >/dev/null
targets=$(cmake --build --preset tsan --target help | sed -n 's/^\.\.\. \(\(link\|workflow\|windows\)_[a-z0-9_]*_test\|trivane_panel[a-z_]*test\|trivane_http_engine_test\)$/\1/p')
# shellcheck disable=SC2086
cmake --build --preset tsan -j "$(nproc)" --target trivane-cli $targets
ctest --preset tsan -j "$(($(nproc) * 2))"
