// The running window allocates nothing: thousands of frames handed out by the
// toolkit's event loop to the main window's timer, with repaints and keys in
// between, on SDL's dummy video driver. Every allocation is counted, through
// operator new and through the C allocator that SDL and the C library use, on
// the thread that runs the loop.
#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/support/forwarding_backend.h"
#include "app/main_form.h"
#include "platform/application.h"
#include "platform/sdl/sdl_backend.h"

// AddressSanitizer brings its own allocator, which cannot be replaced; its
// build runs this binary only to say so.
#if defined(__SANITIZE_ADDRESS__)
#define SELVANE_COUNTS_ALLOCATIONS 0
#else
#define SELVANE_COUNTS_ALLOCATIONS 1
#endif

namespace {

// Counting happens only while a test asks for it, and only on the thread
// that asked: a thread of a library allocating for itself is not the frames'.
std::atomic<bool> Counting{false};
pthread_t CountedThread;
std::atomic<long> Mallocs{0};
std::atomic<long> News{0};

void StartCounting() {
  Mallocs = 0;
  News = 0;
  CountedThread = pthread_self();
  Counting = true;
}

void StopCounting() { Counting = false; }

}  // namespace

#if SELVANE_COUNTS_ALLOCATIONS

namespace {

bool Counted() { return Counting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), CountedThread); }

}  // namespace

// The C library's own allocator under its internal names: the replacements
// below count, then hand every request on to it, so memory from either side
// can be freed by the other.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
  if (Counted()) ++Mallocs;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  if (Counted()) ++Mallocs;
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
  if (Counted()) ++Mallocs;
  return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  if (Counted()) ++Mallocs;
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  if (Counted()) ++Mallocs;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (Counted()) ++Mallocs;
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}
void* valloc(std::size_t size) noexcept {
  if (Counted()) ++Mallocs;
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
  if (Counted()) ++Mallocs;
  return __libc_pvalloc(size);
}
void free(void* block) noexcept { __libc_free(block); }
}

