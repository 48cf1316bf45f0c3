// Selvane: a spiral galaxy and a star field in a 400 by 400 window.
#include "app/entry.h"
#include "platform/system_backend.h"

int main() {
  selvane::TRunResult result;
  {
    // The window system is let go before the process ends.
    const auto backend = selvane::platform::MakeSystemBackend();
    result = selvane::RunSelvane(*backend);
  }
  return selvane::EndProcess(result);
}
