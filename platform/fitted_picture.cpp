// Fitting the fixed picture into a window's areas: the layout of each area,
// the scaled fills, and the shrunk pixels worked out from what changed.
#include "platform/fitted_picture.h"

#include <algorithm>
#include <climits>

namespace selvane::platform {

namespace {

// Left of a row with no changed column: every real column is smaller, so the first std::min in
// Fill takes the fill's left edge, and with Right 0 the span stays empty until then.
constexpr int NoColumn = INT_MAX;

}  // namespace

// Room for MaxAreas entries up front; Layout never keeps more than that.
TFittedPicture::TFittedPicture(int width, int height) : Width_(width), Height_(height) {
  Placements_.reserve(MaxAreas);
  AreaShrinks_.reserve(MaxAreas);
}

void TFittedPicture::Layout(std::span<const TRect> areas) {
  Placements_.clear();
  AreaShrinks_.clear();
  AnyShrunk_ = false;
  // A window resized again and again would pile them up.
  if (Shrinks_.size() > 2 * MaxAreas) Shrinks_.clear();
  for (const TRect& area : areas) {
    if (static_cast<int>(Placements_.size()) == MaxAreas) break;
    const int width = area.Right - area.Left, height = area.Bottom - area.Top;
    // An empty area, or an empty picture, gets no placement; this also keeps the divisions below
    // from dividing by zero.
    if (width <= 0 || height <= 0 || Width_ <= 0 || Height_ <= 0) continue;
    TPlacement placement;
    placement.Area = area;
    TShrinkPair shrinks{-1, -1};
    // E.g. a 1200 by 900 area for a 400 by 400 picture: Scale is min(3, 2) = 2, an 800 by 800
    // picture placed 200 pixels in from the left and 50 from the top.
    if (width >= Width_ && height >= Height_) {
      placement.Scale = std::min(width / Width_, height / Height_);
      placement.Width = Width_ * placement.Scale;
      placement.Height = Height_ * placement.Scale;
    } else {
      // The smaller of the two ratios, as a fraction: width / Width_ when
      // width * Height_ <= height * Width_.
      const bool byWidth = static_cast<long long>(width) * Height_ <= static_cast<long long>(height) * Width_;
      // E.g. a 300 by 200 area for 400 by 400: 300 * 400 > 200 * 400, so the height rules, Num 200
      // and Den 400, and each side shrinks to 200 pixels, placed 50 in from the left.
      placement.Num = byWidth ? width : height;
      placement.Den = byWidth ? Width_ : Height_;
      shrinks.Across = ShrinkFor(Width_, placement.Num, placement.Den);
      shrinks.Down = ShrinkFor(Height_, placement.Num, placement.Den);
      // ShrinkFor may grow Shrinks_, so the area keeps indices, and the sizes are read only after
      // both calls.
      placement.Width = Shrinks_[static_cast<std::size_t>(shrinks.Across)].Size;
      placement.Height = Shrinks_[static_cast<std::size_t>(shrinks.Down)].Size;
      AnyShrunk_ = true;
    }
    placement.Left = area.Left + (width - placement.Width) / 2;
    placement.Top = area.Top + (height - placement.Height) / 2;
    Placements_.push_back(placement);
    AreaShrinks_.push_back(shrinks);
  }
  if (AnyShrunk_) {
    // Made once, at the first shrunk layout; what it holds is drawn again
    // whole after any layout.
    const std::size_t pixels = static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_);
    // A picture of the right size is kept across layouts, so what was filled earlier still feeds
    // the averages; a new one starts at 0 in every pixel.
    if (Pixels_.size() != pixels) Pixels_.assign(pixels, 0);
    if (Changed_.size() != static_cast<std::size_t>(Height_)) Changed_.assign(static_cast<std::size_t>(Height_), TSpan{NoColumn, 0});
    int widest = 0;
    for (const TPlacement& placement : Placements_) widest = std::max(widest, placement.Width);
    // FlushShrunk writes Row_ at shrunk columns below the placement's width, so it must be as wide
    // as the widest one.
    if (Row_.size() < static_cast<std::size_t>(widest)) Row_.resize(static_cast<std::size_t>(widest));
  }
  // Marks made before the layout are dropped, and Height_ above 0 makes the changed row range
  // empty.
  for (TSpan& row : Changed_) row = TSpan{NoColumn, 0};
  ChangedTop_ = Height_;
  ChangedBottom_ = 0;
}

