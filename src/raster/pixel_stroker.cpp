#include "raster/pixel_stroker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace pallvane {
namespace {

// A point in 1/64 pixel, the raster engine's precision for outlines.
struct FinePoint {
  int64_t x = 0;
  int64_t y = 0;
};

// floor(n / d) for d > 0. The truncated quotient of doubles is off by at most one for outline
// coordinates (far below 2^53) and costs less than an integer division or a call of floor().
int64_t FloorDiv(int64_t n, int64_t d) {
  auto q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
  const int64_t r = n - q * d;
  if (r < 0) --q;
  if (r >= d) ++q;
  return q;
}

// llround(v) for |v| far below 2^52 without a library call: the fraction left by truncation is
// exact.
int64_t RoundHalfAway(double v) {
  auto r = static_cast<int64_t>(v);
  const double fraction = v - static_cast<double>(r);
  if (fraction >= 0.5) ++r;
  if (fraction <= -0.5) --r;
  return r;
}

// floor(n / d) for a numerator that grows by a fixed step per row, kept as quotient and remainder
// so that a row costs additions only.
class FloorStepper {
 public:
  static constexpr int64_t kForever = int64_t{1} << 40;

  FloorStepper() = default;
  FloorStepper(int64_t n, int64_t d, int64_t step)
      : d_(d), q_(FloorDiv(n, d)), r_(n - q_ * d), dq_(FloorDiv(step, d)), dr_(step - dq_ * d) {}
  int64_t Value() const { return q_; }
  // How many rows from the current one keep this value (at least 1; a large number for never).
  int64_t SteadyRows() const {
    if (dq_ != 0) return 1;
    if (dr_ == 0) return kForever;
    return FloorDiv(d_ - r_ + dr_ - 1, dr_);
  }
  // Moves on by `rows` rows, no more than every stepper's SteadyRows: past one change at most.
  void Skip(int64_t rows) {
    if (rows == 1) return Next();
    r_ += rows * dr_;
    if (r_ >= d_) {
      r_ -= d_;
      ++q_;
    }
  }
  void Next() {
    q_ += dq_;
    r_ += dr_;
    if (r_ >= d_) {
      r_ -= d_;
      ++q_;
    }
  }

 private:
  // Left uninitialised by default: a segment sets up only the steppers it uses.
  int64_t d_, q_, r_, dq_, dr_;
};

// The outline of one 2-pixel segment without its round ends, as the raster engine fills it: a
// pixel is inside when its centre is strictly inside, or on a left edge (or a top edge). The
// outline is the intersection of the half-planes of its four edges; on one row each edge that is
// not horizontal bounds the columns from one side, and a horizontal edge admits the row or not.
class SegmentOutline {
 public:
  SegmentOutline(Point a, Point b, int32_t firstRow) {
    // The sum of squares of integers is exact, so its square root is the correctly rounded length.
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    const int64_t nx = RoundHalfAway(-dy * 64.0 / length), ny = RoundHalfAway(dx * 64.0 / length);
    const FinePoint fa{64 * a.x, 64 * a.y}, fb{64 * b.x, 64 * b.y};
    const std::array<FinePoint, 4> corners{{{fa.x + nx, fa.y + ny},
                                            {fb.x + nx, fb.y + ny},
                                            {fb.x - nx, fb.y - ny},
                                            {fa.x - nx, fa.y - ny}}};
    const int64_t minY = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    const int64_t maxY = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    top_ = static_cast<int32_t>((minY - 32) >> 6);
    bottom_ = static_cast<int32_t>((maxY - 32) >> 6);
    row_ = std::max(top_, firstRow);
    // The corners run clockwise or counter-clockwise depending on the direction of the segment.
    const int64_t orientation = Cross(corners[0], corners[1], corners[2]) > 0 ? 1 : -1;
    for (int i = 0; i < 4; ++i) AddEdge(corners[i], corners[(i + 1) % 4], orientation);
  }

  int32_t Top() const { return top_; }
  int32_t Bottom() const { return bottom_; }

  // The inclusive span of columns inside (empty when left > right) on the current row and on the
  // rows after it that have the same span, at most maxRows in all.
  struct Run {
    int64_t left = 0, right = -1, rows = 1;
  };

