// Replays a recording (docs/scripting.md, "Replays") in the wasm build under node:
//   node tests/web/replay.cjs FILE.json
// The file is written into the module's own file system before main runs; the exit
// code is the game's (0 the same end, 2 a bad file, 4 a probe that differs).
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const web = path.resolve(__dirname, '../../build/web');
const text = fs.readFileSync(process.argv[2]);
globalThis.Module = {
  preRun: [() => { globalThis.Module.FS.writeFile('/replay.json', text); }],
  onExit: (code) => process.exit(code),
};
// Run at the top level, so that the loader's own `var Module` is the one above.
globalThis.require = require;
globalThis.__dirname = web;
globalThis.__filename = path.join(web, 'rainwand.js');
process.argv = [process.argv[0], globalThis.__filename, '--headless', '--script', '/replay.json'];
process.chdir(web);
vm.runInThisContext(fs.readFileSync(globalThis.__filename, 'utf8'), { filename: globalThis.__filename });