namespace {

void* NewBlock(std::size_t size) {
  if (Counted()) ++News;
  if (void* block = __libc_malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void* NewAlignedBlock(std::size_t size, std::align_val_t alignment) {
  if (Counted()) ++News;
  if (void* block = __libc_memalign(static_cast<std::size_t>(alignment), size ? size : 1)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new[](std::size_t size) { return NewBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return NewBlock(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return NewBlock(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }

#endif  // SELVANE_COUNTS_ALLOCATIONS

namespace selvane {
namespace {

using platform::TMessageBoxRequest;

#define SKIP_WITHOUT_COUNTING()                                                                  \
  if (!SELVANE_COUNTS_ALLOCATIONS)                                                               \
  GTEST_SKIP() << "AddressSanitizer's allocator replaces the counting one; the Release build " \
                  "counts"

// The counters see what the frames could allocate by: operator new, the C
// allocator called by SDL, and the C library's own allocations.
TEST(WindowAllocation, TheCountersSeeEveryAllocator) {
  SKIP_WITHOUT_COUNTING();
  std::vector<long> mallocs, news;
  const auto measure = [&](const std::function<void()>& allocateAndFree) {
    StartCounting();
    allocateAndFree();
    StopCounting();
    mallocs.push_back(Mallocs);
    news.push_back(News);
  };
  // Through volatile pointers, so that no pair is optimised away.
  measure([] {
    int* volatile block = new int(7);
    delete block;
  });
  measure([] {
    void* volatile block = SDL_malloc(64);
    SDL_free(block);
  });
  measure([] {
    char* volatile copy = SDL_strdup("Selvane");
    SDL_free(copy);
  });
  measure([] {
    char* volatile copy = strdup("Selvane");
    std::free(copy);
  });
  measure([] {
    void* block = nullptr;
    ASSERT_EQ(posix_memalign(&block, 64, 4096), 0);
    void* volatile kept = block;
    std::free(kept);
  });
  EXPECT_EQ(news, (std::vector<long>{1, 0, 0, 0, 0}));
  EXPECT_EQ(mallocs, (std::vector<long>{0, 1, 1, 1, 1}));
}

// The program's own main window on the real toolkit and the SDL backend, the
// program's clock replaced by one that a test drives.
struct TRunningWindow {
  std::uint32_t Reading = 500000;
  int Reads = 0;
  std::vector<TMessageBoxRequest> Boxes;
  // Called at every clock reading, with its number: 1 is the show, n + 1
  // starts the n-th frame.
  std::function<std::uint32_t(int reads)> StepAt;
  std::unique_ptr<platform::TBackend> Sdl = platform::sdl::MakeSdlBackend();
  platform::testing::TForwardingBackend System{*Sdl};

  TRunningWindow() {
    System.RequestResolution = [](std::uint32_t) { return 0u; };
    System.Clock = [this] {
      ++Reads;
      Reading += StepAt(Reads);
      return Reading;
    };
    System.MessageBox = [this](const TMessageBoxRequest& box) {
      Boxes.push_back(box);
      return 0;
    };
  }
};

void PushToWindow(std::uint32_t windowId, SDL_Event event) {
  if (event.type == SDL_WINDOWEVENT) event.window.windowID = windowId;
  if (event.type == SDL_KEYDOWN) event.key.windowID = windowId;
  SDL_PushEvent(&event);
}

SDL_Event Exposure() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  return event;
}

SDL_Event Key(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  return event;
}

TEST(WindowAllocation, FramesRepaintsAndKeysThroughTheEventLoopAllocateNothing) {
  SKIP_WITHOUT_COUNTING();
  // Named explicitly: with no display SDL could pick another driver.
  setenv("SDL_VIDEODRIVER", "dummy", 1);

  // Frames before the count: the first ones fill the whole window, and SDL's
  // event queue keeps the entries it has once made for later events.
  constexpr int WarmFrames = 200;
  constexpr int CountedFrames = 3000;
  TRunningWindow system;
  platform::TApplication Application(system.System);
  Application.Initialize();
  Application.Title = "Selvane";
  TForm1* Form1 = Application.CreateForm<TForm1>();
  int paints = 0;
  auto paint = Form1->OnPaint;
  Form1->OnPaint = [&paints, paint](platform::TObject* sender) {
    ++paints;
    paint(sender);
  };
  long countedMallocs = -1, countedNews = -1;
  int paintsCounted = 0;

  system.StepAt = [&](int reads) -> std::uint32_t {
    if (reads == 1) return 0;  // the show
    const int frame = reads - 1;
    const platform::TWindowHandle window = Form1->Handle();
    // A repaint and a key now and then: the next frame repaints the whole
    // window, and the key does nothing.
    if (frame % 500 == 50) PushToWindow(window, Exposure());
    if (frame % 500 == 250) PushToWindow(window, Key(SDLK_a));
    if (frame == WarmFrames) {
      paintsCounted = paints;
      StartCounting();
    }
    if (frame == WarmFrames + CountedFrames) {
      StopCounting();
      countedMallocs = Mallocs;
      countedNews = News;
      paintsCounted = paints - paintsCounted;
      PushToWindow(window, Key(SDLK_ESCAPE));
    }
    // Frames 1 ms, 16 ms and a second apart, and a pause of ten minutes.
    if (frame % 1000 == 999) return 600000;
    if (frame % 100 == 99) return 1000;
    return frame % 3 == 0 ? 1 : 16;
  };
  Application.Run();
  StopCounting();

  EXPECT_EQ(system.Reads, 1 + WarmFrames + CountedFrames) << "the loop did not end at Esc";
  EXPECT_EQ(paintsCounted, CountedFrames / 500);
  EXPECT_TRUE(system.Boxes.empty());
  EXPECT_EQ(countedNews, 0);
  EXPECT_EQ(countedMallocs, 0);
  RecordProperty("CountedFrames", CountedFrames);
  RecordProperty("Allocations", static_cast<int>(countedNews + countedMallocs));
}

}  // namespace
}  // namespace selvane
