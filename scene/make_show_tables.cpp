// selvane-show-tables: works out show time as the program would (the disc
// orientation, the star table, the arm thresholds) and writes it as C++
// source defining BuiltShowTables, which the build compiles into the scene.
//
//   selvane-show-tables FILE
//
// Every value is written as a literal of its type, doubles as hexadecimal
// floating-point, so the compiler of any target reads back the very bits, and
// a build for another machine may use the build machine's program.
#include <cstdio>
#include <memory>
#include <string>

#include "scene/exact.h"
#include "scene/frame_cache.h"
#include "scene/scene.h"

using namespace selvane;

namespace {

void WriteTables(std::FILE* out, const TScene& scene, const TArmThresholds& arms) {
  std::fprintf(out,
               "// Made by selvane-show-tables when the program was built: show time worked out.\n"
               "#include \"scene/show_tables.h\"\n\n"
               "namespace selvane {\n\n"
               "constinit const TShowTables BuiltShowTables = {\n");
  std::fprintf(out, "  .TiltCos = %a,\n  .AxisCos = %a,\n  .AxisSin = %a,\n", scene.TiltCos, scene.AxisCos,
               scene.AxisSin);
  std::fprintf(out, "  .RandomState = %uu,\n  .Stars = {\n", scene.RandomState);
  for (int i = 0; i <= StarCount; ++i) {
    const TStar& s = scene.Stars[i];
    std::fprintf(out, "    {%d, %d, %d, %d, %d},\n", s.X, s.Y, s.Z, s.Range, s.Color);
  }
  std::fprintf(out, "  },\n  .Thresholds = {\n");
  std::fprintf(out, "    .Ready = %s,\n    .TiltCos = %a,\n    .AxisCos = %a,\n    .AxisSin = %a,\n",
               arms.Ready ? "true" : "false", arms.TiltCos, arms.AxisCos, arms.AxisSin);
  std::fprintf(out, "    .Rows = {\n");
  for (const TDiscRow& r : arms.Rows)
    std::fprintf(out, "      {%s, %s, %d, %d, %d, %d},\n", r.MeetsDisc ? "true" : "false", r.MeetsCore ? "true" : "false",
                 r.DiscFirst, r.DiscLast, r.CoreFirst, r.CoreLast);
  std::fprintf(out, "    },\n    .RowBase = {");
  for (int k = 0; k < GridSize; ++k) std::fprintf(out, "%s%d,", k % 16 == 0 ? "\n      " : " ", arms.RowBase[k]);
  std::fprintf(out, "\n    },\n    .CellCount = %d,\n    .Cells = {\n", arms.CellCount);
  for (int i = 0; i < arms.CellCount; ++i) {
    const TArmThresholds::TCell& c = arms.Cells[i];
    std::fprintf(out, "      {%uu, %d, %d, %d, %d, {", c.Crest, c.LowLevel, c.HighLevel, c.Row, c.Col);
    for (int k = 0; k < TArmThresholds::MaxThresholds; ++k) std::fprintf(out, "%s%uu", k ? ", " : "", c.Distances[k]);
    std::fprintf(out, "}},\n");
  }
  std::fprintf(out, "    },\n    .BucketStart = {");
  for (int k = 0; k <= TArmThresholds::BucketCount; ++k)
    std::fprintf(out, "%s%uu,", k % 12 == 0 ? "\n      " : " ", arms.BucketStart[k]);
  std::fprintf(out, "\n    },\n    .Crossings = {");
  const unsigned crossings = arms.BucketStart[TArmThresholds::BucketCount];
  for (unsigned k = 0; k < crossings; ++k) std::fprintf(out, "%s%u,", k % 16 == 0 ? "\n      " : " ", arms.Crossings[k]);
  std::fprintf(out, "\n    },\n  },\n};\n\n}  // namespace selvane\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: selvane-show-tables FILE\n");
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
    std::fprintf(stderr, "selvane-show-tables: the arm thresholds do not fit their capacities\n");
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
  WriteTables(out, *scene, cache->Thresholds);
  if (std::fclose(out) != 0 || std::rename(part.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
