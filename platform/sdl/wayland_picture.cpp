// The window's picture on a Wayland compositor, through libwayland-client on
// the connection and surface of SDL's window (SDL_GetWindowWMInfo).
//
// Two surfaces make the window. SDL's own, the window's top surface, gets one
// black buffer of the window's size each time the window is shown or resized:
// so the window has its size, and takes the keyboard and the pointer as SDL
// expects. Above it a sub-surface of ours, which takes no input, carries the
// picture. The picture does not go on SDL's surface itself because SDL 2.26
// damages the whole of that surface at each of its frame callbacks, which
// would make every hand-over a whole window for the compositor to take in;
// SDL's surface is committed only when it is shown or resized, so its
// callbacks come once each time.
//
// Objects of ours get their events on SDL's queue: SDL's pump, whichever
// wait runs it, dispatches our frame callbacks and buffer releases, and a
// picture held back goes from there.
#include "platform/sdl/wayland_picture.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/sdl/wayland_display.h"
#include "platform/sdl/wayland_scale.h"

namespace selvane::platform::sdl {

namespace {

// One on the screen, one the compositor may not have let go of yet, one to
// write: a compositor that keeps more waits for its releases.
constexpr std::size_t MaxBuffers = 3;
// Rectangles kept apart before they go as the one rectangle round them all:
// while the compositor asks for no picture (the window is not seen), what
// changed is remembered in bounded memory.
constexpr std::size_t MaxRects = 64;

void Add(std::vector<SDL_Rect>& rects, const SDL_Rect& rect) {
  if (rects.size() >= MaxRects) {
    SDL_Rect all = rects.front();
    for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
    SDL_UnionRect(&all, &rect, &all);
    rects.assign(1, all);
    return;
  }
  rects.push_back(rect);
}

// A buffer of the compositor's in memory shared with it: an anonymous file,
// mapped here only when pixels are to be written (out: nullptr to leave it
// unmapped, all black).
wl_buffer* SharedBuffer(wl_shm* shm, int width, int height, std::uint32_t** pixels) {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const int fd = memfd_create("selvane-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  wl_buffer* buffer = nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    // The compositor maps the file too: it must never shrink under it.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    void* mapped = nullptr;
    if (pixels) {
      mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (mapped == MAP_FAILED) mapped = nullptr;
    }
    if (!pixels || mapped) {
      wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
      buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
      // The buffer keeps the memory; the pool is not needed again.
      wl_shm_pool_destroy(pool);
      if (pixels) *pixels = static_cast<std::uint32_t*>(mapped);
    }
  }
  close(fd);
  return buffer;
}

}  // namespace

struct TWaylandPicture::TState {
  struct TBuffer {
    TState* Owner = nullptr;
    wl_buffer* Buffer = nullptr;
    std::uint32_t* Pixels = nullptr;
    std::size_t Bytes = 0;
    // The compositor may read it until it lets go.
    bool Busy = false;
    // What of the picture it lacks: all of it, or these rectangles.
    bool Whole = true;
    std::vector<SDL_Rect> Stale;
  };

  struct TOutput {
    TState* Owner = nullptr;
    wl_output* Output = nullptr;
    std::uint32_t Name = 0;
    int Scale = 1;
  };

  Uint32 WindowId = 0;
  wl_display* Display = nullptr;
  wl_surface* Parent = nullptr;  // SDL's

  wl_registry* Registry = nullptr;
  wl_compositor* Compositor = nullptr;
  std::uint32_t CompositorVersion = 0;
  wl_subcompositor* Subcompositor = nullptr;
  wl_shm* Shm = nullptr;
  std::vector<std::unique_ptr<TOutput>> Outputs;
  std::vector<const TOutput*> Entered;

  wl_surface* Surface = nullptr;
  wl_subsurface* Sub = nullptr;
  SDL_Surface* Picture = nullptr;
  int Width = 0;
  int Height = 0;
  int Scale = 1;
  std::vector<std::unique_ptr<TBuffer>> Buffers;
  bool BufferFailed = false;
  // The black buffer of SDL's surface, and whether it is still to go there.
  wl_buffer* Backing = nullptr;
  bool BackingDue = true;

  bool Shown = false;
  // Changed since the last commit: the damage of the next.
  std::vector<SDL_Rect> Held;
  // The compositor has not asked for the next picture yet.
  wl_callback* Frame = nullptr;

