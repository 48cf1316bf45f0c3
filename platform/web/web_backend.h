// The browser backend: the page's canvases as windows, fills into an image
// buffer put on the canvas at most once per animation frame (at once after an
// exposure), the browser's timers and keys through emscripten's HTML5 API, an
// HTML dialog of the page's own as the message box, and performance.now() as
// the millisecond clock.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace selvane::platform::web {

// The toolkit's loop blocks as on every other system: a round's wait hands
// the browser its thread until a timer, a key or the page's close request
// comes (the program is built with Asyncify, which can suspend it there).
// Window handles are small numbers, 1 for the first window made.
std::unique_ptr<TBackend> MakeWebBackend();

}  // namespace selvane::platform::web
