// The test page's environment: its query string, read as the variables the
// program built with faults takes from its environment on a desktop
// (selvane_faults.html?SELVANE_FAULT_RESOLUTION=1).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  new URLSearchParams(location.search).forEach(function(value, name) {
    ENV[name] = value;
  });
});
