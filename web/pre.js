// Runs inside rainwand.js before the game starts (linked with --pre-js).
// In a page: the per-user folder (/libsdl, where SDL keeps preferences.json) lives in
// IndexedDB, read before main() and written back after each file saved there; the
// page going hidden or shown is the application's pause and resume; sound starts on
// the first touch, click or key, which is when browsers allow it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (typeof document === 'undefined' || typeof indexedDB === 'undefined') return;
  var folder = '/libsdl';
  try { FS.mkdir(folder); } catch (e) { /* already there */ }
  FS.mount(IDBFS, {}, folder);

  var syncing = false, again = false, queued = false;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('rainwand: saved progress could not be written to IndexedDB: ' + err);
      if (again) { again = false; sync(); }
    });
  }
  // A save writes a file aside and renames it over the old one in one call of the
  // game's: the copy to IndexedDB starts once that call has returned.
  function save() {
    if (queued) return;
    queued = true;
    setTimeout(function () { queued = false; sync(); }, 0);
  }
  Module.rainwandSaveUserFolder = sync;
  // Whether a save is still on its way to IndexedDB (a tab closed then loses it).
  Module.rainwandSaving = function () { return syncing || again || queued; };
  // The preferences are replaced atomically (written aside, then renamed over): a
  // rename into the folder is a save.
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var r = rename.apply(this, arguments);
    if (String(to).indexOf(folder + '/') === 0) save();
    return r;
  };
  var close = FS.close;
  FS.close = function (stream) {
    var written = stream && stream.path && (stream.flags & 3) !== 0 && stream.path.indexOf(folder + '/') === 0;
    var r = close.apply(this, arguments);
    if (written) save();
    return r;
  };

  addRunDependency('rainwand-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('rainwand: saved progress could not be read from IndexedDB: ' + err);
    removeRunDependency('rainwand-saves');
  });

  function hidden(h) { if (Module._rainwand_page_hidden && Module.calledRun) Module._rainwand_page_hidden(h ? 1 : 0); }
  document.addEventListener('visibilitychange', function () { hidden(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function () { hidden(true); });
  window.addEventListener('pageshow', function () { if (document.visibilityState !== 'hidden') hidden(false); });

  function resumeSound() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== 'running') audio.resume();
  }
  ['touchend', 'pointerup', 'mouseup', 'click', 'keydown'].forEach(function (kind) {
    document.addEventListener(kind, resumeSound, true);
  });
});