  // Returns the run that starts on the current row and moves to the row after it. Steep segments
  // keep one span over many rows, which then cost one step.
  Run NextRun(int64_t maxRows) {
    Run run{lower_[0].Value(), upper_[0].Value(), maxRows};
    for (int i = 1; i < lowerCount_; ++i) run.left = std::max(run.left, lower_[i].Value());
    for (int i = 1; i < upperCount_; ++i) run.right = std::min(run.right, upper_[i].Value());
    for (int i = 0; i < lowerCount_; ++i) run.rows = std::min(run.rows, lower_[i].SteadyRows());
    for (int i = 0; i < upperCount_; ++i) run.rows = std::min(run.rows, upper_[i].SteadyRows());
    // A horizontal edge admits the rows on one side of it.
    if (row_ < firstInside_) {
      run.right = run.left - 1;
      run.rows = std::min(run.rows, firstInside_ - row_);
    } else if (row_ > lastInside_) {
      run.right = run.left - 1;
    } else {
      run.rows = std::min(run.rows, lastInside_ - row_ + 1);
    }
    for (int i = 0; i < lowerCount_; ++i) lower_[i].Skip(run.rows);
    for (int i = 0; i < upperCount_; ++i) upper_[i].Skip(run.rows);
    row_ += run.rows;
    return run;
  }

 private:
  static int64_t Cross(FinePoint c, FinePoint d, FinePoint p) {
    return (d.x - c.x) * (p.y - c.y) - (d.y - c.y) * (p.x - c.x);
  }

  // Inside the edge c -> d, the centre (64 x + 32, 64 y + 32) gives s = k + a x with a = 64 times
  // the inward normal's x; s > 0 is inside, and s = 0 on a left edge (a > 0) or a top edge (a = 0
  // with the inside below).
  void AddEdge(FinePoint c, FinePoint d, int64_t orientation) {
    const int64_t ex = orientation * (d.x - c.x), ey = orientation * (d.y - c.y);
    const int64_t a = -64 * ey;
    const int64_t k = ex * (64 * int64_t{row_} + 32 - c.y) + ey * (c.x - 32);
    const int64_t kStep = 64 * ex;
    if (a > 0) {  // x >= ceil(-k / a)
      lower_[lowerCount_++] = FloorStepper(-k + a - 1, a, -kStep);
    } else if (a < 0) {  // x < k / -a
      upper_[upperCount_++] = FloorStepper(k - 1, -a, kStep);
    } else {  // the row is inside when k > 0, or k = 0 with the inside below
      AddFlatEdge(ex > 0 ? k : k - 1, kStep);
    }
  }

  // Rows row_ + i with v + i * step >= 0 are inside; they lie on one side of the edge.
  void AddFlatEdge(int64_t v, int64_t step) {
    if (step > 0) {
      firstInside_ = std::max(firstInside_, row_ + FloorDiv(-v + step - 1, step));
    } else if (step < 0) {
      lastInside_ = std::min(lastInside_, row_ + FloorDiv(v, -step));
    } else if (v < 0) {
      lastInside_ = std::numeric_limits<int64_t>::min() / 2;
    }
  }

  int32_t top_ = 0, bottom_ = 0;
  int64_t row_ = 0;
  int64_t firstInside_ = std::numeric_limits<int64_t>::min() / 2;
  int64_t lastInside_ = std::numeric_limits<int64_t>::max() / 2;
  std::array<FloorStepper, 4> lower_, upper_;
  int lowerCount_ = 0, upperCount_ = 0;
};

}  // namespace

PixelStroker::PixelStroker(const PixelBuffer& buffer, int32_t clipLeft, int32_t clipEnd)
    : pixels_(buffer.pixels),
      stride_(buffer.stride),
      width_(buffer.width),
      height_(buffer.height),
      clipLeft_(std::max(clipLeft, 0)),
      clipRight_(std::min(clipEnd, buffer.width) - 1),
      painted_(static_cast<size_t>(std::max(clipRight_ - clipLeft_ + 1, 0))) {}

void PixelStroker::Span(int32_t y, int32_t left, int32_t right) {
  if (y < 0 || y >= height_) return;
  left = std::max(left, clipLeft_);
  right = std::min(right, clipRight_);
  if (left > right) return;
  uint32_t* row = pixels_ + y * stride_;
  std::fill(row + left, row + right + 1, colour_);
}

