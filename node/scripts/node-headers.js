'use strict';
// Finds the Node.js headers of the installation that runs this script: under $npm_config_nodedir,
// else under the prefix of this node executable (/usr for /usr/bin/node, which has them in
// /usr/include/node); nothing is downloaded. Run as a script, it prints their folder (the
// sanitizer builds of scripts/test.sh pass it to CMake as CMAKE_JS_INC).
const fs = require('node:fs');
const path = require('node:path');

// The installation prefix whose include/node holds node_api.h; exits the process with a message
// naming the fix when the headers are missing.
function nodeHeadersPrefix() {
  const prefix = process.env.npm_config_nodedir || path.resolve(path.dirname(process.execPath), '..');
  const header = path.join(prefix, 'include', 'node', 'node_api.h');
  if (!fs.existsSync(header)) {
    console.error(`zvuiutil: the Node.js headers are missing (${header}); run ` +
      'scripts/install-deps.sh, or set npm_config_nodedir to where include/node is');
    process.exit(1);
  }
  return prefix;
}

module.exports = { nodeHeadersPrefix };

if (require.main === module)
  console.log(path.join(nodeHeadersPrefix(), 'include', 'node'));
