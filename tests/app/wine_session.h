// What the end-to-end tests under Wine share: the programs and Wine, named by
// the Windows build's ctest in the environment, and one display for a suite,
// whose Wine programs end with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "tests/app/x_session.h"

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

// The fixture of a suite under Wine, over the fixture it extends: one X
// server for the whole suite, since Wine's desktop belongs to the display it
// first met, started once the programs and Wine it needs are named. openbox
// binds no keys there, so Alt+F4 reaches the program as a key and Windows'
// own handling of it is what closes the window.
template <class Base>
class TWineSuite : public Base {
 protected:
  // From the suite's SetUpTestSuite: the variables it needs, and its screen.
  static void StartSuite(std::initializer_list<const char*> needed, TScreen screen = {}) {
    Missing = Unset(needed);
    if (!Missing.empty()) return;
    screen.WindowManagerKeys = false;
    Shared = std::make_shared<TXSession>(true, screen);
  }

  static void TearDownTestSuite() { EndWineSession(Shared); }

  // From a test's SetUp, under ASSERT_NO_FATAL_FAILURE: the suite's display,
  // or a failure that names what is missing.
  static void JoinSuite(std::shared_ptr<TXSession>& session) {
    ASSERT_TRUE(Missing.empty()) << "the Windows programs and Wine are to be named: " << Missing
                                 << " (the Windows build's ctest names them)";
    session = Shared;
  }

 private:
  static inline std::shared_ptr<TXSession> Shared;
  static inline std::string Missing;
};

}  // namespace selvane::e2e