  ~TState() {
    SDL_DelEventWatch(Watch, this);
    ForgetFrame();
    DropBuffers();
    if (Backing) wl_buffer_destroy(Backing);
    if (Sub) wl_subsurface_destroy(Sub);
    if (Surface) wl_surface_destroy(Surface);
    if (Picture) SDL_FreeSurface(Picture);
    for (const auto& output : Outputs) wl_output_destroy(output->Output);
    if (Shm) wl_shm_destroy(Shm);
    if (Subcompositor) wl_subcompositor_destroy(Subcompositor);
    if (Compositor) wl_compositor_destroy(Compositor);
    if (Registry) wl_registry_destroy(Registry);
  }

  void ForgetFrame() {
    if (Frame) wl_callback_destroy(Frame);
    Frame = nullptr;
  }

  void DropBuffers() {
    // A buffer the compositor still holds may go: its memory is never
    // written again, and the compositor keeps its own mapping.
    for (const auto& buffer : Buffers) {
      wl_buffer_destroy(buffer->Buffer);
      munmap(buffer->Pixels, buffer->Bytes);
    }
    Buffers.clear();
  }

  void HoldWhole() { Held.assign(1, SDL_Rect{0, 0, Width, Height}); }

  // A buffer to write, made when none is free and there is room for one;
  // nothing while the compositor holds them all.
  TBuffer* FreeBuffer() {
    for (const auto& buffer : Buffers) {
      if (!buffer->Busy) return buffer.get();
    }
    if (Buffers.size() >= MaxBuffers) return nullptr;
    auto buffer = std::make_unique<TBuffer>();
    buffer->Owner = this;
    buffer->Buffer = SharedBuffer(Shm, Width * Scale, Height * Scale, &buffer->Pixels);
    if (!buffer->Buffer) {
      BufferFailed = true;
      return nullptr;
    }
    BufferFailed = false;
    buffer->Bytes = static_cast<std::size_t>(Width * Scale) * static_cast<std::size_t>(Height * Scale) * 4;
    wl_buffer_add_listener(buffer->Buffer, &BufferListener, buffer.get());
    Buffers.push_back(std::move(buffer));
    return Buffers.back().get();
  }

  // Copies a rectangle of the picture into the buffer, each pixel a Scale
  // by Scale block.
  void Copy(TBuffer& buffer, const SDL_Rect& r) const {
    const int k = Scale;
    const std::size_t pitch = static_cast<std::size_t>(Width) * k;
    const auto* from = static_cast<const std::uint8_t*>(Picture->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
      const auto* source =
          reinterpret_cast<const std::uint32_t*>(from + static_cast<std::size_t>(y) * Picture->pitch) + r.x;
      std::uint32_t* target =
          buffer.Pixels + static_cast<std::size_t>(y) * k * pitch + static_cast<std::size_t>(r.x) * k;
      if (k == 1) {
        std::memcpy(target, source, static_cast<std::size_t>(r.w) * 4);
        continue;
      }
      for (int x = 0; x < r.w; ++x) std::fill_n(target + static_cast<std::size_t>(x) * k, k, source[x]);
      for (int row = 1; row < k; ++row) {
        std::memcpy(target + row * pitch, target, static_cast<std::size_t>(r.w) * k * 4);
      }
    }
  }

  // What is held goes to the compositor, if it wants a picture and a buffer
  // is free; otherwise its frame callback or a buffer's release brings it.
  void Commit() {
    if (!Shown || Frame || Held.empty() || !Picture) return;
    TBuffer* buffer = FreeBuffer();
    if (!buffer) return;
    if (buffer->Whole) {
      Copy(*buffer, SDL_Rect{0, 0, Width, Height});
    } else {
      for (const SDL_Rect& r : buffer->Stale) Copy(*buffer, r);
    }
    buffer->Whole = false;
    buffer->Stale.clear();
    wl_surface_attach(Surface, buffer->Buffer, 0, 0);
    for (const SDL_Rect& r : Held) {
      if (CompositorVersion >= 4) {
        wl_surface_damage_buffer(Surface, r.x * Scale, r.y * Scale, r.w * Scale, r.h * Scale);
      } else {
        wl_surface_damage(Surface, r.x, r.y, r.w, r.h);
      }
    }
    Held.clear();
    Frame = wl_surface_frame(Surface);
    wl_callback_add_listener(Frame, &FrameListener, this);
    wl_surface_commit(Surface);
    buffer->Busy = true;
    if (BackingDue) {
      // SDL's surface at the window's size, mapping the window with the
      // picture above it.
      if (!Backing) Backing = SharedBuffer(Shm, Width, Height, nullptr);
      if (Backing) {
        wl_surface_attach(Parent, Backing, 0, 0);
        wl_surface_damage(Parent, 0, 0, Width, Height);
        wl_surface_commit(Parent);
        BackingDue = false;
      }
    }
  }