int TFittedPicture::ShrinkFor(int length, int num, int den) {
  for (std::size_t i = 0; i < Shrinks_.size(); ++i) {
    const TShrink& known = Shrinks_[i];
    if (known.Length == length && known.Num == num && known.Den == den) return static_cast<int>(i);
  }
  TShrink shrink;
  shrink.Length = length;
  shrink.Num = num;
  shrink.Den = den;
  // Whole shrunk pixels only: a last one that the picture covers in part
  // would come out darker than its neighbours.
  shrink.Size = static_cast<int>(static_cast<long long>(length) * num / den);
  shrink.First.resize(static_cast<std::size_t>(shrink.Size));
  shrink.Offsets.resize(static_cast<std::size_t>(shrink.Size) + 1);
  for (int out = 0; out < shrink.Size; ++out) {
    const long long begin = static_cast<long long>(out) * den, end = begin + den;
    const int first = static_cast<int>(begin / num);
    shrink.First[static_cast<std::size_t>(out)] = first;
    shrink.Offsets[static_cast<std::size_t>(out)] = static_cast<int>(shrink.Weights.size());
    // With Num 200 and Den 400, shrunk pixel 0 spans [0, 400): picture pixel 0 gives [0, 200) and
    // pixel 1 [200, 400), weights 200 and 200, adding up to Den.
    for (int x = first; x < length && static_cast<long long>(x) * num < end; ++x) {
      const long long from = std::max(begin, static_cast<long long>(x) * num);
      const long long to = std::min(end, static_cast<long long>(x + 1) * num);
      shrink.Weights.push_back(static_cast<std::int32_t>(to - from));
    }
  }
  // The closing offset lets every shrunk pixel, the last included, count its weights as Offsets[i
  // + 1] - Offsets[i].
  shrink.Offsets[static_cast<std::size_t>(shrink.Size)] = static_cast<int>(shrink.Weights.size());
  Shrinks_.push_back(std::move(shrink));
  return static_cast<int>(Shrinks_.size()) - 1;
}

void TFittedPicture::Fill(const TRect& rect, TColor color, TPaintCanvas& window) {
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, Width_);
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, Height_);
  if (left >= right || top >= bottom) return;
  bool brushSet = false;
  for (const TPlacement& p : Placements_) {
    // Shrunk areas are not drawn here; they are only marked below and drawn by Flush.
    if (p.Scale == 0) continue;
    // The brush is set once, and only when some area is scaled, so an all-shrunk layout sends
    // nothing to the window here.
    if (!brushSet) {
      window.SetBrushColor(color);
      brushSet = true;
    }
    window.FillRect(TRect{p.Left + left * p.Scale, p.Top + top * p.Scale, p.Left + right * p.Scale,
                          p.Top + bottom * p.Scale});
  }
  // Pixels_ and Changed_ are sized only when an area is shrunk; without one there is nothing to
  // record.
  if (!AnyShrunk_) return;
  for (int y = top; y < bottom; ++y) {
    TColor* row = &Pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width_)];
    std::fill(row + left, row + right, color);
    TSpan& changed = Changed_[static_cast<std::size_t>(y)];
    changed.Left = std::min(changed.Left, left);
    changed.Right = std::max(changed.Right, right);
  }
  ChangedTop_ = std::min(ChangedTop_, top);
  ChangedBottom_ = std::max(ChangedBottom_, bottom);
}

void TFittedPicture::Flush(TPaintCanvas& window) {
  if (!AnyShrunk_ || ChangedTop_ >= ChangedBottom_) return;
  for (std::size_t i = 0; i < Placements_.size(); ++i) {
    if (Placements_[i].Scale == 0) FlushShrunk(Placements_[i], AreaShrinks_[i], window);
  }
  // Only rows inside the changed range can hold marks, so only they are reset.
  for (int y = ChangedTop_; y < ChangedBottom_; ++y) Changed_[static_cast<std::size_t>(y)] = TSpan{NoColumn, 0};
  ChangedTop_ = Height_;
  ChangedBottom_ = 0;
}

