// Starts a program and samples the X display every few milliseconds until a time limit, then
// prints one line per frame: milliseconds since the start, the number of distinct colours on a
// sparse grid of the whole screen, a hash of the whole screen, and for each strip given (say, the
// sidebar) how many of its pixels differ from the strip's last frame (-1: not kept). It measures
// what a person sees without touching the program.
//
// Usage: bench-display-sampler --duration MS [--interval MS] [--area X,Y,W,H]
//        [--strip X,Y,W,H]... [--dump DIR] -- PROGRAM ARGS...
// --area is the part of the screen sampled (all of it by default); strips are inside it.
// --dump saves each frame that differs from the one before as DIR/<ms>.ppm.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Strip {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
// One image in shared memory, refilled by each sample: copying the screen over the X socket
// costs the sampler more CPU than the program under test on a small machine.
class SharedImage {
 public:
  SharedImage(Display* display, int width, int height) : display_(display) {
    const int screen = DefaultScreen(display);
    image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                             ZPixmap, nullptr, &info_, width, height);
    if (image_ == nullptr) return;
    info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                         IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
    info_.readOnly = False;
    attached_ = XShmAttach(display, &info_) != 0;
    // Removed now, so the segment goes with the last detach even if the sampler is killed.
    shmctl(info_.shmid, IPC_RMID, nullptr);
  }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  ~SharedImage() {
    if (attached_) XShmDetach(display_, &info_);
    if (info_.shmaddr != nullptr && info_.shmaddr != reinterpret_cast<char*>(-1)) {
      shmdt(info_.shmaddr);
    }
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
  }
  bool ok() const { return attached_ && image_->bits_per_pixel == 32; }
  // Fills the image from the root window at (x, y).
  bool take(Window root, int x, int y) {
    return XShmGetImage(display_, root, image_, x, y, AllPlanes) != 0;
  }
  const XImage* image() const { return image_; }

 private:
  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo info_{};
  bool attached_ = false;
};

// The display of Xvfb at depth 24 keeps 32 bits a pixel; the pixels are read in place.
std::uint32_t pixel(const XImage* image, int x, int y) {
  std::uint32_t value = 0;
  std::memcpy(&value, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + x * 4,
              sizeof value);
  return value & 0xffffffU;
}

std::uint64_t hash_region(const XImage* image, const Strip& strip) {
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a over whole pixels
  for (int y = strip.y; y < strip.y + strip.height && y < image->height; ++y) {
    for (int x = strip.x; x < strip.x + strip.width && x < image->width; ++x) {
      hash ^= pixel(image, x, y);
      hash *= 1099511628211ULL;
    }
  }
  return hash;
}

std::vector<std::uint32_t> region_pixels(const XImage* image, const Strip& strip) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(strip.width) * strip.height);
  for (int y = strip.y; y < strip.y + strip.height && y < image->height; ++y) {
    for (int x = strip.x; x < strip.x + strip.width && x < image->width; ++x) {
      pixels.push_back(pixel(image, x, y));
    }
  }
  return pixels;
}

std::size_t colours(const XImage* image) {
  std::unordered_set<std::uint32_t> seen;
  for (int y = 0; y < image->height; y += 8) {
    for (int x = 0; x < image->width; x += 8) seen.insert(pixel(image, x, y));
  }
  return seen.size();
}

