// The page around the show: it fetches datafile.dat (with a progress bar), starts the program
// with the address's options as its command line, and gives the web backend its dialog,
// message boxes, canvas and sound (src/platform/web/*.cpp calls the Module.brix* functions).
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var query = new URLSearchParams(location.search);

  // The address as the command line: ?nodialog&aspect=16:9&loop&renderer=shader&at=12.5
  var flags = {
    nodialog: '--no-dialog', windowed: '--windowed', fullscreen: '--fullscreen',
    loop: '--loop', nofsaa: '--no-fsaa', nosound: '--no-sound', stats: '--stats'
  };
  var values = { aspect: '--aspect', mode: '--mode', renderer: '--renderer', at: '--at' };
  var args = [];
  query.forEach(function (value, key) {
    if (flags[key]) args.push(flags[key]);
    else if (values[key]) args.push(values[key] + '=' + value);
  });
  // A page has no desktop to go back to: the show runs on the page unless asked.
  if (!query.has('fullscreen') && !query.has('windowed')) args.unshift('--windowed');

  function setTitle(text) { document.title = text; }

  function showMessage(text, caption, error) {
    $('loading').hidden = true;
    $('message-caption').textContent = caption + (error ? ': error' : ': warning');
    $('message-text').textContent = text;
    $('message').hidden = false;
    if (error) setTitle('SORVEN 02 — error');
  }
  $('message-ok').onclick = function () { $('message').hidden = true; };

  // ---------------------------------------------------------------------------------------
  // The clock: the audio context's time while it runs (so the picture follows what is
  // heard), the page's otherwise; continuous and never going back across the two.
  var clock = { last: 0, lastPage: performance.now(), base: null };
  // path: 'audioworklet' or 'scriptprocessor' once a device is open; ring: the worklet's.
  var audio = { ctx: null, node: null, rate: 44100, path: '', worklet: null, ring: null, timer: 0 };

  function now() {
    var page = performance.now();
    var value;
    var ctx = audio.ctx;
    if (ctx && ctx.state === 'running' && audio.node) {
      var at = ctx.currentTime * 1000;
      if (clock.base === null) clock.base = clock.last - at;
      value = at + clock.base;
    } else {
      clock.base = null;
      value = clock.last + (page - clock.lastPage);
    }
    if (value < clock.last) value = clock.last;
    clock.last = value;
    clock.lastPage = page;
    return value;
  }

  function audioContext() {
    if (audio.ctx) return audio.ctx;
    var C = window.AudioContext || window.webkitAudioContext;
    if (!C) return null;
    try {
      audio.ctx = new C({ sampleRate: audio.rate });
    } catch (e) {
      try { audio.ctx = new C(); } catch (e2) { audio.ctx = null; }
    }
    // The worklet's code loads while the program starts; a device opened before it is
    // there waits for it, playing in silence at the clock's pace.
    if (audio.ctx && window.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function' &&
        audio.ctx.audioWorklet && window.AudioWorkletNode) {
      var code = new Blob(['(' + ringProcessor.toString() + ')(' + JSON.stringify(RING) + ');'],
                          { type: 'text/javascript' });
      var url = URL.createObjectURL(code);
      audio.worklet = audio.ctx.audioWorklet.addModule(url);
      audio.worklet.then(function () { URL.revokeObjectURL(url); }, function () { URL.revokeObjectURL(url); });
    }
    return audio.ctx;
  }

  // The ring shared with the worklet: stereo float frames, and Int32 words of which the main
  // thread writes WRITE, FLUSH_AT, FLUSHES, PAUSED and FED, the processor READ, FLUSHES_SEEN,
  // UNDERRUNS and SHORT_FRAMES. Indices count frames and wrap at 2^32.
  var RING = { WRITE: 0, READ: 1, FLUSH_AT: 2, FLUSHES: 3, FLUSHES_SEEN: 4, PAUSED: 5, FED: 6,
               UNDERRUNS: 7, SHORT_FRAMES: 8, WORDS: 9 };

  // The processor, run in the audio thread's scope from a Blob (nothing is fetched): it
  // plays what the ring holds, silence for what it lacks (counted, once the ring has been
  // fed), and says when the ring is down to the reserve, so that the main thread tops it up.
  function ringProcessor(R) {
    class RingProcessor extends AudioWorkletProcessor {
      constructor(options) {
        super();
        var o = options.processorOptions;
        this.ctrl = new Int32Array(o.ctrl);
        this.data = new Float32Array(o.data);
        this.mask = o.capacity - 1;
        this.reserve = o.reserve;
        this.asked = false;
      }
      process(inputs, outputs) {
        var out = outputs[0], left = out[0], right = out[1] || out[0], n = left.length, c = this.ctrl;
        var i;
        if (Atomics.load(c, R.PAUSED)) {
          left.fill(0);
          right.fill(0);
          this.asked = false;
          return true;
        }
        var read = Atomics.load(c, R.READ);
        var flushes = Atomics.load(c, R.FLUSHES);
        if (flushes !== Atomics.load(c, R.FLUSHES_SEEN)) read = Atomics.load(c, R.FLUSH_AT);
        var have = (Atomics.load(c, R.WRITE) - read) | 0;
        if (have < 0) have = 0;
        var take = have < n ? have : n;
        for (i = 0; i < take; i++) {
          var at = ((read + i) & this.mask) * 2;
          left[i] = this.data[at];
          right[i] = this.data[at + 1];
        }
        for (; i < n; i++) left[i] = right[i] = 0;
        if (take < n && Atomics.load(c, R.FED)) {
          Atomics.add(c, R.UNDERRUNS, 1);
          Atomics.add(c, R.SHORT_FRAMES, n - take);
        }
        Atomics.store(c, R.READ, (read + take) | 0);
        Atomics.store(c, R.FLUSHES_SEEN, flushes);
        if (have - take <= this.reserve) {
          if (!this.asked) this.port.postMessage(0);
          this.asked = true;
        } else {
          this.asked = false;
        }
        return true;
      }
    }
    registerProcessor('brix-ring', RingProcessor);
  }

  function topUp() {
    if (audio.ring && Module._webAudioTopUp) Module._webAudioTopUp();
  }

  function ringLevel() {
    var r = audio.ring;
    if (!r || !audio.node || audio.node !== r.node) return -1;
    // While the context stops, the program's clock goes on without the ring; what the ring
    // held then is old when the context runs again.
    if (audio.ctx.state !== 'running') {
      r.stale = true;
      return -1;
    }
    if (r.stale) {
      r.stale = false;
      ringFlush();
    }
    var c = r.ctrl;
    // Until the processor has seen the last flush, it reads from where the flush put it.
    var flushes = Atomics.load(c, RING.FLUSHES);
    var read = Atomics.load(c, RING.FLUSHES_SEEN) === flushes ? Atomics.load(c, RING.READ)
                                                               : Atomics.load(c, RING.FLUSH_AT);
    return (Atomics.load(c, RING.WRITE) - read) | 0;
  }

  function ringWrite(stereo, frames) {
    var r = audio.ring;
    if (!r) return;
    var write = Atomics.load(r.ctrl, RING.WRITE);
    var start = write & (r.capacity - 1);
    var first = Math.min(frames, r.capacity - start);
    r.data.set(stereo.subarray(0, 2 * first), 2 * start);
    if (first < frames) r.data.set(stereo.subarray(2 * first, 2 * frames), 0);
    Atomics.store(r.ctrl, RING.WRITE, (write + frames) | 0);
    Atomics.store(r.ctrl, RING.FED, 1);
  }

  // What the ring holds is not played: the processor goes on from what is written next.
  function ringFlush() {
    var r = audio.ring;
    if (!r) return;
    Atomics.store(r.ctrl, RING.FLUSH_AT, Atomics.load(r.ctrl, RING.WRITE));
    Atomics.add(r.ctrl, RING.FLUSHES, 1);
  }

  function ringPause(paused) {
    var r = audio.ring;
    if (!r) return;
    if (paused) ringFlush();
    Atomics.store(r.ctrl, RING.FED, 0);
    Atomics.store(r.ctrl, RING.PAUSED, paused ? 1 : 0);
  }

  // A power of two that holds the reserve and a top-up with room to spare.
  function makeRing(reserve, frames) {
    var capacity = 1;
    while (capacity < reserve + 2 * frames) capacity *= 2;
    var ctrl = new SharedArrayBuffer(4 * RING.WORDS);
    var data = new SharedArrayBuffer(8 * capacity);
    var r = { ctrl: new Int32Array(ctrl), data: new Float32Array(data), capacity: capacity,
              reserve: reserve, node: null, ctrlBuffer: ctrl, dataBuffer: data };
    Atomics.store(r.ctrl, RING.PAUSED, 1);
    return r;
  }

  function sayPath(path, why) {
    audio.path = path;
    console.log('SORVEN 02: sound through ' + (path === 'audioworklet' ? 'an AudioWorklet' : 'a ScriptProcessorNode') +
                ' (' + why + ')');
  }

  // From a click: a browser lets sound start only after a gesture.
  function unlockAudio() {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume().catch(function () {});
  }

  function startProcessor(ctx, frames) {
    var node = ctx.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (e) {
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      var ptr = Module._webAudioFill(left.length);
      if (!ptr) { left.fill(0); right.fill(0); return; }
      var mix = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + 2 * left.length);
      for (var i = 0; i < left.length; i++) { left[i] = mix[2 * i]; right[i] = mix[2 * i + 1]; }
    };
    node.connect(ctx.destination);
    audio.node = node;
  }

  function startWorklet(ctx, ring) {
    var node = new AudioWorkletNode(ctx, 'brix-ring', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: { ctrl: ring.ctrlBuffer, data: ring.dataBuffer, capacity: ring.capacity,
                          reserve: ring.reserve }
    });
    node.port.onmessage = topUp;
    node.connect(ctx.destination);
    ring.node = node;
    audio.node = node;
    // Timers and frames may be throttled, the processor's word may come late: any of the
    // three tops the ring up.
    audio.timer = setInterval(topUp, 20);
  }

  // The latency in frames beyond a fill (-1: no sound). Where the page is isolated, the
  // fills go into the worklet's ring, which a top-up leaves `reserve` frames ahead of what
  // is played before its last fill; elsewhere the processor plays a buffer of `frames`
  // after the one it is filling. Then the output's own delay.
  function audioOpen(rate, frames, reserve) {
    audio.rate = rate;
    var ctx = audioContext();
    if (!ctx || ctx.sampleRate !== rate) return -1;
    var delay = Math.round(((ctx.baseLatency || 0) + (ctx.outputLatency || 0)) * rate);
    if (ctx.state !== 'running') ctx.resume().catch(function () {});
    if (audio.worklet) {
      var ring = audio.ring = makeRing(reserve, frames);
      audio.worklet.then(function () {
        if (audio.ring !== ring) return; // closed meanwhile
        startWorklet(ctx, ring);
        sayPath('audioworklet', 'the page is cross-origin isolated');
      }, function (e) {
        if (audio.ring !== ring) return;
        // A processor of the ring's depth keeps the latency the program was told.
        audio.ring = null;
        if (!ctx.createScriptProcessor) return;
        startProcessor(ctx, reserve);
        sayPath('scriptprocessor', 'the AudioWorklet did not load: ' + (e && e.message || e));
      });
      return reserve + delay;
    }
    if (!ctx.createScriptProcessor) return -1;
    startProcessor(ctx, frames);
    sayPath('scriptprocessor', window.crossOriginIsolated ? 'no AudioWorklet'
                                                          : 'the page is not cross-origin isolated');
    return frames + delay;
  }

  function audioClose() {
    if (audio.timer) clearInterval(audio.timer);
    audio.timer = 0;
    if (audio.node) {
      audio.node.disconnect();
      audio.node.onaudioprocess = null;
      if (audio.node.port) audio.node.port.onmessage = null;
    }
    audio.node = null;
    audio.ring = null;
  }

  // For a look from outside: the path, and the ring's counts where there is one.
  function audioState() {
    var s = { path: audio.path, time: audio.ctx ? audio.ctx.currentTime : -1 };
    var r = audio.ring;
    if (r) {
      s.written = Atomics.load(r.ctrl, RING.WRITE) >>> 0;
      s.read = Atomics.load(r.ctrl, RING.READ) >>> 0; // a flush skips it ahead
      s.flushes = Atomics.load(r.ctrl, RING.FLUSHES);
      s.underruns = Atomics.load(r.ctrl, RING.UNDERRUNS);
      s.shortFrames = Atomics.load(r.ctrl, RING.SHORT_FRAMES);
      s.level = ringLevel();
    }
    return s;
  }

  // ---------------------------------------------------------------------------------------
  // The canvas: sized by the program, shown scaled to fit the page.
  var canvasShown = null;
  function fitCanvas() {
    var c = $('canvas');
    if (!canvasShown) return;
    var scale = Math.min(window.innerWidth / canvasShown.w, window.innerHeight / canvasShown.h, 1);
    if (canvasShown.fullScreen) scale = Math.min(window.innerWidth / canvasShown.w, window.innerHeight / canvasShown.h);
    c.style.width = Math.floor(canvasShown.w * scale) + 'px';
    c.style.height = Math.floor(canvasShown.h * scale) + 'px';
  }
  window.addEventListener('resize', fitCanvas);

  function showCanvas(w, h, fullScreen) {
    canvasShown = { w: w, h: h, fullScreen: fullScreen };
    $('loading').hidden = true;
    setTitle('SORVEN 02');
    var c = $('canvas');
    c.classList.add('shown');
    fitCanvas();
    c.focus();
  }

  // Full screen is the page's root, which holds the canvas across renewals and the message
  // overlay too. Where the browser has a keyboard lock (Chromium), Escape reaches the show
  // in full screen and ends it, as natively; the viewer leaves full screen by holding it.
  // Elsewhere the browser takes Escape to leave full screen, and the show plays on on the
  // page until the next Escape.
  // Refused outside a gesture (?fullscreen without the dialog): the next click or key
  // other than Escape on the page asks again.
  var fullScreenWanted = false;
  function enterFullScreen() {
    var root = document.documentElement;
    fullScreenWanted = false;
    if (!root.requestFullscreen || document.fullscreenElement) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
      if (navigator.keyboard && navigator.keyboard.lock)
        return navigator.keyboard.lock(['Escape']).catch(function () {});
    }).catch(function (e) {
      fullScreenWanted = true;
      console.log('SORVEN 02: full screen refused (' + (e && e.message || e) +
                  '); a click or a key on the page asks again');
    });
  }
  function gesture(e) {
    if (fullScreenWanted && e.key !== 'Escape') enterFullScreen();
  }
  window.addEventListener('pointerdown', gesture, true);
  window.addEventListener('keydown', gesture, true);

  function leaveFullScreen() {
    fullScreenWanted = false;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
  }

  function renewCanvas() {
    var old = $('canvas');
    var c = old.cloneNode(false);
    c.classList.remove('shown');
    old.parentNode.replaceChild(c, old);
    Module.canvas = c;
  }

  // ---------------------------------------------------------------------------------------
  // The dialog, built from the program's template. Dialog units as a Windows dialog's at
  // its usual font: a quarter of the average character width, an eighth of its height.
  var dialog = null;
  var UX = 1.75, UY = 2.0;
  var KIND = { LIST: 0, CHECK: 1, BUTTON: 2, DEFAULT: 3, LABEL: 4 };

  function dialogOpen(caption, pictureWidth, pictureHeight) {
    var root = $('dialog');
    root.innerHTML = '';
    var title = document.createElement('div');
    title.className = 'caption';
    title.textContent = caption;
    root.appendChild(title);
    var picture = document.createElement('canvas');
    picture.width = pictureWidth;
    picture.height = pictureHeight;
    picture.style.display = 'block';
    picture.style.margin = '0 auto 6px';
    root.appendChild(picture);
    var body = document.createElement('div');
    body.className = 'body';
    root.appendChild(body);
    dialog = { root: root, body: body, picture: picture, controls: {}, width: 0, height: 0, top: 1e9 };
  }

  function command(id) {
    // Run ends the dialog inside this click, which lets sound and full screen start.
    if (id === 1001 || dialog.controls[id].kind === KIND.DEFAULT) unlockAudio();
    Module._webDialogCommand(id);
  }

  function dialogAdd(id, kind, text, x, y, width, height, tabStop) {
    var e;
    if (kind === KIND.LIST) {
      e = document.createElement('select');
      e.size = Math.max(2, Math.floor(height / 10));
      e.onchange = function () { Module._webDialogListChanged(id, e.selectedIndex); };
    } else if (kind === KIND.CHECK) {
      e = document.createElement('label');
      var box = document.createElement('input');
      box.type = 'checkbox';
      box.onchange = function () { Module._webDialogCheckChanged(id, box.checked ? 1 : 0); };
      e.appendChild(box);
      e.appendChild(document.createTextNode(' ' + text));
      e.box = box;
    } else if (kind === KIND.BUTTON || kind === KIND.DEFAULT) {
      e = document.createElement('button');
      e.type = 'button';
      e.textContent = text;
      e.onclick = function () { command(id); };
    } else {
      e = document.createElement('span');
      e.textContent = text;
    }
    e.id = 'dialog-' + id;
    e.tabIndex = tabStop ? 0 : -1;
    e.style.left = (x * UX) + 'px';
    e.style.top = (y * UY) + 'px';
    e.style.width = (width * UX) + 'px';
    e.style.height = (height * UY) + 'px';
    dialog.top = Math.min(dialog.top, y);
    dialog.width = Math.max(dialog.width, (x + width) * UX);
    dialog.height = Math.max(dialog.height, (y + height) * UY);
    dialog.body.appendChild(e);
    dialog.controls[id] = { kind: kind, element: e };
  }

  function dialogShow() {
    // The controls sit below the picture; the template's space above them is the picture's.
    var shift = dialog.top * UY;
    for (var id in dialog.controls) {
      var e = dialog.controls[id].element;
      e.style.top = (parseFloat(e.style.top) - shift) + 'px';
    }
    dialog.body.style.width = dialog.width + 'px';
    dialog.body.style.height = (dialog.height - shift) + 'px';
    $('loading').hidden = true;
    dialog.root.hidden = false;
    var run = null;
    for (var key in dialog.controls)
      if (dialog.controls[key].kind === KIND.DEFAULT) run = dialog.controls[key].element;
    if (run) run.focus();
    setTitle('SORVEN 02 — start');
  }

  function dialogKey(e) {
    if (!dialog || dialog.root.hidden) return;
    if (e.key === 'Escape') { e.preventDefault(); command(2); }
    else if (e.key === 'Enter') {
      for (var id in dialog.controls)
        if (dialog.controls[id].kind === KIND.DEFAULT) { e.preventDefault(); command(+id); return; }
    }
  }
  window.addEventListener('keydown', dialogKey);

  function dialogClose() {
    if (!dialog) return;
    dialog.root.hidden = true;
    dialog.root.innerHTML = '';
    dialog = null;
  }

  function dialogListAdd(id, text) {
    var o = document.createElement('option');
    o.textContent = text;
    dialog.controls[id].element.appendChild(o);
  }
  function dialogListSelect(id, item) { dialog.controls[id].element.selectedIndex = item; }
  function dialogCheck(id, on) { dialog.controls[id].element.box.checked = !!on; }
  function dialogPicture(rgb, w, h) {
    var ctx = dialog.picture.getContext('2d');
    var image = ctx.createImageData(w, h);
    for (var i = 0, j = 0; i < w * h; i++, j += 3) {
      image.data[4 * i] = rgb[j];
      image.data[4 * i + 1] = rgb[j + 1];
      image.data[4 * i + 2] = rgb[j + 2];
      image.data[4 * i + 3] = 255;
    }
    ctx.putImageData(image, 0, 0);
  }

  // ---------------------------------------------------------------------------------------
  // The program.
  var started = false;
  function ended(code) {
    fullScreenWanted = false;
    $('canvas').classList.remove('shown');
    var panel = $('loading');
    $('loading-text').textContent = 'The show has ended. Reload the page to watch it again.';
    panel.querySelector('.bar').hidden = true;
    // An error's message stays, and names the page's state.
    if (!$('message').hidden) return;
    panel.hidden = false;
    setTitle('SORVEN 02 — ended (' + code + ')');
  }

  // The program's exit (after a fatal error's message): no frame runs after it.
  function quit(status, toThrow) {
    if (typeof _emscripten_cancel_main_loop === 'function') _emscripten_cancel_main_loop();
    audioClose();
    ended(status);
    throw toThrow;
  }

  var Module = window.Module = {
    quit: quit,
    canvas: $('canvas'),
    print: function (text) {
      console.log(text);
      if (text.indexOf('SORVEN 02 — held') === 0) setTitle(text);
    },
    printErr: function (text) { console.error(text); },
    onAbort: function (what) {
      audioClose();
      showMessage('The program stopped: ' + what, 'SORVEN 02', 1);
    },
    brixNow: now,
    brixAudioOpen: audioOpen,
    brixAudioClose: audioClose,
    // The audio context's time in seconds (-1: none), for a look from outside.
    brixAudioTime: function () { return audio.ctx ? audio.ctx.currentTime : -1; },
    brixAudioRunning: function () { return !!(audio.ctx && audio.ctx.state === 'running' && audio.node); },
    brixAudioState: audioState,
    brixRingLevel: ringLevel,
    brixRingWrite: ringWrite,
    brixRingFlush: ringFlush,
    brixRingPause: ringPause,
    brixShowCanvas: showCanvas,
    brixEnterFullScreen: enterFullScreen,
    brixLeaveFullScreen: leaveFullScreen,
    brixRenewCanvas: renewCanvas,
    brixEnded: ended,
    brixMessage: showMessage,
    brixDialogOpen: dialogOpen,
    brixDialogAdd: dialogAdd,
    brixDialogShow: dialogShow,
    brixDialogClose: dialogClose,
    brixDialogListAdd: dialogListAdd,
    brixDialogListSelect: dialogListSelect,
    brixDialogCheck: dialogCheck,
    brixDialogPicture: dialogPicture
  };

  var data = null, runtimeReady = false;
  function start() {
    if (started || !data || !runtimeReady) return;
    started = true;
    Module.FS.writeFile('/datafile.dat', data);
    data = null;
    setTitle('SORVEN 02');
    try {
      Module.callMain(args);
    } catch (e) {
      // The program's own end (exit) after a message it has shown already.
      if (!(e && e.name === 'ExitStatus') && e !== 'unwind') throw e;
    }
  }
  Module.onRuntimeInitialized = function () { runtimeReady = true; start(); };

  function progress(got, total) {
    var text = 'Loading SORVEN 02… ' + (got / 1048576).toFixed(1) + ' MB';
    if (total > 0) {
      text += ' of ' + (total / 1048576).toFixed(1) + ' MB';
      $('loading-bar').style.width = Math.min(100, 100 * got / total) + '%';
    }
    $('loading-text').textContent = text;
  }

  function fetchData() {
    return fetch('datafile.dat').then(function (response) {
      if (!response.ok)
        throw new Error('datafile.dat could not be loaded: ' + response.status + ' ' + response.statusText);
      var total = +(response.headers.get('Content-Length') || 0);
      if (!response.body || !response.body.getReader)
        return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
      var reader = response.body.getReader(), parts = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var all = new Uint8Array(got), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all;
          }
          parts.push(r.value);
          got += r.value.length;
          progress(got, total);
          return pump();
        });
      }
      return pump();
    });
  }

  if (typeof WebAssembly !== 'object') {
    showMessage('This browser has no WebAssembly: SORVEN 02 needs a browser from 2019 or later.', 'SORVEN 02', 1);
    return;
  }
  fetchData().then(function (bytes) { data = bytes; start(); }).catch(function (e) {
    showMessage(String(e && e.message || e) +
      '\nThe folder this page came from must hold datafile.dat beside index.html.', 'SORVEN 02', 1);
  });
  var script = document.createElement('script');
  script.src = 'sorven02.js';
  script.onerror = function () { showMessage('sorven02.js could not be loaded.', 'SORVEN 02', 1); };
  document.body.appendChild(script);
})();
