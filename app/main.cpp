// Selvane: a spiral galaxy and a star field in a 400 by 400 window.
#include "entry.h"
#include "platform/system_backend.h"

int main() {
  const auto backend = selvane::platform::MakeSystemBackend();
  return selvane::RunSelvane(*backend);
}
