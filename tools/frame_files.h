// Writing rendered frames: PNG pictures of the client area and raw grids,
// each under its final name whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "scene/color.h"

namespace selvane {

// Makes sure frames can be written into dir, creating it if it is missing.
// Returns an empty string, or one line saying why not.
std::string PrepareOutputDir(const std::string& dir);

// The digits of the frame numbers in the names of a render of frameCount
// frames: 5, or as many as its last frame needs, so that the names of one
// render all have the same length and sort in frame order.
int FrameNameDigits(long long frameCount);

// "frame-00042.png" and the like.
std::string FrameFileName(long long frame, int digits, const char* extension);

// A raw grid's bytes: little-endian 32-bit 0x00BBGGRR, row -200 first.
std::span<const std::uint8_t> RawGridBytes(const TColorGrid& grid);

enum class TWriteResult { Written, Failed, Interrupted };

// The files of one kind that one render writes into one directory.
//
// A frame's file is written under a temporary name of this process's own,
// beside the final name; the temporary file is created afresh, so nothing of
// that name, a symbolic link least of all, is ever written through. Only when
// it is whole is it renamed over the final name, which replaces whatever had
// that name in one step. Renders into the same directory therefore never
// meet, and a reader sees either the old file or the new one.
class TFrameFiles {
 public:
  TFrameFiles(std::string dir, const char* extension, int digits);
  ~TFrameFiles() { Discard(); }
  TFrameFiles(const TFrameFiles&) = delete;
  TFrameFiles& operator=(const TFrameFiles&) = delete;

  // Writes bytes as the file of frame, under its temporary name. interrupted
  // is asked before each piece; once it says yes, the file is removed and the
  // result is Interrupted. On Failed, message says which file and why, and
  // nothing is left behind.
  TWriteResult Write(long long frame, std::span<const std::uint8_t> bytes,
                     const std::function<bool()>& interrupted, std::string& message);

  // Gives the file just written its final name. False, with message, if that
  // failed; the temporary file is then removed.
  bool Publish(std::string& message);

  // Removes a written file that is not to be published.
  void Discard();

 private:
  std::string Dir_;
  std::string Extension_;
  int Digits_;
  std::string Final_;  // the names of the file being written, kept between frames
  std::string Temp_;
  bool Holding_ = false;  // a temporary file exists
};

}  // namespace selvane
