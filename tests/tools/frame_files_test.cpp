// Frame files: names that sort, and files that appear whole under their final
// name or not at all, never written through a name someone else put there.
#include "tools/frame_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/system_calls.h"

namespace selvane {
namespace {

namespace fs = std::filesystem;

TEST(FrameNames, OneRenderPadsEveryNameToItsLastFrame) {
  struct Case {
    long long Count;
    long long Frame;
    const char* Name;
  };
  const Case cases[] = {
      {1, 0, "frame-00000.png"},
      {100000, 0, "frame-00000.png"},
      {100000, 99999, "frame-99999.png"},
      {100001, 0, "frame-000000.png"},
      {100001, 100000, "frame-100000.png"},
      {1000000, 42, "frame-000042.png"},
      {1000000, 999999, "frame-999999.png"},
      {1000001, 1000000, "frame-1000000.png"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameFileName(c.Frame, FrameNameDigits(c.Count), "png"), c.Name) << c.Count;
  // Names of one render sort as their frames do.
  const int digits = FrameNameDigits(100001);
  EXPECT_LT(FrameFileName(99999, digits, "raw"), FrameFileName(100000, digits, "raw"));
}

class FrameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("selvane-frame-files-" + std::to_string(ProcessId()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    for (int i = 0; i < 1000; ++i) Bytes.push_back(static_cast<std::uint8_t>(i * 7));
  }
  void TearDown() override { fs::remove_all(Dir); }

  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Expected() const { return {Bytes.begin(), Bytes.end()}; }

  fs::path Dir;
  std::vector<std::uint8_t> Bytes;
  const std::function<bool()> Never = [] { return false; };
};

TEST_F(FrameFilesTest, NamesPutThereBeforeAreNeverWrittenThrough) {
#ifdef _WIN32
  GTEST_SKIP() << "making symbolic links takes a privilege on Windows";
#endif
  // A victim, the frame's own name and every temporary name this process
  // would try first pointing at it.
  const fs::path victim = Dir / "victim";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, Dir / "frame-00000.png");
  const std::string stem = ".frame-00000.png." + std::to_string(ProcessId());
  std::vector<std::string> planted = {stem + ".part", stem + "-1.part", stem + "-2.part"};
  for (const std::string& name : planted) fs::create_symlink(victim, Dir / name);

  TFrameFiles files(Dir.string(), "png", 5);
  std::string message;
  ASSERT_EQ(files.Write(0, Bytes, Never, message), TWriteResult::Written) << message;
  ASSERT_TRUE(files.Publish(message)) << message;

  EXPECT_EQ(Contents(victim), "keep me");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Dir / "frame-00000.png")));
  EXPECT_EQ(Contents(Dir / "frame-00000.png"), Expected());
  for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Dir / name))) << name;
  planted.push_back("frame-00000.png");
  planted.push_back("victim");
  std::sort(planted.begin(), planted.end());
  EXPECT_EQ(Names(), planted);
}

TEST_F(FrameFilesTest, AFileAppearsWholeOrNotAtAll) {
  std::ofstream(Dir / "frame-00007.raw") << "an older frame";
  std::vector<std::uint8_t> big(sizeof(TColorGrid), 0xab);  // several pieces
  TFrameFiles files(Dir.string(), "raw", 5);
  std::string message;

  // Told to stop at each look it takes, in turn: the old file stays, and
  // nothing else, until the first time it is not stopped at all.
  int stops = 0;
  for (TWriteResult result = TWriteResult::Interrupted; result == TWriteResult::Interrupted; ++stops) {
    int asked = 0;
    const std::function<bool()> stopLater = [&] { return asked++ == stops; };
    result = files.Write(7, big, stopLater, message);
    ASSERT_NE(result, TWriteResult::Failed) << message;
    if (result == TWriteResult::Written) files.Discard();
    EXPECT_EQ(Names(), std::vector<std::string>{"frame-00007.raw"}) << stops;
    EXPECT_EQ(Contents(Dir / "frame-00007.raw"), "an older frame");
  }
  EXPECT_GT(stops, 10);  // it looked between pieces

  // Written but not published: still the old file, until it is published.
  ASSERT_EQ(files.Write(7, Bytes, Never, message), TWriteResult::Written) << message;
  EXPECT_EQ(Contents(Dir / "frame-00007.raw"), "an older frame");
  ASSERT_TRUE(files.Publish(message)) << message;
  EXPECT_EQ(Contents(Dir / "frame-00007.raw"), Expected());

  // A written file that is given up leaves nothing.
  ASSERT_EQ(files.Write(8, Bytes, Never, message), TWriteResult::Written) << message;
  files.Discard();
  EXPECT_EQ(Names(), std::vector<std::string>{"frame-00007.raw"});
}

