// QtCanvas on a real QImage: the thinned polyline rasterises like the full one, and pixel probes
// of a whole redraw, at a device pixel ratio of 1 and of a high-DPI screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "analysis/recompute.h"
#include "app/qt/qt_canvas.h"
#include "test_analysis_support.h"
#include "view/drawing_tools.h"
#include "view/graph_view.h"
#include "view/polyline.h"

namespace pallvane {
namespace {

QRgb ToQRgb(Rgb colour) {
  return qRgb(colour.red, colour.green, colour.blue);
}

QImage DrawPolyline(const std::vector<Point>& points) {
  QImage image = QtCanvas::MakeGraphSurface(1020, 810);
  QtCanvas canvas(image);
  canvas.FillRect(0, 0, 1020, 810, kWhite);
  SelectPen(canvas, CurvePen(Curve::OxHb35, true));
  canvas.Polyline(points);
  return image;
}

int DifferingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return differing;
}

// 100,000 points of a noisy random walk over 1000 columns, 100 points per column.
std::vector<Point> NoisySeries() {
  std::mt19937 rng(7);
  std::normal_distribution<double> step(0.0, 2.0), noise(0.0, 25.0);
  const HorizontalScale scale{0, 100000, 0.01f};
  std::vector<Point> points;
  double level = 320.0;
  for (int32_t i = 0; i < 100000; ++i) {
    level = std::clamp(level + step(rng), 120.0, 520.0);
    const int32_t y = std::clamp(static_cast<int32_t>(level + noise(rng)), 51, 589);
    points.push_back({scale.XOf(i), y});
  }
  return points;
}

TEST(QtCanvasRaster, ThinnedPolylineDrawsTheSamePicture) {
  const std::vector<Point> full = NoisySeries();
  std::vector<Point> thinned = full;
  thinned.resize(DecimatePolyline(thinned));
  ASSERT_LE(thinned.size(), 4000u);
  const QImage fullImage = DrawPolyline(full);
  const QImage thinnedImage = DrawPolyline(thinned);
  // The strokes inside a column cover the same span from its lowest to its highest point, so the
  // covered pixels are the same (Qt 6.4 gives 0 differing pixels). The rasteriser may still place
  // a round join of a shortened stroke a pixel apart on another version; allow a handful.
  const int differing = DifferingPixels(fullImage, thinnedImage);
  RecordProperty("differing_pixels", differing);
  std::printf("differing pixels: %d of %lld\n", differing,
              static_cast<long long>(fullImage.width()) * fullImage.height());
  EXPECT_LE(differing, 8);
  // The picture is not trivially empty: the walk covers a wide band.
  int red = 0;
  for (int y = 0; y < fullImage.height(); ++y) red += fullImage.pixel(500, y) == qRgb(255, 0, 0);
  EXPECT_GT(red, 20);
}

// The same polyline stroked by QtCanvas's own rasteriser and by QPainter with the pen QtCanvas
// would give it.
struct StrokePair {
  QImage own;
  QImage painter;
};

StrokePair StrokeBoth(const std::vector<Point>& points, int32_t width, QImage::Format format) {
  StrokePair pair{QImage(240, 240, format), QImage(240, 240, format)};
  pair.own.fill(Qt::white);
  pair.painter.fill(Qt::white);
  {
    QtCanvas canvas(pair.own);
    canvas.SetPen({0, 0, 224}, width);
    canvas.Polyline(points);
  }
  QPainter painter(&pair.painter);
  painter.setPen(QPen(QColor(0, 0, 224), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  std::vector<QPoint> qpoints;
  for (const Point& p : points) qpoints.emplace_back(p.x, p.y);
  painter.drawPolyline(qpoints.data(), static_cast<int>(qpoints.size()));
  return pair;
}

int PaintedPixels(const QImage& image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return painted;
}

// Random polylines: free segments in every direction (reaching past the image edges), and thinned
// curves whose runs share columns, the shape the graphs draw.
std::vector<Point> RandomPolyline(std::mt19937& rng, bool columns) {
  std::uniform_int_distribution<int32_t> coordinate(-20, 260), count(2, 8), step(0, 1);
  std::vector<Point> points;
  int32_t x = 20;
  for (int32_t i = count(rng); i > 0; --i) {
    x += step(rng);
    points.push_back({columns ? x : coordinate(rng), coordinate(rng)});
  }
  return points;
}

TEST(QtCanvasRaster, OwnStrokesMatchQPainter) {
  // QPainter stores outline corners in 1/64 pixel and decides pixels on the outline edge in fixed
  // point; the own rasteriser keeps those corners but may decide a centre that lies within about
  // 1/128 pixel of an oblique edge the other way. That leaves single pixels along oblique edges
  // (Qt 6.4: under 0.1 %): at most 0.2 % of the painted pixels may differ. Axis-parallel and
  // thinned vertical strokes have no such edges and must match exactly.
  for (const bool columns : {false, true}) {
    std::mt19937 rng(11);
    int differing = 0, painted = 0;
    for (int i = 0; i < 300; ++i) {
      const std::vector<Point> points = RandomPolyline(rng, columns);
      const StrokePair pair = StrokeBoth(points, 2, QImage::Format_RGB32);
      differing += DifferingPixels(pair.own, pair.painter);
      painted += PaintedPixels(pair.painter);
    }
    std::printf("2-pixel pen%s: %d of %d painted pixels differ\n", columns ? " (columns)" : "",
                differing, painted);
    EXPECT_GT(painted, 10000);
    EXPECT_LE(differing, painted / 500) << columns;
  }
  const std::vector<std::vector<Point>> exact{
      {{50, 10}, {50, 200}, {50, 120}, {51, 130}, {51, 20}, {200, 20}, {200, 230}},
      {{-5, 100}, {300, 100}}};
  for (const auto& points : exact) {
    const StrokePair pair = StrokeBoth(points, 2, QImage::Format_RGB32);
    EXPECT_EQ(DifferingPixels(pair.own, pair.painter), 0);
    EXPECT_GE(PaintedPixels(pair.own), 480);
  }
}

TEST(QtCanvasRaster, OtherImageFormatsAndWidthsAreLeftToQPainter) {
  const std::vector<Point> points{{10, 10}, {200, 150}, {30, 220}};
  for (const auto& [format, width] :
       {std::pair{QImage::Format_RGB888, 2}, std::pair{QImage::Format_RGB32, 3}}) {
    const StrokePair pair = StrokeBoth(points, width, format);
    EXPECT_EQ(DifferingPixels(pair.own, pair.painter), 0);
    EXPECT_GT(PaintedPixels(pair.own), 400);
  }
}

// The stroker as it was first written, kept as the reference: per row a floating-point estimate
// of the span, settled pixel by pixel against the exact outline.
namespace reference {

// A point in 1/64 pixel, the raster engine's precision for outlines.
struct FinePoint {
  int64_t x = 0;
  int64_t y = 0;
};

// The outline of one 2-pixel segment without its round ends, as the raster engine fills it: a
// pixel is inside when its centre is strictly inside, or on a left edge (or a top edge).
class SegmentOutline {
 public:
  SegmentOutline(Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    const int64_t nx = std::llround(-dy * 64.0 / length), ny = std::llround(dx * 64.0 / length);
    const FinePoint fa{64 * a.x, 64 * a.y}, fb{64 * b.x, 64 * b.y};
    corners_ = {{{fa.x + nx, fa.y + ny},
                 {fb.x + nx, fb.y + ny},
                 {fb.x - nx, fb.y - ny},
                 {fa.x - nx, fa.y - ny}}};
    // The corners run clockwise or counter-clockwise depending on the direction of the segment.
    orientation_ = Cross(0, corners_[2]) > 0 ? 1 : -1;
  }

  bool Covers(int32_t px, int32_t py) const {
    const FinePoint centre{64 * int64_t{px} + 32, 64 * int64_t{py} + 32};
    for (int i = 0; i < 4; ++i) {
      const int64_t side = orientation_ * Cross(i, centre);
      if (side > 0) continue;
      if (side < 0 || !OnIncludedEdge(i)) return false;
    }
    return true;
  }

  // The pixel columns whose centres lie inside on row py, estimated in floating point.
  std::pair<int32_t, int32_t> EstimatedSpan(int32_t py) const {
    const double cy = 64.0 * py + 32.0;
    double left = 1e18, right = -1e18;
    for (int i = 0; i < 4; ++i) {
      const FinePoint& p = corners_[i];
      const FinePoint& q = corners_[(i + 1) % 4];
      if ((cy < p.y && cy < q.y) || (cy > p.y && cy > q.y) || p.y == q.y) continue;
      const double x = p.x + (q.x - p.x) * (cy - p.y) / static_cast<double>(q.y - p.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left > right) return {1, 0};
    return {static_cast<int32_t>(std::ceil(left / 64.0 - 0.5)),
            static_cast<int32_t>(std::floor(right / 64.0 - 0.5))};
  }

  int32_t Top() const {
    return RowOf(std::min({corners_[0].y, corners_[1].y, corners_[2].y, corners_[3].y}));
  }
  int32_t Bottom() const {
    return RowOf(std::max({corners_[0].y, corners_[1].y, corners_[2].y, corners_[3].y}));
  }

 private:
  static int32_t RowOf(int64_t fineY) { return static_cast<int32_t>((fineY - 32) >> 6); }

  int64_t Cross(int i, FinePoint p) const {
    const FinePoint& c = corners_[i];
    const FinePoint& d = corners_[(i + 1) % 4];
    return (d.x - c.x) * (p.y - c.y) - (d.y - c.y) * (p.x - c.x);
  }

  // The inside lies to the right of a left edge, and below a top edge.
  bool OnIncludedEdge(int i) const {
    const FinePoint& c = corners_[i];
    const FinePoint& d = corners_[(i + 1) % 4];
    const int64_t inwardX = orientation_ * -(d.y - c.y), inwardY = orientation_ * (d.x - c.x);
    return inwardX > 0 || (inwardX == 0 && inwardY > 0);
  }

  std::array<FinePoint, 4> corners_;
  int64_t orientation_ = 1;
};

void Fill(QImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom, QRgb colour) {
  for (int32_t y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y) {
    for (int32_t x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x) {
      image.setPixel(x, y, colour);
    }
  }
}

void Oblique(QImage& image, Point a, Point b, QRgb colour) {
  const SegmentOutline outline(a, b);
  for (int32_t y = outline.Top(); y <= outline.Bottom(); ++y) {
    auto [left, right] = outline.EstimatedSpan(y);
    if (left > right) continue;
    while (outline.Covers(left - 1, y)) --left;
    while (left <= right && !outline.Covers(left, y)) ++left;
    while (outline.Covers(right + 1, y)) ++right;
    while (right >= left && !outline.Covers(right, y)) --right;
    Fill(image, left, y, right, y, colour);
  }
}

void Stroke(QImage& image, const std::vector<Point>& points, QRgb colour) {
  for (size_t i = 0; i + 1 < points.size();) {
    const int32_t x = points[i].x;
    size_t end = i + 1;
    int32_t top = points[i].y, bottom = points[i].y;
    for (; end < points.size() && points[end].x == x; ++end) {
      top = std::min(top, points[end].y);
      bottom = std::max(bottom, points[end].y);
    }
    const Point a = points[i], b = points[i + 1];
    if (end > i + 1) {
      Fill(image, x - 1, top - 1, x, bottom, colour);
      i = end - 1;
    } else if (a.y == b.y) {
      Fill(image, std::min(a.x, b.x) - 1, a.y - 1, std::max(a.x, b.x), a.y, colour);
      ++i;
    } else {
      Fill(image, a.x - 1, a.y - 1, a.x, a.y, colour);
      Fill(image, b.x - 1, b.y - 1, b.x, b.y, colour);
      Oblique(image, a, b, colour);
      ++i;
    }
  }
}

}  // namespace reference

// The stepped edges of the stroker give exactly the pixels of the per-pixel outline test, for
// segments of every slope, including the long shallow and steep ones the graphs draw and segments
// that leave the image.
TEST(QtCanvasRaster, SteppedEdgesGiveThePixelsOfTheExactOutlineTest) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int32_t> far(-400, 640), near(-3, 3);
  int painted = 0;
  for (int i = 0; i < 600; ++i) {
    std::vector<Point> points = RandomPolyline(rng, i % 2 == 1);
    if (i % 3 == 0) {  // long segments, and short ones of slopes near the axes
      for (Point& p : points) p = {far(rng), far(rng)};
      points.push_back({points.back().x + near(rng), points.back().y + far(rng) / 4});
      points.push_back({points.back().x + far(rng) / 4, points.back().y + near(rng)});
    } else if (i % 3 == 2) {  // steps of one column, of every height, as thinned curves have
      for (int k = 0; k < 12; ++k) {
        points.push_back({points.back().x + (k % 2 == 0 ? 1 : -1), far(rng) / 2});
      }
    }
    QImage own(240, 240, QImage::Format_RGB32), expected(240, 240, QImage::Format_RGB32);
    own.fill(Qt::white);
    expected.fill(Qt::white);
    {
      QtCanvas canvas(own);
      canvas.SetPen({0, 0, 224}, 2);
      canvas.Polyline(points);
    }
    reference::Stroke(expected, points, qRgb(0, 0, 224));
    ASSERT_EQ(DifferingPixels(own, expected), 0) << i;
    painted += PaintedPixels(own);
  }
  EXPECT_GT(painted, 20000);
}

// Polylines in the given pens, drawn whole over every stretch (the target clips them).
class PolylineBatch : public CurveBatch {
 public:
  void Add(Rgb pen, std::vector<Point> points) { lines_.emplace_back(pen, std::move(points)); }
  bool empty() const { return lines_.empty(); }
  void clear() { lines_.clear(); }
  int32_t PenWidth() const override { return 2; }
  PixelSpan Columns() const override { return {0, 240}; }
  void Draw(PolylineTarget& target, PixelSpan) const override {
    for (const auto& [pen, points] : lines_) {
      target.SetPen(pen, 2);
      target.Polyline(points);
    }
  }

 private:
  std::vector<std::pair<Rgb, std::vector<Point>>> lines_;
};

// Columns that already hold the pen's colour are skipped while one stroker strokes the runs of a
// batch; a change of pen colour makes it forget them, and what QPainter fills between batches is
// never taken for painted, so the picture is that of painting everything.
TEST(QtCanvasRaster, SkippedColumnsLeaveThePictureOfPaintingEverything) {
  std::mt19937 rng(31);
  std::uniform_int_distribution<int32_t> pick(0, 9), left(0, 30), top(0, 200);
  const std::array<Rgb, 2> pens{Rgb{0, 0, 224}, Rgb{224, 0, 0}};
  QImage own(240, 240, QImage::Format_RGB32), expected(240, 240, QImage::Format_RGB32);
  own.fill(Qt::white);
  expected.fill(Qt::white);
  const QImage& painted = own;  // read without detaching from the painter
  int differingBatches = 0, batches = 0;
  {
    QtCanvas canvas(own);
    PolylineBatch batch;
    for (int i = 0; i < 600; ++i) {
      const int choice = pick(rng);
      if (choice == 0) {  // the batch is drawn; a fill over the columns of its strokes
        canvas.DrawCurves(batch, {});
        batches += batch.empty() ? 0 : 1;
        batch.clear();
        const int32_t x = left(rng), y = top(rng);
        canvas.FillRect(x, y, x + 30, y + 30, kWhite);
        reference::Fill(expected, x, y, x + 29, y + 29, qRgb(255, 255, 255));
        differingBatches += painted == expected ? 0 : 1;
      } else {  // runs of strokes in one colour, mostly thinned curves
        const Rgb pen = pens[(i / 50) % 2];
        std::vector<Point> points = RandomPolyline(rng, choice != 9);
        reference::Stroke(expected, points, ToQRgb(pen));
        batch.Add(pen, std::move(points));
      }
    }
    canvas.DrawCurves(batch, {});
  }
  EXPECT_TRUE(painted == expected);
  EXPECT_EQ(differingBatches, 0);
  EXPECT_GT(batches, 40);
  EXPECT_GT(PaintedPixels(own), 2000);
}

// One recording of 2,000 samples, its task start at 100, with the given OXHb, shown over its
// first 1,000 samples in the graphs of a 1050 x 1050 window (W 1020, H 810, U 540).
struct OneRecordingScene {
  explicit OneRecordingScene(std::vector<float> oxHb) {
    Recording& slot = testing::AddDataset(loaded, testing::Seconds(2000), 100);
    testing::SetCurve(slot, Curve::OxHb35, std::move(oxHb));
    slot.subjectName = u"山田";
    RecomputeAnalysis(loaded, result, 0, true, 0);
    view.viewEnd = 1000;
    view.curveVisible = InitialCurveVisible();
  }
  GraphScene Scene() const { return {loaded, result, view, geometry}; }

  LoadedSet loaded;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry = MakeGraphGeometry(1050, 1050);
};

TEST(QtCanvasRaster, RedrawPixelProbes) {
  const OneRecordingScene scene(std::vector<float>(2000, 0.0625f));
  RenderState state;
  QImage surface =
      QtCanvas::MakeGraphSurface(scene.geometry.graphWidth, scene.geometry.graphHeight);
  int presented = 0;
  {
    QtCanvas canvas(surface, [&presented] { ++presented; });
    RenderGraphs(0, scene.Scene(), GraphInputs{}, state, canvas);
  }
  EXPECT_EQ(presented, 1);
  // 0.0625 mM lies at trunc(320 - 67.5) = 252: the 2-pixel curve pen covers it.
  EXPECT_EQ(surface.pixel(500, 252), qRgb(255, 0, 0));
  EXPECT_EQ(surface.pixel(500, 300), qRgb(255, 255, 255));
  // Both frames, lower graph too.
  const QRgb frame = ToQRgb(kPenFrame.colour);
  EXPECT_EQ(surface.pixel(500, 50), frame);
  EXPECT_EQ(surface.pixel(500, 49), frame);
  EXPECT_EQ(surface.pixel(10, 300), frame);
  EXPECT_EQ(surface.pixel(1011, 700), frame);
  EXPECT_EQ(surface.pixel(500, 801), frame);
  // Grid line of the lower graph at 710 - 36, task-start line (position 100, x = 110).
  EXPECT_EQ(surface.pixel(500, 674), ToQRgb(kPenGrid.colour));
  EXPECT_EQ(surface.pixel(110, 400), ToQRgb(kPenTaskStart.colour));
  // The outer ring is never painted; inside it the background is white.
  EXPECT_EQ(surface.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(surface.pixel(2, 2), qRgb(255, 255, 255));
  // The title text is drawn in its grey (the font is found).
  int titlePixels = 0;
  for (int y = 5; y < 25; ++y) {
    for (int x = 20; x < 100; ++x) titlePixels += surface.pixel(x, y) == ToQRgb(kTextGrey);
  }
  EXPECT_GT(titlePixels, 30);
}

// A recording whose OXHb swings through the upper graph, drawn on a surface of a device pixel
// ratio (1 on an ordinary screen, 1.5 or 2 on a high-DPI one).
QImage RenderSwingingCurve(double ratio) {
  std::vector<float> swing(2000);
  for (size_t i = 0; i < swing.size(); ++i) swing[i] = 0.1f * std::sin(0.013f * float(i));
  const OneRecordingScene scene(std::move(swing));
  RenderState state;
  QImage surface =
      QtCanvas::MakeGraphSurface(scene.geometry.graphWidth, scene.geometry.graphHeight, ratio);
  {
    QtCanvas canvas(surface);
    RenderGraphs(0, scene.Scene(), GraphInputs{}, state, canvas);
  }
  return surface;
}

int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

// The 2 x 2 blocks of a picture at a ratio of 2 within `area` (in pixels of the graphs) whose top
// left pixel is of `colour` and whose other pixels are not all of it.
int SplitBlocks(const QImage& image, QRect area, QRgb colour) {
  int split = 0;
  for (int y = 2 * area.top(); y <= 2 * area.bottom(); y += 2) {
    for (int x = 2 * area.left(); x <= 2 * area.right(); x += 2) {
      if (image.pixel(x, y) != colour) continue;
      const bool whole = image.pixel(x + 1, y) == colour && image.pixel(x, y + 1) == colour &&
                         image.pixel(x + 1, y + 1) == colour;
      split += whole ? 0 : 1;
    }
  }
  return split;
}

// The device pixel in the middle of pixel (x, y) of the graphs.
QRgb MiddlePixel(const QImage& image, int x, int y) {
  const double ratio = image.devicePixelRatio();
  return image.pixel(static_cast<int>((x + 0.5) * ratio), static_cast<int>((y + 0.5) * ratio));
}

// On a high-DPI screen the surface has the screen's device pixels: the frames, grid and event
// lines keep their places and widths in the graphs' pixels, and curves and texts are drawn at the
// device's resolution, not enlarged from the picture of a ratio of 1.
TEST(QtCanvasHighDpi, TheGraphsAreDrawnAtTheDevicePixels) {
  const QImage plain = RenderSwingingCurve(1.0);
  ASSERT_EQ(plain.size(), QSize(1020, 810));
  EXPECT_EQ(plain.devicePixelRatio(), 1.0);
  const QRgb red = qRgb(255, 0, 0), grey = ToQRgb(kTextGrey);
  const QRgb frame = ToQRgb(kPenFrame.colour);
  // The frames share their grey with the texts: only the left frames' columns are lines.
  const std::array<QRgb, 2> lines{ToQRgb(kPenGrid.colour), ToQRgb(kPenTaskStart.colour)};
  const auto isLine = [&](int x, QRgb colour) {
    return std::find(lines.begin(), lines.end(), colour) != lines.end() ||
           ((x == 9 || x == 10) && colour == frame);
  };
  for (const double ratio : {1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage sharp = RenderSwingingCurve(ratio);
    EXPECT_EQ(sharp.size(), QSize(static_cast<int>(std::ceil(1020 * ratio)),
                                  static_cast<int>(std::ceil(810 * ratio))));
    EXPECT_EQ(sharp.devicePixelRatio(), ratio);
    // Every pixel of a line at a ratio of 1 holds the line's colour in its middle here too.
    int linePixels = 0, kept = 0;
    for (int y = 0; y < plain.height(); ++y) {
      for (int x = 0; x < plain.width(); ++x) {
        const QRgb colour = plain.pixel(x, y);
        if (!isLine(x, colour)) continue;
        ++linePixels;
        kept += MiddlePixel(sharp, x, y) == colour ? 1 : 0;
      }
    }
    EXPECT_GT(linePixels, 5000);
    EXPECT_GE(kept, linePixels * 97 / 100) << kept << " of " << linePixels;
    // The 2-pixel curve pen and the fonts cover ratio² as many device pixels.
    const double area = ratio * ratio;
    const int plainRed = CountColour(plain, red), sharpRed = CountColour(sharp, red);
    EXPECT_GT(plainRed, 2000);
    EXPECT_NEAR(sharpRed / area, plainRed, plainRed * 0.15);
    EXPECT_GT(CountColour(sharp, grey), CountColour(plain, grey) * area * 0.6);
  }
  const QImage doubled = RenderSwingingCurve(2.0);
  // The one-pixel frames at x = 9 and 10 are two device pixels wide each.
  for (int x = 17; x <= 22; ++x) {
    EXPECT_EQ(doubled.pixel(x, 2 * 300 + 1) == frame, x >= 18 && x <= 21) << x;
  }
  // Enlarged, the picture of a ratio of 1 would have every 2 x 2 block of one colour; a curve and
  // texts drawn at the device's pixels step by single device pixels.
  EXPECT_GT(SplitBlocks(doubled, QRect(12, 52, 990, 530), red), 200);
  EXPECT_GT(SplitBlocks(doubled, QRect(20, 5, 80, 20), grey), 20);  // the title
}

TEST(QtCanvasRaster, TextCellsAreOpaque) {
  QImage image = QtCanvas::MakeGraphSurface(200, 60);
  {
    QtCanvas canvas(image);
    canvas.FillRect(0, 0, 200, 60, {0, 0, 255});
    canvas.SetFont(FontRole::Bold);
    canvas.DrawText(10, 10, u"01:00", kTextGrey);
  }
  // The cell starts at the given corner and is 16 pixels high or more; beside it stays blue.
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(10, 25), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(9, 10), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(150, 10), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace pallvane