void TFittedPicture::FlushShrunk(const TPlacement& p, TShrinkPair shrinks, TPaintCanvas& window) {
  const TShrink& across = Shrinks_[static_cast<std::size_t>(shrinks.Across)];
  const TShrink& down = Shrinks_[static_cast<std::size_t>(shrinks.Down)];
  // The shrunk rows that the changed picture rows reach: picture row y
  // covers [y * Num, (y + 1) * Num), shrunk row Y [Y * Den, (Y + 1) * Den).
  const auto firstTouched = [](int from, const TShrink& s) {
    // Floor for the first shrunk pixel and ceiling for the one past the last; e.g. with Num 200
    // and Den 400, changed rows 3 to 5 reach shrunk rows 1 to 3 (3 * 200 / 400 = 1, 1399 / 400 =
    // 3).
    return static_cast<int>(static_cast<long long>(from) * s.Num / s.Den);
  };
  const auto pastTouched = [](int to, const TShrink& s) {
    return static_cast<int>((static_cast<long long>(to) * s.Num + s.Den - 1) / s.Den);
  };
  const int rowFrom = firstTouched(ChangedTop_, down);
  // Clamped to Size, since a partly covered last shrunk pixel was dropped in ShrinkFor.
  const int rowTo = std::min(pastTouched(ChangedBottom_, down), down.Size);
  for (int y = rowFrom; y < rowTo; ++y) {
    // The changed columns of the picture rows this shrunk row covers.
    int left = NoColumn, right = 0;
    const int firstRow = down.First[static_cast<std::size_t>(y)];
    // A shrunk row covers as many picture rows as it has weights.
    const int rows = down.Offsets[static_cast<std::size_t>(y) + 1] - down.Offsets[static_cast<std::size_t>(y)];
    for (int r = firstRow; r < firstRow + rows; ++r) {
      const TSpan& changed = Changed_[static_cast<std::size_t>(r)];
      left = std::min(left, changed.Left);
      right = std::max(right, changed.Right);
    }
    // No picture row under this shrunk row changed, so it keeps what it shows.
    if (left >= right) continue;
    const int from = firstTouched(left, across);
    const int to = std::min(pastTouched(right, across), across.Size);
    for (int x = from; x < to; ++x) Row_[static_cast<std::size_t>(x)] = Average(across, down, x, y);
    // Runs of one colour, each one fill.
    for (int x = from; x < to;) {
      const TColor color = Row_[static_cast<std::size_t>(x)];
      int end = x + 1;
      while (end < to && Row_[static_cast<std::size_t>(end)] == color) ++end;
      window.SetBrushColor(color);
      // Each shrunk pixel is one window pixel, so a run of equal averages in a row becomes a
      // single one-pixel-high fill.
      window.FillRect(TRect{p.Left + x, p.Top + y, p.Left + end, p.Top + y + 1});
      x = end;
    }
  }
}

TColor TFittedPicture::Average(const TShrink& across, const TShrink& down, int x, int y) const {
  const std::size_t cx = static_cast<std::size_t>(x), cy = static_cast<std::size_t>(y);
  const int firstColumn = across.First[cx];
  const std::int32_t* columnWeights = &across.Weights[static_cast<std::size_t>(across.Offsets[cx])];
  const int columns = across.Offsets[cx + 1] - across.Offsets[cx];
  const int firstRow = down.First[cy];
  const std::int32_t* rowWeights = &down.Weights[static_cast<std::size_t>(down.Offsets[cy])];
  const int rows = down.Offsets[cy + 1] - down.Offsets[cy];
  // The weights of one shrunk pixel add up to Den * Den.
  std::int64_t red = 0, green = 0, blue = 0;
  // Columns are weighted within each row first, then each row sum by its row weight, so each
  // colour's total weight is across.Den times down.Den.
  for (int r = 0; r < rows; ++r) {
    const TColor* row = &Pixels_[static_cast<std::size_t>(firstRow + r) * static_cast<std::size_t>(Width_) +
                                 static_cast<std::size_t>(firstColumn)];
    std::int64_t rowRed = 0, rowGreen = 0, rowBlue = 0;
    for (int c = 0; c < columns; ++c) {
      const TColor colour = row[c];
      rowRed += static_cast<std::int64_t>(RedOf(colour)) * columnWeights[c];
      rowGreen += static_cast<std::int64_t>(GreenOf(colour)) * columnWeights[c];
      rowBlue += static_cast<std::int64_t>(BlueOf(colour)) * columnWeights[c];
    }
    red += rowRed * rowWeights[r];
    green += rowGreen * rowWeights[r];
    blue += rowBlue * rowWeights[r];
  }
  // To the nearest level, halves up.
  const std::int64_t whole = static_cast<std::int64_t>(across.Den) * down.Den;
  // (2 * sum + whole) / (2 * whole) rounds to the nearest level: with whole 4 and sum 6 (1.5), it
  // gives 16 / 8 = 2.
  const auto level = [whole](std::int64_t sum) { return static_cast<TColor>((2 * sum + whole) / (2 * whole)); };
  // Levels go back in the order RedOf, GreenOf and BlueOf read them: red in the low byte, green
  // shifted by 8, blue by 16.
  return level(red) | level(green) << 8 | level(blue) << 16;
}

}  // namespace selvane::platform