// Column by column, skipping the rows known to hold the colour, and growing the painted run of
// each column.
void PixelStroker::Block(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left = std::max(left, clipLeft_);
  right = std::min(right, clipRight_);
  top = std::max(top, 0);
  bottom = std::min(bottom, height_ - 1);
  if (top > bottom) return;
  for (int32_t x = left; x <= right; ++x) {
    PaintedRun& run = painted_[static_cast<size_t>(x - clipLeft_)];
    if (top <= run.bottom + 1 && bottom >= run.top - 1) {
      // Only the rows beyond the run are painted.
      if (top < run.top) ColumnRows(x, top, run.top - 1);
      if (bottom > run.bottom) ColumnRows(x, run.bottom + 1, bottom);
      run.top = std::min(run.top, top);
      run.bottom = std::max(run.bottom, bottom);
    } else {
      ColumnRows(x, top, bottom);
      run = {top, bottom};
    }
  }
}

void PixelStroker::ColumnRows(int32_t x, int32_t top, int32_t bottom) {
  uint32_t* pixel = pixels_ + top * stride_ + x;
  for (int32_t y = top; y <= bottom; ++y, pixel += stride_) *pixel = colour_;
}

// Between the blocks of two columns: a horizontal segment is a rectangle, an oblique one is
// stepped row by row. The round ends are the 2 x 2 pixels around each end point, which the blocks
// of the columns hold. The pixels lie within the box of the end points widened by one pixel to the
// left and to the top; a link whose box already holds the colour is not painted again, as most are
// where the curves of a comparison run through each other.
void PixelStroker::Link(Point a, Point b) {
  const int32_t left = std::min(a.x, b.x) - 1, right = std::max(a.x, b.x);
  const int32_t top = std::min(a.y, b.y) - 1, bottom = std::max(a.y, b.y);
  if (Holds(left, top, right, bottom)) return;
  if (a.y == b.y) return Block(left, top, right, bottom);
  WideOblique(a, b);
}

// Whether every pixel of the rectangle within the image is known to hold the colour.
bool PixelStroker::Holds(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  left = std::max(left, clipLeft_);
  right = std::min(right, clipRight_);
  top = std::max(top, 0);
  bottom = std::min(bottom, height_ - 1);
  bool holds = true;
  for (int32_t x = left; x <= right; ++x) holds = holds & Covers(x, top, bottom);
  return holds;
}

// Run by run of rows with one span between the edges, stepped from the run before: a steep
// segment, as between neighbouring thinned columns, keeps one span over many rows.
void PixelStroker::WideOblique(Point a, Point b) {
  const int32_t dx = b.x - a.x, dy = b.y - a.y;
  if (std::abs(dx) <= kStepReach && std::abs(dy) <= height_) return PaintRuns(a, StepRuns(dx, dy));
  SegmentOutline outline(a, b, 0);
  const int32_t last = std::min(outline.Bottom(), height_ - 1);
  for (int32_t y = std::max(outline.Top(), 0); y <= last;) {
    const SegmentOutline::Run run = outline.NextRun(last - y + 1);
    const auto left = static_cast<int32_t>(std::max<int64_t>(run.left, -1));
    const auto right = static_cast<int32_t>(std::min<int64_t>(run.right, width_));
    const auto rows = static_cast<int32_t>(run.rows);
    for (int32_t row = y; row < y + rows; ++row) Span(row, left, right);
    y += rows;
  }
}

namespace {

// The runs of each step in `runs`, by (dx, dy) with |dx| <= kStepReach and |dy| <= reach.
struct StepTable {
  struct Entry {
    int32_t begin = -1;  // -1 until the step is first drawn
    int32_t count = 0;
  };
  int32_t reach = -1;
  std::vector<Entry> steps;
  std::vector<PixelStroker::RowRun> runs;
};

}  // namespace

// The outline is the same under a shift by whole pixels, so the runs of the segment from (0, 0) to
// (dx, dy) serve every segment with that difference.
std::span<const PixelStroker::RowRun> PixelStroker::StepRuns(int32_t dx, int32_t dy) const {
  thread_local StepTable table;
  if (table.reach < height_) {  // a taller image than any before on this thread
    table.reach = height_;
    table.steps.assign(static_cast<size_t>((2 * kStepReach + 1) * (2 * height_ + 1)), {});
    table.runs.clear();
  }
  const int32_t rowsOfKeys = 2 * table.reach + 1;
  StepTable::Entry& entry =
      table.steps[static_cast<size_t>((dx + kStepReach) * rowsOfKeys + dy + table.reach)];
  if (entry.begin < 0) {
    entry.begin = static_cast<int32_t>(table.runs.size());
    SegmentOutline outline({0, 0}, {dx, dy}, std::numeric_limits<int32_t>::min());
    for (int64_t y = outline.Top(); y <= outline.Bottom();) {
      const SegmentOutline::Run run = outline.NextRun(outline.Bottom() - y + 1);
      if (run.left <= run.right) {
        table.runs.push_back({static_cast<int32_t>(y), static_cast<int32_t>(run.rows),
                              static_cast<int32_t>(run.left), static_cast<int32_t>(run.right)});
      }
      y += run.rows;
    }
    entry.count = static_cast<int32_t>(table.runs.size()) - entry.begin;
  }
  return {table.runs.data() + entry.begin, static_cast<size_t>(entry.count)};
}

