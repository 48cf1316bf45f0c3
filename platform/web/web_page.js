// The page's side of the browser backend (web_backend.cpp): the canvases
// that are the program's windows, the putting of their image buffers, the
// message box as a <dialog>, the quiet state the page keeps once the program
// has ended, the clock and the waking of the program's wait. Linked into the
// page with --js-library.
mergeInto(LibraryManager.library, {
  $SelvanePage: {
    canvases: {},
    boxes: {},
    answers: {},
    lastBox: 0,
    // Where the windows go: the page's own container, or the body.
    root: function() {
      return document.getElementById('selvane') || document.body;
    },
    // The room the windows have, in CSS pixels: the container's, or the
    // viewport's while the container has no size of its own yet.
    viewWidth: function() {
      var root = SelvanePage.root();
      return root.clientWidth || window.innerWidth || 0;
    },
    viewHeight: function() {
      var root = SelvanePage.root();
      return root.clientHeight || window.innerHeight || 0;
    },
    // Gives a canvas its size in the display's pixels (the program decides
    // it), its size in CSS pixels to match, one pixel of the canvas on one
    // pixel of the display, and its place centred in the room, on the
    // display's pixels, so that no pixel of it is split between two.
    lay: function(entry, width, height, pixels) {
      var canvas = entry.canvas;
      entry.width = width;
      entry.height = height;
      entry.pixels = pixels;
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      var ratio = window.devicePixelRatio || 1;
      var left = Math.max(Math.floor((Math.floor(SelvanePage.viewWidth() * ratio) - width) / 2), 0);
      var top = Math.max(Math.floor((Math.floor(SelvanePage.viewHeight() * ratio) - height) / 2), 0);
      canvas.style.width = width / ratio + 'px';
      canvas.style.height = height / ratio + 'px';
      canvas.style.left = left / ratio + 'px';
      canvas.style.top = top / ratio + 'px';
    },
    // Puts the part of a window's buffer given on its canvas. The view is
    // made anew each time: the program's memory may have grown and moved.
    put: function(entry, left, top, width, height) {
      if (width <= 0 || height <= 0) return;
      var bytes = new Uint8ClampedArray(HEAPU8.buffer, entry.pixels, entry.width * entry.height * 4);
      entry.context.putImageData(new ImageData(bytes, entry.width, entry.height), 0, 0, left, top, width, height);
    },
    // The standard error icon as the SDL backend draws it
    // (platform/sdl/error_icon.cpp), so that the box looks the same on every
    // system: a red disc with a rim a shade darker, a thirty-second of its
    // size wide, and a white diagonal cross of two bars with square ends,
    // 0.46 of the size long and 0.11 wide. In a 32 by 32 box that the page
    // scales: the disc's radius 16, the rim 1 wide; each bar's half length
    // 7.36, its ends 7.36 / sqrt(2) = 5.2043 off the centre along each axis,
    // and its width 3.52.
    errorIcon: function() {
      var ns = 'http://www.w3.org/2000/svg';
      var svg = document.createElementNS(ns, 'svg');
      svg.setAttribute('class', 'selvane-box-icon');
      svg.setAttribute('width', '32');
      svg.setAttribute('height', '32');
      svg.setAttribute('viewBox', '0 0 32 32');
      svg.setAttribute('role', 'img');
      svg.setAttribute('aria-label', 'エラー');
      var circle = function(radius, colour) {
        var disc = document.createElementNS(ns, 'circle');
        disc.setAttribute('cx', '16');
        disc.setAttribute('cy', '16');
        disc.setAttribute('r', radius);
        disc.setAttribute('fill', colour);
        svg.appendChild(disc);
      };
      // The rim, then the face a rim's width inside it.
      circle('16', 'rgb(165, 29, 45)');
      circle('15', 'rgb(224, 27, 36)');
      var cross = document.createElementNS(ns, 'path');
      cross.setAttribute('d', 'M10.7957 10.7957 L21.2043 21.2043 M21.2043 10.7957 L10.7957 21.2043');
      cross.setAttribute('stroke', 'rgb(255, 255, 255)');
      cross.setAttribute('stroke-width', '3.52');
      cross.setAttribute('stroke-linecap', 'butt');
      svg.appendChild(cross);
      return svg;
    },
  },

  selvane_page_open__deps: ['$SelvanePage'],
  selvane_page_open: function() {
    return typeof document !== 'undefined' && document.body ? 1 : 0;
  },

  selvane_page_pixel_ratio: function() {
    return window.devicePixelRatio || 1;
  },

  selvane_page_view_width__deps: ['$SelvanePage'],
  selvane_page_view_width: function() {
    return SelvanePage.viewWidth();
  },

  selvane_page_view_height__deps: ['$SelvanePage'],
  selvane_page_view_height: function() {
    return SelvanePage.viewHeight();
  },

  selvane_page_make_canvas__deps: ['$SelvanePage'],
  selvane_page_make_canvas: function(handle, width, height, caption, pixels) {
    var canvas = document.createElement('canvas');
    canvas.className = 'selvane-window';
    canvas.dataset.window = String(handle);
    canvas.hidden = true;
    var title = UTF8ToString(caption);
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', title);
    // The first window names the page, as the main window's caption names
    // the program on a desktop.
    if (Object.keys(SelvanePage.canvases).length === 0) document.title = title;
    var entry = {
      canvas: canvas,
      context: canvas.getContext('2d', {alpha: false}),
      width: width,
      height: height,
      pixels: pixels,
    };
    // A canvas whose drawing was lost (the browser may drop it under memory
    // pressure) gets the whole picture back from the buffer.
    canvas.addEventListener('contextrestored', function() {
      SelvanePage.put(entry, 0, 0, entry.width, entry.height);
    });
    SelvanePage.canvases[handle] = entry;
    SelvanePage.root().appendChild(canvas);
    SelvanePage.lay(entry, width, height, pixels);
  },

  selvane_page_lay_canvas__deps: ['$SelvanePage'],
  selvane_page_lay_canvas: function(handle, width, height, pixels) {
    var entry = SelvanePage.canvases[handle];
    if (entry) SelvanePage.lay(entry, width, height, pixels);
  },

  selvane_page_destroy_canvas__deps: ['$SelvanePage'],
  selvane_page_destroy_canvas: function(handle) {
    var entry = SelvanePage.canvases[handle];
    if (!entry) return;
    entry.canvas.remove();
    delete SelvanePage.canvases[handle];
  },

  selvane_page_show_canvas__deps: ['$SelvanePage'],
  selvane_page_show_canvas: function(handle, visible) {
    var entry = SelvanePage.canvases[handle];
    if (entry) entry.canvas.hidden = !visible;
  },

  selvane_page_put__deps: ['$SelvanePage'],
  selvane_page_put: function(handle, left, top, width, height) {
    var entry = SelvanePage.canvases[handle];
    if (entry) SelvanePage.put(entry, left, top, width, height);
  },

  selvane_page_closed__deps: ['$SelvanePage'],
  selvane_page_closed: function() {
    for (var box in SelvanePage.boxes) SelvanePage.boxes[box].dialog.remove();
    SelvanePage.boxes = {};
    var note = document.createElement('p');
    note.className = 'selvane-closed';
    note.textContent = document.title + ' は終了しました';
    SelvanePage.root().appendChild(note);
    document.documentElement.dataset.selvane = 'closed';
  },

  selvane_page_now: function() {
    return performance.now();
  },

  selvane_page_wake: function() {
    if (Module.selvaneWake) Module.selvaneWake();
  },

  // A modal <dialog>: caption, the error icon (for error 1), the text in the
  // font the program's windows are described with (then the system's
  // Japanese sans-serif) and the buttons, the first one focused. A button answers with its
  // index; Esc answers as the last button. Every size of the box is scale
  // (the display's whole scale) times its size in the display's pixels, as
  // the window's are: its CSS sizes are multiplied by scale over the device
  // pixel ratio. Gives the box's number.
  selvane_page_show_box__deps: ['$SelvanePage'],
  selvane_page_show_box: function(caption, text, buttons, font, error, scale) {
    var dialog = document.createElement('dialog');
    if (typeof dialog.showModal !== 'function') return -1;
    var id = ++SelvanePage.lastBox;
    var box = {dialog: dialog, answer: -2};
    dialog.className = 'selvane-box';
    dialog.lang = 'ja';
    dialog.style.setProperty('--selvane-box-scale', String(scale / (window.devicePixelRatio || 1)));
    var fontName = UTF8ToString(font);
    dialog.style.fontFamily = (fontName ? JSON.stringify(fontName) + ', ' : '') + 'sans-serif';
    var bar = document.createElement('div');
    bar.className = 'selvane-box-caption';
    bar.textContent = UTF8ToString(caption);
    dialog.appendChild(bar);
    var body = document.createElement('div');
    body.className = 'selvane-box-body';
    if (error) body.appendChild(SelvanePage.errorIcon());
    var message = document.createElement('p');
    message.className = 'selvane-box-text';
    message.textContent = UTF8ToString(text);
    body.appendChild(message);
    dialog.appendChild(body);
    var row = document.createElement('div');
    row.className = 'selvane-box-buttons';
    var labels = UTF8ToString(buttons).split('\n').filter(function(l) { return l.length > 0; });
    var answer = function(index) {
      if (box.answer !== -2) return;
      box.answer = index;
      SelvanePage.answers[id] = index;
      dialog.close();
      dialog.remove();
      delete SelvanePage.boxes[id];
      if (Module.selvaneWake) Module.selvaneWake();
    };
    labels.forEach(function(label, index) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', function() { answer(index); });
      row.appendChild(button);
    });
    dialog.appendChild(row);
    dialog.addEventListener('cancel', function(event) {
      event.preventDefault();
      answer(Math.max(labels.length - 1, 0));
    });
    SelvanePage.boxes[id] = box;
    SelvanePage.root().appendChild(dialog);
    dialog.showModal();
    var first = row.querySelector('button');
    if (first) first.focus();
    return id;
  },

  selvane_page_box_result__deps: ['$SelvanePage'],
  selvane_page_box_result: function(id) {
    if (SelvanePage.boxes[id]) return -2;
    return id in SelvanePage.answers ? SelvanePage.answers[id] : -1;
  },

  selvane_page_close_box__deps: ['$SelvanePage'],
  selvane_page_close_box: function(id) {
    var box = SelvanePage.boxes[id];
    if (!box) return;
    box.dialog.close();
    box.dialog.remove();
    delete SelvanePage.boxes[id];
  },
});
