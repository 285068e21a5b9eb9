'use strict';
// Builds build/Release/zvuiutil.node with cmake-js over the repository's CMake project (the
// checkout this package sits in), against the Node.js headers that node-headers.js finds; no
// headers or prebuilt binaries are downloaded.
// CMAKE_BUILD_PARALLEL_LEVEL sets the build parallelism (default: the number of cores).
// Installed from another project, npm links this folder and installs none of its dependencies:
// then cmake-js and node-addon-api are first installed here from the lock file.
const { spawnSync } = require('node:child_process');
const os = require('node:os');
const path = require('node:path');

const packageDir = path.resolve(__dirname, '..');

// Whether this package's dependencies resolve from it.
function dependenciesFound() {
  try {
    for (const name of ['cmake-js', 'node-addon-api'])
      require.resolve(name, { paths: [packageDir] });
    return true;
  } catch {
    return false;
  }
}

if (!dependenciesFound()) {
  // the npm that runs this script (npm_execpath), else the one on PATH
  const npm = process.env.npm_execpath ? [process.execPath, process.env.npm_execpath] : ['npm'];
  const install = spawnSync(npm[0], [...npm.slice(1), 'ci', '--omit=dev', '--ignore-scripts',
    '--no-audit', '--no-fund'], { cwd: packageDir, stdio: 'inherit' });
  if (install.status !== 0) {
    console.error('zvuiutil: installing cmake-js and node-addon-api into ' +
      `${path.join(packageDir, 'node_modules')} failed`);
    process.exit(1);
  }
}
const { BuildSystem } = require('cmake-js');
const { nodeHeadersPrefix } = require('./node-headers');
process.env.npm_config_nodedir = nodeHeadersPrefix();

const build = new BuildSystem({
  directory: path.dirname(packageDir),
  out: path.join(packageDir, 'build'),
  config: 'Release',
  target: 'zvuiutil_node',
  parallel: process.env.CMAKE_BUILD_PARALLEL_LEVEL || String(os.availableParallelism()),
  cMakeOptions: {
    ZVUI_BUILD_NODE: 'ON',
    ZVUI_BUILD_TOOLS: 'OFF',
    ZVUI_BUILD_TESTS: 'OFF',
    ZVUI_BUILD_BENCH: 'OFF',
    ZVUI_NODE_ADDON_API_DIR: path.resolve(require('node-addon-api').include_dir),
  },
});
build.build().catch((error) => {
  console.error(`zvuiutil: the build failed: ${error.message}`);
  process.exit(1);
});
