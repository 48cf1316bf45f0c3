// An unprivileged user for the programs of a test that will not run as root
// (the xscreensaver daemon, sway): when the tests run as root, a system user
// of their own, made if missing; otherwise the user running them. Its
// programs are started through setpriv, which keeps the parent-death signal
// TProcess gives them, so a test that dies takes them along.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/x_session.h"

namespace selvane::e2e {

struct TTestUser {
  uid_t Uid = 0;
  gid_t Gid = 0;
  bool Switch = false;

  std::vector<std::string> Wrap(std::vector<std::string> argv) const {
    if (!Switch) return argv;
    std::vector<std::string> wrapped = {"setpriv",
                                        "--reuid=" + std::to_string(Uid),
                                        "--regid=" + std::to_string(Gid),
                                        "--clear-groups",
                                        "--pdeathsig=keep",
                                        "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
  }
};

// The user named (made with useradd, with the comment, when missing), or the
// one running the tests when that is not root; nothing, with why, when it
// cannot be made.
inline std::optional<TTestUser> TestUser(const std::string& name, const std::string& comment, std::string& why) {
  if (geteuid() != 0) return TTestUser{getuid(), getgid(), false};
  const auto find = [&]() -> std::optional<TTestUser> {
    if (const passwd* entry = getpwnam(name.c_str())) return TTestUser{entry->pw_uid, entry->pw_gid, true};
    return std::nullopt;
  };
  std::optional<TTestUser> user = find();
  // Tests running side by side may make it at the same moment: useradd
  // then fails for the lock or for the user already there, and the user is
  // there all the same.
  WaitUntil(
      [&] {
        if ((user = find())) return true;
        const int status = std::system(("useradd --system --no-create-home --home-dir /nonexistent --shell "
                                        "/usr/sbin/nologin --comment \"" +
                                        comment + "\" " + name + " >/dev/null 2>&1")
                                           .c_str());
        (void)status;
        return (user = find()).has_value();
      },
      30s, 200ms);
  if (!user) why = "cannot make the user " + name + " (useradd)";
  return user;
}

// A folder the test user owns (mode 0700 when private), under the test's own.
inline std::string OwnedFolder(const std::string& path, const TTestUser& user, bool isPrivate = false) {
  std::filesystem::create_directories(path);
  if (chown(path.c_str(), user.Uid, user.Gid) != 0) ADD_FAILURE() << "cannot give " << path << " to the test user";
  if (isPrivate) chmod(path.c_str(), 0700);
  return path;
}

}  // namespace selvane::e2e
