// The backend of the system the program is built for. Each backend folder
// defines MakeSystemBackend; the build links exactly one of them.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace selvane::platform {

std::unique_ptr<TBackend> MakeSystemBackend();

}  // namespace selvane::platform