TEST_F(FrameFilesTest, FailuresSayWhichFileAndWhy) {
  // The final name is a directory: the rename fails, the temporary file goes.
  fs::create_directory(Dir / "frame-00003.png");
  TFrameFiles files(Dir.string(), "png", 5);
  std::string message;
  ASSERT_EQ(files.Write(3, Bytes, Never, message), TWriteResult::Written) << message;
  EXPECT_FALSE(files.Publish(message));
  EXPECT_EQ(message, "cannot write " + (Dir / "frame-00003.png").string() + ": Is a directory");
  EXPECT_EQ(Names(), std::vector<std::string>{"frame-00003.png"});

  // The directory is gone: the file cannot even be created.
  TFrameFiles lost((Dir / "gone").string(), "raw", 6);
  EXPECT_EQ(lost.Write(12, Bytes, Never, message), TWriteResult::Failed);
  EXPECT_EQ(message, "cannot write " + (Dir / "gone" / "frame-000012.raw").string() + ": No such file or directory");
}

TEST_F(FrameFilesTest, OutputDirectoriesAreMadeOrRefusedWithTheReason) {
  const std::string dir = Dir.string();
  std::ofstream(Dir / "plain") << "x";
  struct Case {
    std::string Path;
    std::string Message;
  };
  std::vector<Case> cases = {
      {dir + "/new/deeper", ""},
      {dir + "/new/deeper", ""},  // already there
      {dir + "/plain", dir + "/plain is not a directory"},
      {dir + "/plain/below", "cannot create directory " + dir + "/plain/below: Not a directory"},
  };
#ifndef _WIN32
  // (Making symbolic links takes a privilege on Windows.)
  fs::create_symlink(Dir / "nowhere", Dir / "dangling");
  fs::create_symlink(Dir / "loop", Dir / "loop");
  cases.push_back({dir + "/dangling", dir + "/dangling is a symbolic link to " + dir + "/nowhere, which does not exist"});
  cases.push_back({dir + "/loop", "cannot use " + dir + "/loop: Too many levels of symbolic links"});
#endif
  for (const Case& c : cases) EXPECT_EQ(PrepareOutputDir(c.Path), c.Message) << c.Path;
  // The probe that tried writing is gone.
  EXPECT_TRUE(fs::is_empty(Dir / "new" / "deeper"));
}

TEST_F(FrameFilesTest, NamesOutsideAnyCodePageAreKept) {
  // Names come as UTF-8; on Windows they must reach the system whole, not
  // through a code page that has none of these characters.
  const std::string folder = Dir.string() + "/日本語 フォルダ/出力";
  ASSERT_EQ(PrepareOutputDir(folder), "");
  TFrameFiles files(folder, "png", 5);
  std::string message;
  ASSERT_EQ(files.Write(0, Bytes, Never, message), TWriteResult::Written) << message;
  ASSERT_TRUE(files.Publish(message)) << message;
  EXPECT_EQ(Contents(Dir / fs::path(u8"日本語 フォルダ") / fs::path(u8"出力") / "frame-00000.png"), Expected());

  std::ofstream(Dir / fs::path(u8"日本語 ファイル")) << "x";
  const std::string file = Dir.string() + "/日本語 ファイル";
  EXPECT_EQ(PrepareOutputDir(file), file + " is not a directory");
}

}  // namespace
}  // namespace selvane