  void Rescale() {
    std::vector<int> entered, all;
    for (const TOutput* output : Entered) entered.push_back(output->Scale);
    for (const auto& output : Outputs) all.push_back(output->Scale);
    const int scale = CompositorVersion >= 3 ? WaylandWindowScale(entered, all) : 1;
    if (scale == Scale) return;
    Scale = scale;
    DropBuffers();
    // (A compositor older than version 3 has no buffer scale: 1.)
    if (CompositorVersion >= 3) wl_surface_set_buffer_scale(Surface, Scale);
    if (Picture) HoldWhole();
    Commit();
  }

  // SDL shows a window by making it anew for the compositor, and hides it by
  // taking its buffer away: shown, it is brought back whole at the next
  // hand-over.
  static int Watch(void* self, SDL_Event* event) {
    auto* s = static_cast<TState*>(self);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != s->WindowId) return 1;
    if (event->window.event == SDL_WINDOWEVENT_SHOWN) {
      s->Shown = true;
      s->BackingDue = true;
      s->ForgetFrame();
      s->HoldWhole();
    } else if (event->window.event == SDL_WINDOWEVENT_HIDDEN) {
      s->Shown = false;
      s->ForgetFrame();
    }
    return 1;
  }

  static void Global(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* s = static_cast<TState*>(self);
    const std::string_view kind(interface);
    if (kind == wl_compositor_interface.name && !s->Compositor) {
      s->CompositorVersion = std::min<std::uint32_t>(version, 4);
      s->Compositor =
          static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, s->CompositorVersion));
    } else if (kind == wl_subcompositor_interface.name && !s->Subcompositor) {
      s->Subcompositor =
          static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (kind == wl_shm_interface.name && !s->Shm) {
      s->Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == wl_output_interface.name && version >= 2) {
      auto output = std::make_unique<TOutput>();
      output->Owner = s;
      output->Name = name;
      output->Output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
      wl_output_add_listener(output->Output, &OutputListener, output.get());
      s->Outputs.push_back(std::move(output));
    }
  }

  static void GlobalRemove(void* self, wl_registry*, std::uint32_t name) {
    auto* s = static_cast<TState*>(self);
    const auto gone =
        std::find_if(s->Outputs.begin(), s->Outputs.end(), [name](const auto& o) { return o->Name == name; });
    if (gone == s->Outputs.end()) return;
    std::erase(s->Entered, gone->get());
    wl_output_destroy((*gone)->Output);
    s->Outputs.erase(gone);
    if (s->Surface) s->Rescale();
  }

  const TOutput* Ours(wl_output* output) const {
    for (const auto& o : Outputs) {
      if (o->Output == output) return o.get();
    }
    // One of SDL's own objects for the same output: the compositor tells
    // each of them.
    return nullptr;
  }

  static void Enter(void* self, wl_surface*, wl_output* output) {
    auto* s = static_cast<TState*>(self);
    if (const TOutput* o = s->Ours(output);
        o && std::find(s->Entered.begin(), s->Entered.end(), o) == s->Entered.end()) {
      s->Entered.push_back(o);
      s->Rescale();
    }
  }

  static void Leave(void* self, wl_surface*, wl_output* output) {
    auto* s = static_cast<TState*>(self);
    if (const TOutput* o = s->Ours(output)) {
      std::erase(s->Entered, o);
      s->Rescale();
    }
  }

  static void OutputScale(void* self, wl_output*, std::int32_t factor) { static_cast<TOutput*>(self)->Scale = factor; }

  static void OutputDone(void* self, wl_output*) {
    TState* s = static_cast<TOutput*>(self)->Owner;
    if (s->Surface) s->Rescale();
  }

  static void Released(void* self, wl_buffer*) {
    auto* buffer = static_cast<TBuffer*>(self);
    buffer->Busy = false;
    buffer->Owner->Commit();
  }

  static void FrameDone(void* self, wl_callback* callback, std::uint32_t) {
    auto* s = static_cast<TState*>(self);
    wl_callback_destroy(callback);
    s->Frame = nullptr;
    s->Commit();
  }

  static void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             const char*, const char*, std::int32_t) {}
  static void OutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}

  static constexpr wl_registry_listener RegistryListener{Global, GlobalRemove};
  // (name and description come from version 4 on; version 2 is bound.)
  static constexpr wl_output_listener OutputListener{OutputGeometry, OutputMode, OutputDone,
                                                     OutputScale,    nullptr,    nullptr};
  static constexpr wl_surface_listener SurfaceListener{Enter, Leave};
  static constexpr wl_buffer_listener BufferListener{Released};
  static constexpr wl_callback_listener FrameListener{FrameDone};
};

