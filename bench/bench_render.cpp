// Redraw time of the graph view on a 1920 x 1050 screen (a 1890 x 810 surface) with 30 brain
// recordings of 36,000 samples, the window over the whole result: the mean, and comparison mode
// with every curve shown, standard and derivative; each with and without the column thinning.
//
// With Qt (PALLVANE_BENCH_QT, set by CMake) the frames are painted into a QImage by QtCanvas; every
// case also runs on a canvas that only takes the points, which measures the geometry work alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/recompute.h"
#include "bench_datasets.h"
#include "import/recording.h"
#include "view/graph_view.h"

#ifdef PALLVANE_BENCH_QT
#include <QGuiApplication>
#include <QImage>

#include "app/qt/qt_canvas.h"
#endif

namespace pallvane {
namespace {

struct BenchScene {
  LoadedSet loaded;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry = MakeGraphGeometry(1920, 1050);
  RenderState state;
};

std::unique_ptr<BenchScene> MakeScene() {
  auto scene = std::make_unique<BenchScene>();
  bench::FillBrainSet(scene->loaded);
  RecomputeAnalysis(scene->loaded, scene->result, 0, true, 5);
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

enum class Target { Points, Image };

void RenderFrame(BenchScene& scene, const GraphInputs& inputs, Target target) {
  const GraphScene graph{scene.loaded, scene.result, scene.view, scene.geometry};
#ifdef PALLVANE_BENCH_QT
  if (target == Target::Image) {
    static QImage surface =
        QtCanvas::MakeGraphSurface(scene.geometry.graphWidth, scene.geometry.graphHeight);
    QtCanvas canvas(surface);
    RenderGraphs(0, graph, inputs, scene.state, canvas);
    benchmark::DoNotOptimize(surface.constBits());
    return;
  }
#endif
  PointSinkCanvas canvas;
  RenderGraphs(0, graph, inputs, scene.state, canvas);
  benchmark::DoNotOptimize(canvas.checksum);
}

// Arguments: analysis mode, curve mode, thinning on (1) or off (0), target (0 points, 1 image).
void BM_RenderGraphs(benchmark::State& state) {
  static const std::unique_ptr<BenchScene> scene = MakeScene();
  GraphInputs inputs;
  inputs.choices = ChoicesFromCombos(5, static_cast<int32_t>(state.range(0)),
                                     static_cast<int32_t>(state.range(1)));
  inputs.decimate = state.range(2) != 0;
  const auto target = static_cast<Target>(state.range(3));
  for (auto _ : state) RenderFrame(*scene, inputs, target);
}

#ifdef PALLVANE_BENCH_QT
constexpr int kImage = 1;
#else
constexpr int kImage = 0;
#endif

void Cases(benchmark::internal::Benchmark* bench, int thinned) {
  bench->ArgNames({"comparison", "derivative", "thinned", "image"});
  for (int image = kImage; image >= 0; --image) {
    bench->Args({0, 0, thinned, image})->Args({1, 0, thinned, image})->Args({1, 1, thinned, image});
  }
  // The curves of a frame are drawn on several threads: the time that counts is the wall clock's.
  // On a shared machine the lowest of the repetitions shows best what the code costs.
  bench->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
  bench->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  });
}

BENCHMARK(BM_RenderGraphs)->Apply([](auto* bench) { Cases(bench, 1); }) -> Repetitions(7);

// Without thinning every sample is stroked: one frame is slow, so few are timed.
BENCHMARK(BM_RenderGraphs)
    ->Apply([](auto* bench) { Cases(bench, 0); }) -> Iterations(1) -> Repetitions(3);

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
