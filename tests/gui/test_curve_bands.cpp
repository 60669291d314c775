// Curves drawn band by band, on several threads, give exactly the picture of drawing them on one
// canvas in one go.
#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <vector>

#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "app/qt/qt_canvas.h"
#include "platform/worker_pool.h"
#include "raster/curve_bands.h"
#include "test_analysis_support.h"
#include "view/drawing_tools.h"
#include "view/graph_view.h"
#include "view/polyline.h"

namespace pallvane {
namespace {

// A canvas that draws a batch of curves itself, polyline after polyline, on one thread.
class OneBandCanvas : public QtCanvas {
 public:
  using QtCanvas::QtCanvas;
  void DrawCurves(const CurveBatch& batch, const Beneath& beneath) override {
    Canvas::DrawCurves(batch, beneath);
  }
};

int PaintedPixels(const QImage& image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return painted;
}

// Noisy series with spikes above the inner top (where a run's first point is clamped otherwise)
// and gaps of one and of many positions, and a series above the inner top.
std::vector<std::vector<float>> SeriesSet() {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> level(0.5f, 1.5f), chance(0.0f, 1.0f);
  std::vector<std::vector<float>> set;
  for (int s = 0; s < 6; ++s) {
    std::vector<float> values(4000);
    for (float& v : values) v = chance(rng) < 0.05f ? 1.9f : level(rng);
    if (s % 2 == 1) {
      for (size_t j = 0; j < values.size(); ++j) {
        if (chance(rng) < 0.01f) values[j] = 0.0f;
      }
      std::fill(values.begin() + 1500 + 100 * s, values.begin() + 1600 + 100 * s, 0.0f);
    }
    set.push_back(std::move(values));
  }
  // Wholly above the inner top: only each run's first point lies higher.
  set.emplace_back(4000, 1.9f);
  return set;
}

struct BandCase {
  float pixelsPerPosition;
  bool derivative;
};

// Draws every series of the set in two alternating pens as one batch, either on the canvas itself
// or in `bandCount` bands on as many threads, on a surface of a device pixel ratio.
QImage DrawSet(const std::vector<std::vector<float>>& set, const BandCase& c, int32_t bandCount,
               double ratio) {
  QImage image = QtCanvas::MakeGraphSurface(1100, 600, ratio);
  const PixelColumns columns(HorizontalScale{0, 4000, c.pixelsPerPosition, 52.0});
  const VerticalMap map{300.0, 1.0, 400.0, 50, 60, 560};
  PolylineCache cache;
  SeriesBatch batch(columns, cache);
  for (size_t s = 0; s < set.size(); ++s) {
    const Pen pen = CurvePen(Curve::OxHb35, s % 3 == 0);
    const SeriesSource source{set[s], c.derivative, c.derivative ? 4 : 0, 2, 3997, s % 2 == 1};
    batch.Add(pen.colour, pen.width, source, map, 2, 3997);
  }
  {
    OneBandCanvas canvas(image);
    canvas.FillRect(0, 0, 1100, 600, kWhite);
    if (bandCount == 1) canvas.DrawCurves(batch, {});
  }
  if (bandCount > 1) {
    WorkerPool pool(bandCount - 1);
    const std::vector<int32_t> bounds = BandBounds(batch.Columns(), bandCount, 1);
    EXPECT_EQ(bounds.size(), static_cast<size_t>(bandCount) + 1);
    const PixelBuffer pixels{reinterpret_cast<uint32_t*>(image.bits()), image.width(),
                             image.height(), image.bytesPerLine() / 4};
    StrokeInBands(pixels, ratio, batch, bounds, pool);
  }
  return image;
}

// Bands split inside runs, next to gaps and spikes, in narrow and wide columns, and bands that lie
// beyond the image's right edge; at the device pixels of an ordinary and of high-DPI screens,
// where a band's edge may fall inside a device pixel's span.
TEST(CurveBands, BandsGiveThePixelsOfOneCanvas) {
  const std::vector<std::vector<float>> set = SeriesSet();
  for (const double ratio : {1.0, 1.5, 2.0}) {
    for (const BandCase& c :
         {BandCase{0.0025f, false}, BandCase{0.13f, false}, BandCase{0.13f, true},
          BandCase{0.27f, false}, BandCase{1.5f, false}, BandCase{1.5f, true}}) {
      const QImage whole = DrawSet(set, c, 1, ratio);
      EXPECT_GT(PaintedPixels(whole), 1000) << c.pixelsPerPosition;
      for (const int32_t bandCount : {2, 3, 7}) {
        EXPECT_TRUE(DrawSet(set, c, bandCount, ratio) == whole)
            << "ratio " << ratio << " " << c.pixelsPerPosition << " derivative " << c.derivative
            << " bands " << bandCount;
      }
    }
  }
}

// A comparison redraw on the screen's canvas, whose curves go to as many threads as the machine
// has, equals the redraw on a canvas that draws everything itself.
TEST(CurveBands, RedrawOnThreadsEqualsTheRedrawOnOneCanvas) {
  std::mt19937 rng(3);
  std::normal_distribution<float> hb(0.0f, 0.05f);
  std::uniform_real_distribution<float> saturation(55.0f, 75.0f);
  LoadedSet loaded;
  for (int32_t d = 0; d < 6; ++d) {
    Recording& slot = testing::AddDataset(loaded, testing::Seconds(6000), 500 + 37 * d);
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      std::vector<float> values(6000);
      for (float& v : values) v = curve == Curve::StO2 ? saturation(rng) : hb(rng);
      for (size_t j = 0; j < values.size(); j += 997) values[j] = 0.0f;
      testing::SetCurve(slot, curve, values);
    }
  }
  loaded.deviceKind = DeviceKind::Brain;
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, 3);
  ViewState view;
  view.viewEnd = result.resultLength;
  view.curveVisible.fill(1);
  const GraphGeometry geometry = MakeGraphGeometry(1920, 1050);
  for (const int32_t curveMode : {0, 1}) {
    const GraphInputs inputs{testing::ExportAs(1, curveMode, 3), 0};
    const auto redraw = [&](auto& canvas) {
      RenderState state;
      RenderGraphs(0, {loaded, result, view, geometry}, inputs, state, canvas);
    };
    QImage threaded = QtCanvas::MakeGraphSurface(geometry.graphWidth, geometry.graphHeight);
    QImage single = threaded.copy();
    {
      QtCanvas canvas(threaded);
      redraw(canvas);
    }
    {
      OneBandCanvas canvas(single);
      redraw(canvas);
    }
    EXPECT_TRUE(threaded == single) << "curve mode " << curveMode;
    EXPECT_GT(PaintedPixels(single), 100000);
  }
}

}  // namespace
}  // namespace pallvane
