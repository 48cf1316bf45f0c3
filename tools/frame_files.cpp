#include "frame_files.h"

#include <png.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace selvane {

namespace fs = std::filesystem;

std::string PrepareOutputDir(const std::string& dir) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return dir + " is not a directory";
  if (!fs::is_directory(dir, ec) && !fs::create_directories(dir, ec))
    return "cannot create directory " + dir + ": " + ec.message();
  // The only sure test of writability is to write.
  std::string probe = (fs::path(dir) / ".selvane-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) return "cannot write into " + dir + ": " + std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return {};
}

std::string FrameFileName(long long frame, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "frame-%05lld.%s", frame, extension);
  return name;
}

namespace {

std::string Publish(const std::string& temp, const std::string& path) {
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    std::remove(temp.c_str());
    return "cannot write " + path + ": " + why;
  }
  return {};
}

}  // namespace

std::string WriteFramePng(const std::string& path, const TPixelCanvas& canvas) {
  std::vector<png_byte> rgb(ClientWidth * ClientHeight * 3);
  std::size_t at = 0;
  for (TColor c : canvas.Data()) {
    rgb[at++] = static_cast<png_byte>(RedOf(c));
    rgb[at++] = static_cast<png_byte>(GreenOf(c));
    rgb[at++] = static_cast<png_byte>(BlueOf(c));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = ClientWidth;
  image.height = ClientHeight;
  image.format = PNG_FORMAT_RGB;
  const std::string temp = path + ".part";
  if (!png_image_write_to_file(&image, temp.c_str(), 0, rgb.data(), 0, nullptr)) {
    std::remove(temp.c_str());
    return "cannot write " + path + ": " + image.message;
  }
  return Publish(temp, path);
}

std::string WriteFrameRaw(const std::string& path, const TColorGrid& grid) {
  static_assert(std::endian::native == std::endian::little, "raw grids are little-endian");
  const std::string temp = path + ".part";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return "cannot write " + path + ": " + std::strerror(errno);
  const bool written = std::fwrite(grid.Cells, sizeof grid.Cells, 1, file) == 1;
  if (std::fclose(file) != 0 || !written) {
    std::remove(temp.c_str());
    return "cannot write " + path;
  }
  return Publish(temp, path);
}

}  // namespace selvane