void PixelStroker::PaintRuns(Point a, std::span<const RowRun> runs) {
  for (const RowRun& run : runs) {
    const int32_t top = std::max(a.y + run.row, 0);
    const int32_t end = std::min(a.y + run.row + run.rows, height_);
    for (int32_t y = top; y < end; ++y) Span(y, a.x + run.left, a.x + run.right);
  }
}

namespace {

// The points from `begin` that share its x, up to the returned end, and the rows they span. A
// thinned column has at most four points: up to four are taken without branches, as how many a
// column has depends on the data; more are taken one by one.
size_t ColumnOfPoints(std::span<const Point> points, size_t begin, int32_t& top, int32_t& bottom) {
  const Point* p = points.data() + begin;
  const int32_t x = p[0].x;
  top = bottom = p[0].y;
  size_t end = begin + 1;
  if (begin + 3 < points.size()) {
    // A point of the next column stands in as the first point, which changes nothing; picked
    // with a mask, as the compiler may branch on a select.
    const auto pick = [first = p[0].y](bool same, int32_t y) {
      const int32_t mask = -static_cast<int32_t>(same);
      return (y & mask) | (first & ~mask);
    };
    const bool same1 = p[1].x == x, same2 = same1 & (p[2].x == x), same3 = same2 & (p[3].x == x);
    const int32_t y1 = pick(same1, p[1].y), y2 = pick(same2, p[2].y), y3 = pick(same3, p[3].y);
    top = std::min(std::min(p[0].y, y1), std::min(y2, y3));
    bottom = std::max(std::max(p[0].y, y1), std::max(y2, y3));
    end += static_cast<size_t>(same1) + static_cast<size_t>(same2) + static_cast<size_t>(same3);
  }
  // After fewer than four points the loop stops at once.
  for (; end < points.size() && points[end].x == x; ++end) {
    top = std::min(top, points[end].y);
    bottom = std::max(bottom, points[end].y);
  }
  return end;
}

}  // namespace

// Where the curves run through each other the block of a column and the link to it from the
// column before mostly hold the colour already. Checked for the common step of one column inside
// the clip: the link's box spans columns x - 2 .. x, the block x - 1 .. x.
[[gnu::always_inline]] inline bool PixelStroker::HeldAlready(Point from, Point to, int32_t top,
                                                             int32_t bottom) const {
  const int32_t x = to.x;
  if (from.x + 1 != x || x - 2 < clipLeft_ || x > clipRight_) return false;
  // Which end is higher is up to the data: ordered with a mask rather than a branch (the rows lie
  // within +-2^30, so the difference does not overflow).
  const int32_t rise = to.y - from.y, down = rise & (rise >> 31);
  const int32_t linkTop = from.y + down - 1, linkBottom = to.y - down;
  const int32_t unionTop = std::min(linkTop, top - 1), unionBottom = std::max(linkBottom, bottom);
  return Covers(x - 2, linkTop, linkBottom) && Covers(x - 1, unionTop, unionBottom) &&
         Covers(x, unionTop, unionBottom);
}

// Consecutive 2-pixel segments on one vertical cover together the rectangle from the lowest to the
// highest of their points, so a thinned column is filled once; a lone point's block is its round
// ends.
void PixelStroker::Stroke(std::span<const Point> points, uint32_t colour) {
  if (colour != colour_) stale_ = true;
  colour_ = colour;
  if (points.size() < 2) return;
  if (stale_) std::fill(painted_.begin(), painted_.end(), PaintedRun{});
  stale_ = false;
  for (size_t i = 0; i < points.size();) {
    int32_t top = 0, bottom = 0;
    const size_t end = ColumnOfPoints(points, i, top, bottom);
    if (i == 0 || !HeldAlready(points[i - 1], points[i], top, bottom)) {
      // The link to this column comes after its block, which then counts as painted.
      Block(points[i].x - 1, top - 1, points[i].x, bottom);
      if (i > 0) Link(points[i - 1], points[i]);
    }
    i = end;
  }
}

}  // namespace pallvane
