// The frames of a render on their way out: worker threads turn each frame's
// pixels into its PNG picture and its RGB video frame while the render makes
// the next frames, and the render takes the frames back in their order to
// write them out. A render that wants no pictures hands its frames over all
// the same; each comes back at once, with nothing to encode.
//
// The workers only compute: every file, every part file and every write to a
// stream stays with the render's own thread, so a stop signal, a broken pipe
// or a failed write finds the render exactly as it would without them, with
// at most the file it is writing to remove.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "present/animation.h"
#include "scene/color.h"
#include "tools/pixel_canvas.h"
#include "tools/png_encoder.h"

namespace selvane {

// One frame on its way out.
struct TPictureJob {
  long long Frame = 0;
  TFrameReport Report{};
  std::vector<TColor> Pixels;            // the client area as the window shows it, when pictures are made
  const TColorGrid* Grid = nullptr;      // the work grid, when grids are written
  std::unique_ptr<TColorGrid> GridCopy;  // what Grid points at while a worker thread holds the frame
  TPngEncoder Png;                       // the picture, when pictures are written
  std::vector<std::uint8_t> Rgb;         // the video frame, when video is written
  bool Encoded = false;                  // as Oldest gives the job back: false when memory ran out for the picture
};

class TPictureWorkers {
 public:
  // What each frame needs: its PNG picture, its RGB video frame, its work
  // grid. threads: how many workers to start; with none, or where none can be
  // started, each frame is encoded when it is handed over.
  TPictureWorkers(bool png, bool rgb, bool grid, int threads);
  ~TPictureWorkers();
  TPictureWorkers(const TPictureWorkers&) = delete;
  TPictureWorkers& operator=(const TPictureWorkers&) = delete;

  // Whether every job is handed over and none taken back yet: Oldest must
  // take one back before Next may be asked for another.
  bool Full() const { return Handed_ == static_cast<long long>(JobCount_); }
  bool Empty() const { return Handed_ == 0; }

  // The job for the next frame, to fill in (not Full).
  TPictureJob& Next();
  // Hands the job from Next over, with the canvas's picture (nullptr where
  // neither pictures nor video are made; only the rows filled since the job's
  // place last took the picture are copied) and the work grid. Worker threads
  // get a copy of the grid. Without them the job is encoded here, ready at
  // once, and points at the grid itself, which the caller keeps as it is until
  // it has taken the job back.
  void Hand(const TPixelCanvas* canvas, const TColorGrid& grid);

  // The oldest job handed over: once it is encoded with wait, or only if it
  // already is without; nullptr otherwise, or when none is out.
  TPictureJob* Oldest(bool wait);
  // The job from Oldest is written out: its place is free again.
  void Done();

 private:
  enum class TState { Free, Waiting, Working, Ready };
  void Work();
  void Encode(TPictureJob& job);

  bool WantPng_, WantRgb_, WantGrid_;
  std::size_t JobCount_;
  std::unique_ptr<TPictureJob[]> Jobs_;  // a ring, in frame order from First_
  std::vector<TState> States_;     // guarded by Lock_
  std::vector<long long> TakenAt_;  // each place's canvas fill count when it last took the picture, or -1
  long long First_ = 0;            // the oldest job out
  long long Handed_ = 0;           // how many are out
  std::mutex Lock_;
  std::condition_variable WorkCame_, JobReady_;
  bool Stopping_ = false;  // guarded by Lock_
  std::vector<std::thread> Threads_;
};

}  // namespace selvane
