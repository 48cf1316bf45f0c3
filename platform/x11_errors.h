// What the toolkit does with the X server's reports of failed requests.
#pragma once

namespace selvane::platform {

// From now on, a request of the display connection that the X server refuses
// is passed over instead of ending the process. Only for SDL's X11 driver,
// once it has opened the display.
void PassOverRefusedXRequests();

}  // namespace selvane::platform
