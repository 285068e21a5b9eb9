#!/usr/bin/env bash
# Installs the Node.js package the two ways its page (node/README.md) gives, on a copy of the
# checkout (its tracked and unignored files: no node_modules, no build), with an empty npm cache:
# from a project of one's own (`npm install PATH/TO/CHECKOUT/node`), where the package then gives
# the tool's record of a sample, and from the checkout (`npm install --prefix node`), which leaves
# nothing at its root. TOOL is the zvui tool to compare with. ZVUI_JOBS sets the build parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
tool="$(realpath "${1:?usage: $0 TOOL}")"
repository="$PWD"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CMAKE_BUILD_PARALLEL_LEVEL="${ZVUI_JOBS:-$(nproc)}" npm_config_cache="$work/cache"
npm_quiet=(--no-audit --no-fund --loglevel=error)

echo "== node: npm install CHECKOUT/node from another project"
mkdir "$work/checkout" "$work/project"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -c |
  tar -x -C "$work/checkout"
(cd "$work/project" && npm init -y >/dev/null &&
  npm install "${npm_quiet[@]}" "$work/checkout/node")
sample="$repository/samples/ladybird.jpg"
(cd "$work/project" && node -e "
const assert = require('node:assert/strict');
const [sample, line] = process.argv.slice(1);
require('zvuiutil').analyze(sample)
  .then((record) => assert.deepStrictEqual(record, JSON.parse(line)));
" "$sample" "$("$tool" analyze --format jsonl "$sample")")

echo "== node: npm install --prefix node from the checkout"
(cd "$work/checkout" && npm install "${npm_quiet[@]}" --prefix node)
left="$(cd "$work/checkout" && ls -d package.json package-lock.json node_modules 2>/dev/null || true)"
if [ -n "$left" ]; then
  echo "npm install --prefix node left at the root of the checkout: $left" >&2
  exit 1
fi
echo "== node: both installs work"
