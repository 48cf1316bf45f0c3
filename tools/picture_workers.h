// The pictures of a render, encoded beside it: worker threads turn each
// frame's pixels into its PNG picture and its RGB video frame while the render
// makes the next frames, and the render takes the frames back in their order
// to write them out.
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
  std::vector<TColor> Pixels;        // the client area as the window shows it
  std::unique_ptr<TColorGrid> Grid;  // the work grid, when grids are written
  TPngEncoder Png;                   // the picture, when pictures are written
  std::vector<std::uint8_t> Rgb;     // the video frame, when video is written
  bool Encoded = false;              // false after Wait: memory ran out
};

class TPictureWorkers {
 public:
  // What each frame needs: its PNG picture, its RGB video frame, a copy of its
  // work grid. threads: how many workers to start; with none, or where none can
  // be started, each frame is encoded when it is handed over.
  TPictureWorkers(bool png, bool rgb, bool grid, int threads);
  ~TPictureWorkers();
  TPictureWorkers(const TPictureWorkers&) = delete;
  TPictureWorkers& operator=(const TPictureWorkers&) = delete;

  // Whether every job is handed over and none taken back yet: Oldest must
  // take one back before Next may be asked for another.
  bool Full() const { return Handed == static_cast<long long>(JobCount); }
  bool Empty() const { return Handed == 0; }

  // The job for the next frame, to fill in (not Full).
  TPictureJob& Next();
  // Hands the job from Next to the workers, with the canvas's picture (only
  // the rows filled since the job's place last took it are copied).
  void Hand(const TPixelCanvas& canvas, const TColorGrid& grid);

  // The oldest job handed over: once it is encoded with wait, or only if it
  // already is without; nullptr otherwise, or when none is out.
  TPictureJob* Oldest(bool wait);
  // The job from Oldest is written out: its place is free again.
  void Done();

 private:
  enum class TState { Free, Waiting, Working, Ready };
  void Work();
  void Encode(TPictureJob& job);

  bool WantPng, WantRgb, WantGrid;
  std::size_t JobCount;
  std::unique_ptr<TPictureJob[]> Jobs;  // a ring, in frame order from First
  std::vector<TState> States;     // guarded by Lock
  std::vector<long long> TakenAt;  // each place's canvas fill count when it last took the picture, or -1
  long long First = 0;            // the oldest job out
  long long Handed = 0;           // how many are out
  std::mutex Lock;
  std::condition_variable WorkCame, JobReady;
  bool Stopping = false;  // guarded by Lock
  std::vector<std::thread> Threads;
};

}  // namespace selvane
