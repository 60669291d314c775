// Drawing on several threads without Qt (so that the thread sanitizer sees it): the worker pool,
// and frames whose bands the pool draws through strokers on plain pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "platform/worker_pool.h"
#include "raster/curve_bands.h"
#include "raster/pixel_stroker.h"
#include "test_analysis_support.h"
#include "view/graph_view.h"

namespace pallvane {
namespace {

TEST(WorkerPool, RunsEveryPartOnceAndHandsOnAFailure) {
  WorkerPool pool(3);
  EXPECT_EQ(pool.Parallelism(), 4);
  for (const int32_t parts : {0, 1, 2, 7, 64}) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
    pool.Run(parts, [&runs](int32_t k) { ++runs[static_cast<size_t>(k)]; });
    for (int32_t k = 0; k < parts; ++k) EXPECT_EQ(runs[static_cast<size_t>(k)], 1) << k;
  }
  std::atomic<int> ended{0};
  EXPECT_THROW(pool.Run(8,
                        [&ended](int32_t k) {
                          if (k == 5) throw std::runtime_error("part 5");
                          ++ended;
                        }),
               std::runtime_error);
  EXPECT_EQ(ended, 7);  // the other parts still ran to their end
}

// The caller's own work runs on its thread while a worker has started on the parts (a part must
// run before it ends; a second is allowed for a slow start); its failure is handed on once every
// part has ended; with no parts it still runs.
TEST(WorkerPool, RunsTheCallersWorkOnItsThreadBesideTheParts) {
  WorkerPool pool(1);
  pool.Run(2, [](int32_t) {});  // the worker then waits for the next job
  for (const int32_t parts : {1, 16}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // time to fall asleep
    std::atomic<int> ended{0};
    std::thread::id ranOn;
    bool partStartedMeanwhile = false;
    pool.Run(
        parts, [&ended](int32_t) { ++ended; },
        [&] {
          ranOn = std::this_thread::get_id();
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
          while (ended == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
          partStartedMeanwhile = ended > 0;
        });
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << parts;
    EXPECT_TRUE(partStartedMeanwhile) << parts;
    EXPECT_EQ(ended, parts);
  }
  // Parts that take a while, so that they are still running when the caller's work fails.
  std::atomic<int> ended{0};
  const auto slowPart = [&ended](int32_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++ended;
  };
  EXPECT_THROW(pool.Run(8, slowPart, [] { throw std::runtime_error("beneath"); }),
               std::runtime_error);
  EXPECT_EQ(ended, 8);
  bool ran = false;
  pool.Run(
      0, [](int32_t) {}, [&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

// Curves stroked into plain pixels: in bands on a pool's threads, each through a stroker of its
// own, or else one stroker per polyline. Lines and texts are left out.
class PixelCanvas : public Canvas {
 public:
  // Without a pool, no bands.
  PixelCanvas(int32_t width, int32_t height, WorkerPool* pool)
      : pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0),
        buffer_{pixels_.data(), width, height, width},
        pool_(pool) {}

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) override {
    for (int32_t y = std::max(top, 0); y < std::min(bottom, buffer_.height); ++y) {
      for (int32_t x = std::max(left, 0); x < std::min(right, buffer_.width); ++x) {
        pixels_[static_cast<size_t>(y * buffer_.stride + x)] = PixelOf(colour);
      }
    }
  }
  void SetPen(Rgb colour, int32_t) override { colour_ = PixelOf(colour); }
  void SetFont(FontRole) override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override {}
  void Polyline(std::span<const Point> points) override {
    PixelStroker(buffer_).Stroke(points, colour_);
  }
  void DrawText(int32_t, int32_t, std::u16string_view, Rgb) override {}
  void Present() override {}
  void DrawCurves(const CurveBatch& batch, const Beneath& beneath) override {
    if (pool_ == nullptr) return Canvas::DrawCurves(batch, beneath);
    StrokeInBands(buffer_, 1.0, batch, *pool_, beneath);
  }

  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  std::vector<uint32_t> pixels_;
  PixelBuffer buffer_;
  WorkerPool* pool_;
  uint32_t colour_ = 0;
};

// Brain recordings of noisy curves whose StO2 has a gap every 4,999 samples, their task starts
// apart.
LoadedSet NoisyBrainRecordings(int32_t count, int32_t samples, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> hb(0.0f, 0.05f);
  std::uniform_real_distribution<float> saturation(55.0f, 75.0f);
  LoadedSet loaded;
  for (int32_t d = 0; d < count; ++d) {
    Recording& slot = testing::AddDataset(loaded, testing::Seconds(samples), 500 + 37 * d);
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      std::vector<float> values(static_cast<size_t>(samples));
      for (float& v : values) v = curve == Curve::StO2 ? saturation(rng) : hb(rng);
      for (size_t j = 0; j < values.size(); j += 4999) values[j] = 0.0f;
      testing::SetCurve(slot, curve, values);
    }
  }
  return loaded;
}

// A comparison frame of long recordings (their columns read from block summaries) drawn band by
// band on a pool's threads (the drawing pool's, and four bands on a pool of its own) equals the
// frame drawn on one canvas polyline by polyline.
TEST(ThreadedFrame, BandsOnThePoolGiveThePixelsOfOneCanvas) {
  const LoadedSet loaded = NoisyBrainRecordings(5, 40000, 8);
  ViewState view;
  view.curveVisible.fill(1);
  const GraphGeometry geometry = MakeGraphGeometry(1920, 1050);
  for (const int32_t curveMode : {0, 1}) {
    const GraphInputs inputs{testing::ExportAs(1, curveMode, 3), 0};
    AnalysisResult result;
    RecomputeAnalysis(loaded, result, 0, true, inputs.choices);
    view.viewEnd = result.resultLength;
    const auto draw = [&](WorkerPool* pool) {
      PixelCanvas canvas(geometry.graphWidth, geometry.graphHeight, pool);
      RenderState state;
      RenderGraphs(0, {loaded, result, view, geometry}, inputs, state, canvas);
      return canvas.pixels();
    };
    const std::vector<uint32_t> single = draw(nullptr);
    EXPECT_TRUE(draw(&DrawingPool()) == single) << "curve mode " << curveMode;
    WorkerPool fourBands(3);
    EXPECT_TRUE(draw(&fourBands) == single) << "curve mode " << curveMode << ", four bands";
    const auto white = static_cast<size_t>(std::count(single.begin(), single.end(), 0xffffffffu));
    EXPECT_GT(single.size() - white, 100000u);
  }
}

// Every redraw of a window keeps the curves' polylines for the next, which takes those of the
// series it draws unchanged. A sequence of redraws through one state, each changing something
// (the recording under the pointer, the window, the vertical zoom, the curves shown, the series'
// values after a recompute with the same lengths, a recording appended that keeps the others'
// series, the curve mode), gives at every step the picture of a redraw from a fresh state.
TEST(ThreadedFrame, RedrawsThatKeepTheirPolylinesGiveThePixelsOfFreshOnes) {
  LoadedSet loaded = NoisyBrainRecordings(5, 20000, 9);
  Recording appended = std::move(loaded.recordings.back());
  loaded.recordings.pop_back();
  appended.taskStartIndex = 520;  // inside the others' task starts: the alignment stays
  ViewState view;
  view.curveVisible.fill(1);
  const GraphGeometry geometry = MakeGraphGeometry(1920, 1050);
  GraphInputs inputs{testing::ExportAs(1, 0, 3), 0};
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, inputs.choices);
  view.viewEnd = result.resultLength;
  RenderState kept;
  int32_t selected = 0;
  const auto draw = [&](RenderState& state) {
    PixelCanvas canvas(geometry.graphWidth, geometry.graphHeight, &DrawingPool());
    RenderGraphs(selected, {loaded, result, view, geometry}, inputs, state, canvas);
    return canvas.pixels();
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"the same frame again", [] {}},
      {"another recording under the pointer", [&] { inputs.highlighted = 2; }},
      {"the window moved", [&] { view.viewStart = 700; }},
      {"the vertical zoom", [&] { view.zoomFactor = 2.0f; }},
      {"the curves dragged down", [&] { view.verticalOffset = 40; }},
      {"a curve hidden", [&] { view.curveVisible[CurveIndex(Curve::OxHb35)] = 0; }},
      {"new values of the same length",
       [&] {
         for (float& v : loaded.recordings[1].curve[CurveIndex(Curve::DxHb35)]) v += 0.02f;
         RecomputeAnalysis(loaded, result, 0, true, inputs.choices);
       }},
      {"a recording appended",
       [&] {
         const uint64_t build = result.comparisonSummary[0][CurveIndex(Curve::OxHb35)].build;
         loaded.recordings.push_back(std::move(appended));
         RecomputeAfterAppend(loaded, result, 0, 4, inputs.choices);
         EXPECT_EQ(result.comparisonSummary[0][CurveIndex(Curve::OxHb35)].build, build);
       }},
      {"another recording selected",
       [&] {
         const uint64_t build = result.comparisonSummary[1][CurveIndex(Curve::DxHb35)].build;
         selected = 3;
         RecomputeAnalysis(loaded, result, selected, false, inputs.choices);
         EXPECT_EQ(result.comparisonSummary[1][CurveIndex(Curve::DxHb35)].build, build);
       }},
      {"derivative curves", [&] { inputs.choices = testing::ExportAs(1, 1, 3); }},
      {"the same derivative frame again", [] {}}};
  std::vector<uint32_t> before = draw(kept);
  for (const auto& [what, change] : changes) {
    change();
    RenderState fresh;
    const std::vector<uint32_t> expected = draw(fresh);
    EXPECT_TRUE(draw(kept) == expected) << what;
    const bool again = std::string_view(what).ends_with("again");
    EXPECT_EQ(expected != before, !again) << what << " changes the picture";
    before = expected;
  }
}

}  // namespace
}  // namespace pallvane
