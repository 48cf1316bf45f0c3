// The worker threads of selvane-render and the ring of frames they share with
// the render.
#include "tools/picture_workers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace selvane {

namespace {

constexpr std::size_t PixelCount = static_cast<std::size_t>(ClientWidth) * ClientHeight;

// Frames out at once for each worker: one being encoded, one waiting, so a
// worker never waits for the render between two frames.
constexpr int JobsPerThread = 2;

}  // namespace

TPictureWorkers::TPictureWorkers(bool png, bool rgb, bool grid, int threads)
    : WantPng_(png), WantRgb_(rgb), WantGrid_(grid) {
  threads = std::max(threads, 0);
  JobCount_ = static_cast<std::size_t>(threads > 0 ? JobsPerThread * threads + 1 : 1);
  Jobs_ = std::make_unique<TPictureJob[]>(JobCount_);
  States_.assign(JobCount_, TState::Free);
  TakenAt_.assign(JobCount_, -1);
  for (std::size_t k = 0; k < JobCount_; ++k) {
    TPictureJob& job = Jobs_[k];
    if (WantPng_ || WantRgb_) job.Pixels.resize(PixelCount);
    if (WantRgb_) job.Rgb.resize(3 * PixelCount);
  }
  for (int k = 0; k < threads; ++k) {
    try {
      Threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // a system without threads, or out of them: the ones started do the work
    }
  }
  // A grid is copied only for a frame that a thread has while the next is
  // made; no job is handed out before this constructor returns.
  if (WantGrid_ && !Threads_.empty()) {
    for (std::size_t k = 0; k < JobCount_; ++k) Jobs_[k].GridCopy = std::make_unique<TColorGrid>();
  }
}

TPictureWorkers::~TPictureWorkers() {
  {
    std::lock_guard<std::mutex> hold(Lock_);
    Stopping_ = true;
  }
  WorkCame_.notify_all();
  for (std::thread& thread : Threads_) thread.join();
}

TPictureJob& TPictureWorkers::Next() { return Jobs_[static_cast<std::size_t>((First_ + Handed_) % JobCount_)]; }

void TPictureWorkers::Hand(const TPixelCanvas* canvas, const TColorGrid& grid) {
  const std::size_t at = static_cast<std::size_t>((First_ + Handed_) % JobCount_);
  TPictureJob& job = Jobs_[at];
  if (canvas) {
    // A frame mostly changes a band of rows about the disc: the rest of the
    // picture this place holds from its last frame is still the picture.
    const TColor* pixels = canvas->Data().data();
    const long long taken = TakenAt_[at];
    for (int y = 0; y < ClientHeight; ++y) {
      if (taken >= 0 && canvas->RowFills(y) <= static_cast<std::uint64_t>(taken)) continue;
      const std::size_t row = static_cast<std::size_t>(y) * ClientWidth;
      std::memcpy(job.Pixels.data() + row, pixels + row, ClientWidth * sizeof(TColor));
    }
    TakenAt_[at] = static_cast<long long>(canvas->Fills());
  }
  ++Handed_;
  if (Threads_.empty()) {
    if (WantGrid_) job.Grid = &grid;
    Encode(job);
    States_[at] = TState::Ready;
    return;
  }
  if (WantGrid_) {
    *job.GridCopy = grid;
    job.Grid = job.GridCopy.get();
  }
  {
    std::lock_guard<std::mutex> hold(Lock_);
    States_[at] = TState::Waiting;
  }
  WorkCame_.notify_one();
}

TPictureJob* TPictureWorkers::Oldest(bool wait) {
  if (Handed_ == 0) return nullptr;
  const std::size_t at = static_cast<std::size_t>(First_ % JobCount_);
  if (Threads_.empty()) return &Jobs_[at];
  std::unique_lock<std::mutex> hold(Lock_);
  if (wait) JobReady_.wait(hold, [&] { return States_[at] == TState::Ready; });
  return States_[at] == TState::Ready ? &Jobs_[at] : nullptr;
}

void TPictureWorkers::Done() {
  const std::size_t at = static_cast<std::size_t>(First_ % JobCount_);
  {
    std::lock_guard<std::mutex> hold(Lock_);
    States_[at] = TState::Free;
  }
  ++First_;
  --Handed_;
}

void TPictureWorkers::Work() {
  std::unique_lock<std::mutex> hold(Lock_);
  while (true) {
    // A render that ends early wants no more pictures.
    if (Stopping_) return;
    // The oldest frame waiting first, so frames come back in about the order
    // the render takes them.
    std::size_t pick = JobCount_;
    for (std::size_t k = 0; k < JobCount_; ++k)
      if (States_[k] == TState::Waiting && (pick == JobCount_ || Jobs_[k].Frame < Jobs_[pick].Frame)) pick = k;
    if (pick == JobCount_) {
      WorkCame_.wait(hold);
      continue;
    }
    States_[pick] = TState::Working;
    hold.unlock();
    Encode(Jobs_[pick]);
    hold.lock();
    States_[pick] = TState::Ready;
    JobReady_.notify_all();
  }
}

void TPictureWorkers::Encode(TPictureJob& job) {
  if (!WantPng_ && !WantRgb_) {
    job.Encoded = true;
    return;
  }
  const TClientPixels pixels(job.Pixels.data(), PixelCount);
  job.Encoded = !WantPng_ || job.Png.Encode(pixels);
  if (WantRgb_) PutRgb(pixels, job.Rgb.data());
}

}  // namespace selvane
