// Run before every program of a web build that runs under Node: its standard
// output and error become blocking descriptors, as a native program has them.
// Node makes a pipe non-blocking, and emscripten's writes to it then fail
// (EAGAIN) while the reader is behind, so lines were lost.
if (typeof process === 'object' && process.stdout) {
  [process.stdout, process.stderr].forEach(function(stream) {
    if (stream._handle && typeof stream._handle.setBlocking === 'function') stream._handle.setBlocking(true);
  });
}
