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
    : WantPng(png), WantRgb(rgb), WantGrid(grid) {
  threads = std::max(threads, 0);
  JobCount = static_cast<std::size_t>(threads > 0 ? JobsPerThread * threads + 1 : 1);
  Jobs = std::make_unique<TPictureJob[]>(JobCount);
  States.assign(JobCount, TState::Free);
  TakenAt.assign(JobCount, -1);
  for (std::size_t k = 0; k < JobCount; ++k) {
    TPictureJob& job = Jobs[k];
    job.Pixels.resize(PixelCount);
    if (WantGrid) job.Grid = std::make_unique<TColorGrid>();
    if (WantRgb) job.Rgb.resize(3 * PixelCount);
  }
  for (int k = 0; k < threads; ++k) {
    try {
      Threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // a system without threads, or out of them: the ones started do the work
    }
  }
}

TPictureWorkers::~TPictureWorkers() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    Stopping = true;
  }
  WorkCame.notify_all();
  for (std::thread& thread : Threads) thread.join();
}

TPictureJob& TPictureWorkers::Next() { return Jobs[static_cast<std::size_t>((First + Handed) % JobCount)]; }

void TPictureWorkers::Hand(const TPixelCanvas& canvas, const TColorGrid& grid) {
  const std::size_t at = static_cast<std::size_t>((First + Handed) % JobCount);
  TPictureJob& job = Jobs[at];
  // A frame mostly changes a band of rows about the disc: the rest of the
  // picture this place holds from its last frame is still the picture.
  const TColor* pixels = canvas.Data().data();
  const long long taken = TakenAt[at];
  for (int y = 0; y < ClientHeight; ++y) {
    if (taken >= 0 && canvas.RowFills(y) <= static_cast<std::uint64_t>(taken)) continue;
    const std::size_t row = static_cast<std::size_t>(y) * ClientWidth;
    std::memcpy(job.Pixels.data() + row, pixels + row, ClientWidth * sizeof(TColor));
  }
  TakenAt[at] = static_cast<long long>(canvas.Fills());
  if (WantGrid) *job.Grid = grid;
  ++Handed;
  if (Threads.empty()) {
    Encode(job);
    States[at] = TState::Ready;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(Lock);
    States[at] = TState::Waiting;
  }
  WorkCame.notify_one();
}

TPictureJob* TPictureWorkers::Oldest(bool wait) {
  if (Handed == 0) return nullptr;
  const std::size_t at = static_cast<std::size_t>(First % JobCount);
  if (Threads.empty()) return &Jobs[at];
  std::unique_lock<std::mutex> hold(Lock);
  if (wait) JobReady.wait(hold, [&] { return States[at] == TState::Ready; });
  return States[at] == TState::Ready ? &Jobs[at] : nullptr;
}

void TPictureWorkers::Done() {
  const std::size_t at = static_cast<std::size_t>(First % JobCount);
  {
    std::lock_guard<std::mutex> hold(Lock);
    States[at] = TState::Free;
  }
  ++First;
  --Handed;
}

void TPictureWorkers::Work() {
  std::unique_lock<std::mutex> hold(Lock);
  while (true) {
    // A render that ends early wants no more pictures.
    if (Stopping) return;
    // The oldest frame waiting first, so frames come back in about the order
    // the render takes them.
    std::size_t pick = JobCount;
    for (std::size_t k = 0; k < JobCount; ++k)
      if (States[k] == TState::Waiting && (pick == JobCount || Jobs[k].Frame < Jobs[pick].Frame)) pick = k;
    if (pick == JobCount) {
      WorkCame.wait(hold);
      continue;
    }
    States[pick] = TState::Working;
    hold.unlock();
    Encode(Jobs[pick]);
    hold.lock();
    States[pick] = TState::Ready;
    JobReady.notify_all();
  }
}

void TPictureWorkers::Encode(TPictureJob& job) {
  const TClientPixels pixels(job.Pixels.data(), PixelCount);
  job.Encoded = !WantPng || job.Png.Encode(pixels);
  if (WantRgb) {
    std::uint8_t* out = job.Rgb.data();
    for (const TColor c : pixels) {
      *out++ = static_cast<std::uint8_t>(RedOf(c));
      *out++ = static_cast<std::uint8_t>(GreenOf(c));
      *out++ = static_cast<std::uint8_t>(BlueOf(c));
    }
  }
}

}  // namespace selvane
