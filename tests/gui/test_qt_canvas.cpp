// QtCanvas on a real QImage: the thinned polyline rasterises like the full one, and pixel probes
// of a whole redraw.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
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

TEST(QtCanvasRaster, RedrawPixelProbes) {
  DatasetStore store;
  Dataset& slot = testing::AddDataset(store, testing::Seconds(2000), 100);
  testing::SetCurve(slot, Curve::OxHb35, std::vector<float>(2000, 0.0625f));
  slot.subjectName = u"山田";
  AnalysisResult result;
  RecomputeAnalysis(store, result, 0, true, 0);
  ViewState view;
  view.viewEnd = 1000;
  view.curveVisible = InitialCurveVisible();
  const GraphGeometry geometry = MakeGraphGeometry(1050, 1050);  // W 1020, H 810, U 540
  GraphInputs inputs;
  RenderState state;
  QImage surface = QtCanvas::MakeGraphSurface(geometry.graphWidth, geometry.graphHeight);
  int presented = 0;
  {
    QtCanvas canvas(surface, [&presented] { ++presented; });
    RenderGraphs(0, {store, result, view, geometry}, inputs, state, canvas);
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