TWaylandPicture::TWaylandPicture(std::unique_ptr<TState> state) : State_(std::move(state)) {}

TWaylandPicture::~TWaylandPicture() = default;

std::unique_ptr<TWaylandPicture> TWaylandPicture::Make(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  auto state = std::make_unique<TState>();
  TState& s = *state;
  s.WindowId = SDL_GetWindowID(window);
  s.Display = info.info.wl.display;
  s.Parent = info.info.wl.surface;

  // The compositor's globals and what its outputs tell, on a queue of our
  // own, so that nothing of SDL's is dispatched here; then everything goes
  // to SDL's queue.
  wl_event_queue* queue = wl_display_create_queue(s.Display);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(s.Display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  s.Registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_registry_add_listener(s.Registry, &TState::RegistryListener, &s);
  const bool answered =
      wl_display_roundtrip_queue(s.Display, queue) >= 0 && wl_display_roundtrip_queue(s.Display, queue) >= 0;
  wl_display_dispatch_queue_pending(s.Display, queue);
  const auto toSdl = [](void* proxy) {
    if (proxy) wl_proxy_set_queue(static_cast<wl_proxy*>(proxy), nullptr);
  };
  toSdl(s.Registry);
  toSdl(s.Compositor);
  toSdl(s.Subcompositor);
  toSdl(s.Shm);
  for (const auto& output : s.Outputs) toSdl(output->Output);
  wl_event_queue_destroy(queue);
  if (!answered || !s.Compositor || !s.Subcompositor || !s.Shm) return nullptr;

  s.Surface = wl_compositor_create_surface(s.Compositor);
  wl_surface_add_listener(s.Surface, &TState::SurfaceListener, &s);
  s.Sub = wl_subcompositor_get_subsurface(s.Subcompositor, s.Surface, s.Parent);
  wl_subsurface_set_position(s.Sub, 0, 0);
  // Its pictures go on its own commits, not SDL's surface's.
  wl_subsurface_set_desync(s.Sub);
  // Keys and the pointer go to SDL's surface beneath.
  wl_region* nowhere = wl_compositor_create_region(s.Compositor);
  wl_surface_set_input_region(s.Surface, nowhere);
  wl_region_destroy(nowhere);
  s.Scale = 0;  // whatever the outputs say is news
  s.Rescale();

  s.Shown = (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
  SDL_AddEventWatch(TState::Watch, &s);
  EndOnLostCompositor(s.Display);
  return std::unique_ptr<TWaylandPicture>(new TWaylandPicture(std::move(state)));
}

SDL_Surface* TWaylandPicture::Surface(int width, int height) {
  TState& s = *State_;
  if (s.Picture && s.Picture->w == width && s.Picture->h == height) return s.Picture;
  if (s.Picture) SDL_FreeSurface(s.Picture);
  s.Picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
  if (!s.Picture) return nullptr;
  s.Width = width;
  s.Height = height;
  s.DropBuffers();
  if (s.Backing) wl_buffer_destroy(s.Backing);
  s.Backing = nullptr;
  s.BackingDue = true;
  // Opaque: the compositor draws nothing of what lies beneath.
  wl_region* whole = wl_compositor_create_region(s.Compositor);
  wl_region_add(whole, 0, 0, width, height);
  wl_surface_set_opaque_region(s.Surface, whole);
  wl_region_destroy(whole);
  s.HoldWhole();
  return s.Picture;
}

bool TWaylandPicture::HandOver(const SDL_Rect* rects, int count) {
  TState& s = *State_;
  if (!s.Picture) return false;
  const SDL_Rect all{0, 0, s.Width, s.Height};
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&rects[i], &all, &r)) continue;
    Add(s.Held, r);
    for (const auto& buffer : s.Buffers) {
      if (!buffer->Whole) Add(buffer->Stale, r);
    }
  }
  s.Commit();
  return !s.BufferFailed;
}

}  // namespace selvane::platform::sdl