// Saves a frame as a binary PPM, for looking at what a run showed.
void save_frame(const XImage* image, const std::string& file) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!out) return;
  std::fprintf(out.get(), "P6\n%d %d\n255\n", image->width, image->height);
  std::vector<unsigned char> row(static_cast<std::size_t>(image->width) * 3);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const std::uint32_t value = pixel(image, x, y);
      row[x * 3] = (value >> 16) & 0xff;
      row[x * 3 + 1] = (value >> 8) & 0xff;
      row[x * 3 + 2] = value & 0xff;
    }
    std::fwrite(row.data(), 1, row.size(), out.get());
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: bench-display-sampler --duration MS [--interval MS] [--area X,Y,W,H] "
               "[--strip X,Y,W,H]... "
               "[--dump DIR] -- "
               "PROGRAM ARGS...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long duration_ms = 0;
  long interval_ms = 10;
  std::vector<Strip> strips;
  Strip area;
  std::string dump;
  int first_program_arg = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--" && i + 1 < argc) {
      first_program_arg = i + 1;
      break;
    }
    if (i + 1 >= argc) return usage();
    if (arg == "--duration") {
      duration_ms = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--interval") {
      interval_ms = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--area") {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &area.x, &area.y, &area.width, &area.height) != 4) {
        return usage();
      }
    } else if (arg == "--dump") {
      dump = argv[++i];
    } else if (arg == "--strip") {
      Strip strip;
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &strip.x, &strip.y, &strip.width, &strip.height) !=
          4) {
        return usage();
      }
      strips.push_back(strip);
    } else {
      return usage();
    }
  }
  if (first_program_arg < 0 || duration_ms <= 0 || interval_ms <= 0) return usage();

  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "bench-display-sampler: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display.get());
  XWindowAttributes attributes{};
  XGetWindowAttributes(display.get(), root, &attributes);
  if (area.width <= 0 || area.height <= 0) area = Strip{0, 0, attributes.width, attributes.height};
  const Strip screen_area{0, 0, area.width, area.height};
  SharedImage shared(display.get(), area.width, area.height);
  if (!shared.ok()) {
    std::fprintf(stderr, "bench-display-sampler: no shared-memory images on this display\n");
    return 1;
  }

  struct Frame {
    double ms;
    std::size_t colours;
    std::uint64_t screen;
    std::vector<std::uint64_t> strips;
  };
  std::vector<Frame> frames;
  // The pixels of each distinct picture of each strip, to count afterwards how far each frame's
  // strip is from the settled one (a caret or a focus ring should not count as unsettled).
  std::vector<std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>> strip_pixels(
      strips.size());

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execvp(argv[first_program_arg], argv + first_program_arg);
    std::perror("exec");
    _exit(127);
  }

  const auto deadline = start + std::chrono::milliseconds(duration_ms);
  auto next = start;
  std::uint64_t previous = 0;
  while (Clock::now() < deadline) {
    const auto taken = Clock::now();
    if (shared.take(root, area.x, area.y)) {
      const XImage* image = shared.image();
      Frame frame{std::chrono::duration<double, std::milli>(taken - start).count(),
                  colours(image),
                  hash_region(image, screen_area),
                  {}};
      for (std::size_t i = 0; i < strips.size(); ++i) {
        const std::uint64_t hash = hash_region(image, strips[i]);
        frame.strips.push_back(hash);
        if (!strip_pixels[i].contains(hash) && strip_pixels[i].size() < 500) {
          strip_pixels[i].emplace(hash, region_pixels(image, strips[i]));
        }
      }
      if (!dump.empty() && frame.screen != previous) {
        save_frame(image, dump + "/" + std::to_string(static_cast<long>(frame.ms)) + ".ppm");
      }
      previous = frame.screen;
      frames.push_back(std::move(frame));
    }
    next += std::chrono::milliseconds(interval_ms);
    if (next > Clock::now()) std::this_thread::sleep_until(next);
  }
  kill(child, SIGTERM);

  for (const Frame& frame : frames) {
    std::printf("%.1f %zu %016llx", frame.ms, frame.colours,
                static_cast<unsigned long long>(frame.screen));
    for (std::size_t i = 0; i < strips.size(); ++i) {
      const auto& settled = strip_pixels[i][frames.back().strips[i]];
      const auto found = strip_pixels[i].find(frame.strips[i]);
      long differing = -1;
      if (found != strip_pixels[i].end() && found->second.size() == settled.size()) {
        differing = 0;
        for (std::size_t p = 0; p < settled.size(); ++p)
          differing += found->second[p] != settled[p];
      }
      std::printf(" %ld", differing);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}
