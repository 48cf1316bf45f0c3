// selvane-arm-seeds: works out the arm table's seeds, what it costs
// correctly rounded arithmetic to know (what each cell is, each crest, each
// radius's levels and distances), as the program would, and writes them as
// C++ source defining BuiltArmSeeds, which the build compiles into the scene.
//
//   selvane-arm-seeds FILE
//
// Every value is written as a literal of its type, doubles as hexadecimal
// floating-point, so the compiler of any target reads back the very bits, and
// a build for another machine may use the build machine's program.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "scene/exact.h"
#include "scene/frame_cache.h"
#include "scene/scene.h"

using namespace selvane;

namespace {

template <class T, class Write>
void WriteList(std::FILE* out, const char* declaration, const std::vector<T>& items, int perLine, Write&& write) {
  std::fprintf(out, "%s = {", declaration);
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::fputs(k % static_cast<std::size_t>(perLine) == 0 ? "\n  " : " ", out);
    write(items[k]);
    std::fputc(',', out);
  }
  std::fprintf(out, "\n};\n\n");
}

void WriteSeeds(std::FILE* out, const TArmThresholds& arms) {
  std::vector<std::uint16_t> kinds;
  std::vector<TTurns> crests, distances;
  std::vector<TArmThresholds::TRadial> radials;
  arms.SeedsOf(kinds, crests, radials, distances);
  std::fprintf(out,
               "// Made by selvane-arm-seeds when the program was built: the arm table's seeds.\n"
               "#include \"scene/arm_seeds.h\"\n\n"
               "namespace selvane {\n\n"
               "namespace {\n\n");
  auto turns = [out](TTurns t) { std::fprintf(out, "%uu", t); };
  WriteList(out, "constexpr std::uint16_t Kinds[]", kinds, 16, [out](std::uint16_t k) { std::fprintf(out, "%u", k); });
  WriteList(out, "constexpr TTurns Crests[]", crests, 8, turns);
  WriteList(out, "constexpr TArmThresholds::TRadial Radials[]", radials, 4, [out](const TArmThresholds::TRadial& r) {
    std::fprintf(out, "{%d, %d}", r.LowLevel, r.HighLevel);
  });
  WriteList(out, "constexpr TTurns Distances[]", distances, 8, turns);
  std::fprintf(out,
               "}  // namespace\n\n"
               "constinit const TArmThresholds::TSeeds BuiltArmSeeds = {\n"
               "  .TiltCos = %a,\n  .AxisCos = %a,\n  .AxisSin = %a,\n"
               "  .Kinds = Kinds,\n  .KindCount = %zu,\n"
               "  .Crests = Crests,\n  .CrestCount = %zu,\n"
               "  .Radials = Radials,\n  .RadialCount = %zu,\n"
               "  .Distances = Distances,\n  .DistanceCount = %zu,\n"
               "};\n\n}  // namespace selvane\n",
               arms.TiltCos, arms.AxisCos, arms.AxisSin, kinds.size(), crests.size(), radials.size(), distances.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: selvane-arm-seeds FILE\n");
    return 2;
  }
  UseExtendedRounding();
  auto scene = std::make_unique<TScene>();
  scene->Prepare();
  auto cache = std::make_unique<TFrameCache>();
  cache->Prepare(*scene);
  // A table that did not fit its capacities is a change to the program that
  // the capacities must follow.
  if (!cache->Thresholds.Ready) {
    std::fprintf(stderr, "selvane-arm-seeds: the arm thresholds do not fit their capacities\n");
    return 1;
  }
  // Written whole under another name, then renamed, so a build that stops
  // half way leaves no half a file that looks made.
  const std::string path = argv[1], part = path + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (!out) {
    std::perror(part.c_str());
    return 1;
  }
  WriteSeeds(out, cache->Thresholds);
  if (std::fclose(out) != 0 || std::rename(part.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
