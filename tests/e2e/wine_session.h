// What the end-to-end tests under Wine share: the programs and Wine, named by
// the Windows build's ctest in the environment, and one display for a suite,
// whose Wine programs end with it.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "tests/e2e/x_session.h"

namespace selvane::e2e {

inline std::string Given(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The variables among these that are not set, in one line; empty when all are.
inline std::string Unset(std::initializer_list<const char*> names) {
  std::string missing;
  for (const char* name : names)
    if (Given(name).empty()) missing += std::string(missing.empty() ? "" : ", ") + name;
  return missing;
}

// Wine's programs go with their server, before the display does: the
// server the Windows build names (WINESERVER), never the one Debian's
// wrapper would pick.
inline void EndWineSession(std::shared_ptr<TXSession>& session) {
  if (session && !Given("WINESERVER").empty()) session->Run({Given("WINESERVER"), "-k"});
  session.reset();
}

}  // namespace selvane::e2e
