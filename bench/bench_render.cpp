// Redraw time of the graph view on a 1920 x 1050 screen (a 1890 x 810 surface) with 30 brain
// recordings of 36,000 samples, the window over the whole result: the mean, and comparison mode
// with every curve shown, standard and derivative; each with and without the column thinning.
//
// Built by CMake against the core only, the frames go to a canvas that just takes the points: that
// measures the geometry work. Built with -DPALLVANE_BENCH_QT and linked with Qt Widgets and
// pallvane_qt, the frames are painted into a QImage by QtCanvas.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "import/dataset_store.h"
#include "view/graph_view.h"

#ifdef PALLVANE_BENCH_QT
#include <QGuiApplication>
#include <QImage>

#include "app/qt/qt_canvas.h"
#endif

namespace pallvane {
namespace {

constexpr int32_t kDatasets = 30;
constexpr int32_t kSamples = 36000;

// Noisy haemoglobin around 0 and StO2 of 55 .. 75 %, 10 samples a second.
void FillDataset(Dataset& slot, int32_t d, std::mt19937& rng) {
  std::normal_distribution<float> hb(0.0f, 0.05f);
  std::uniform_real_distribution<float> saturation(55.0f, 75.0f);
  PrepareSlot(slot);
  EnsureSlotArrays(slot, kSamples);
  for (int32_t i = 0; i < kSamples; ++i) {
    slot.time[i] = i / 10;
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      slot.curve[CurveIndex(curve)][i] = curve == Curve::StO2 ? saturation(rng) : hb(rng);
    }
  }
  for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
    slot.curvePresent[CurveIndex(curve)] = 1;
  }
  slot.sampleCount = kSamples;
  slot.taskStartIndex = 3000 + 37 * d;
  slot.taskStartTime = slot.time[slot.taskStartIndex];
  slot.taskEndIndex = 30000;
  ResetLevels(slot);
}

struct BenchScene {
  DatasetStore store;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry = MakeGraphGeometry(1920, 1050);
  RenderState state;
};

std::unique_ptr<BenchScene> MakeScene() {
  auto scene = std::make_unique<BenchScene>();
  std::mt19937 rng(2026);
  for (int32_t d = 0; d < kDatasets; ++d) FillDataset(scene->store.slots[d], d, rng);
  scene->store.datasetCount = kDatasets;
  RecomputeAnalysis(scene->store, scene->result, 0, true, 5);
  scene->view.viewEnd = scene->result.resultLength;
  scene->view.curveVisible.fill(1);
  return scene;
}

// Takes the points without drawing them.
class PointSinkCanvas : public Canvas {
 public:
  void FillRect(int32_t, int32_t, int32_t, int32_t, Rgb) override {}
  void SetPen(Rgb, int32_t) override {}
  void SetFont(FontRole) override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t x, int32_t) override { checksum += x; }
  void Polyline(std::span<const Point> points) override {
    for (const Point& p : points) checksum += p.y;
  }
  void DrawText(int32_t x, int32_t, std::u16string_view, Rgb) override { checksum += x; }
  void Present() override {}
  int64_t checksum = 0;
};

void RenderFrame(BenchScene& scene, const GraphInputs& inputs) {
  const GraphScene graph{scene.store, scene.result, scene.view, scene.geometry};
#ifdef PALLVANE_BENCH_QT
  static QImage surface =
      QtCanvas::MakeGraphSurface(scene.geometry.graphWidth, scene.geometry.graphHeight);
  QtCanvas canvas(surface);
  RenderGraphs(0, graph, inputs, scene.state, canvas);
  benchmark::DoNotOptimize(surface.constBits());
#else
  PointSinkCanvas canvas;
  RenderGraphs(0, graph, inputs, scene.state, canvas);
  benchmark::DoNotOptimize(canvas.checksum);
#endif
}

// Arguments: analysis mode, curve mode, thinning on (1) or off (0).
void BM_RenderGraphs(benchmark::State& state) {
  static const std::unique_ptr<BenchScene> scene = MakeScene();
  GraphInputs inputs;
  inputs.analysisMode = static_cast<int32_t>(state.range(0));
  inputs.curveMode = static_cast<int32_t>(state.range(1));
  inputs.movingAverageHalfWidth = 5;
  inputs.decimate = state.range(2) != 0;
  for (auto _ : state) RenderFrame(*scene, inputs);
}

#ifdef PALLVANE_BENCH_QT
// Without thinning QPainter strokes every point; one frame takes seconds to minutes.
constexpr int kUnthinnedRepetitions = 1;
#else
constexpr int kUnthinnedRepetitions = 5;
#endif

BENCHMARK(BM_RenderGraphs)
    ->ArgNames({"comparison", "derivative", "thinned"})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_RenderGraphs)
    ->ArgNames({"comparison", "derivative", "thinned"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kUnthinnedRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace pallvane

int main(int argc, char** argv) {
#ifdef PALLVANE_BENCH_QT
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
