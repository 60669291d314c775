// Redraw time of the graph view on a 1920 x 1050 screen (a 1890 x 810 surface) with 30 brain
// recordings of 36,000 and of 360,000 samples, the window over the whole result: the mean, and
// comparison mode with every curve shown, standard and derivative. Beside them a floor that clears
// the image and writes one pixel per pixel column of every series a comparison frame draws, one
// that also reads every sample (what a frame after a horizontal move reads at 36,000), and
// the time the analysis takes to build the series and their summaries, in full and when a batch
// appends one recording or the selection changes.
//
// With Qt (PALLVANE_BENCH_QT, set by CMake) the frames are painted into a QImage by QtCanvas; every
// case also runs on a canvas that only takes the points, which measures the geometry work alone.
// The frames of 36,000 samples are painted at a device pixel ratio of 2 as well (a high-DPI
// screen), where the painter draws the curves at four times the pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "analysis/comparison.h"
#include "analysis/float_lanes.h"
#include "analysis/recompute.h"
#include "analysis/series_summary.h"
#include "bench_datasets.h"
#include "import/recording.h"
#include "view/graph_view.h"
#include "view/polyline.h"

#ifdef PALLVANE_BENCH_QT
#include <QGuiApplication>
#include <QImage>

#include "app/qt/qt_canvas.h"
#endif

namespace pallvane {
namespace {

constexpr int32_t kHalfWidth = 5;
constexpr int32_t kLongSamples = 10 * bench::kSamples;

struct BenchScene {
  LoadedSet loaded;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry = MakeGraphGeometry(1920, 1050);
  RenderState state;
};

// One scene per recording length, made when first asked for (the long one takes ~1 GB).
BenchScene& SceneOf(int32_t samples) {
  static std::map<int32_t, std::unique_ptr<BenchScene>> scenes;
  std::unique_ptr<BenchScene>& scene = scenes[samples];
  if (!scene) {
    scene = std::make_unique<BenchScene>();
    bench::FillBrainSet(scene->loaded, 2026, samples);
    RecomputeAnalysis(scene->loaded, scene->result, 0, true, ChoicesFromCombos(kHalfWidth, 1, 0));
    scene->view.viewEnd = scene->result.resultLength;
    scene->view.curveVisible.fill(1);
  }
  return *scene;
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

#ifdef PALLVANE_BENCH_QT
QImage& Surface(const GraphGeometry& geometry, int64_t ratioPercent) {
  static std::map<int64_t, QImage> surfaces;
  QImage& surface = surfaces[ratioPercent];
  if (surface.isNull()) {
    surface = QtCanvas::MakeGraphSurface(geometry.graphWidth, geometry.graphHeight,
                                         static_cast<double>(ratioPercent) / 100.0);
  }
  return surface;
}
#endif

void RenderFrame(BenchScene& scene, const GraphInputs& inputs, Target target,
                 int64_t ratioPercent) {
  const GraphScene graph{scene.loaded, scene.result, scene.view, scene.geometry};
#ifdef PALLVANE_BENCH_QT
  if (target == Target::Image) {
    QImage& surface = Surface(scene.geometry, ratioPercent);
    QtCanvas canvas(surface);
    RenderGraphs(0, graph, inputs, scene.state, canvas);
    benchmark::DoNotOptimize(surface.constBits());
    return;
  }
#else
  static_cast<void>(ratioPercent);
#endif
  PointSinkCanvas canvas;
  RenderGraphs(0, graph, inputs, scene.state, canvas);
  benchmark::DoNotOptimize(canvas.checksum);
}

// Arguments: samples per recording, analysis mode, curve mode, target (0 points, 1 image), device
// pixel ratio in percent, and what moves between frames: nothing (0: a repaint, or a change of
// pens or of the curves shown), the window by one position (1: as when scrolled, where no frame
// can take the curves' points of the one before), or the curves by one pixel up or down (2: as
// when dragged vertically, where a frame maps the column values of the one before again).
void BM_RenderGraphs(benchmark::State& state) {
  BenchScene& scene = SceneOf(static_cast<int32_t>(state.range(0)));
  GraphInputs inputs;
  inputs.choices = ChoicesFromCombos(kHalfWidth, static_cast<int32_t>(state.range(1)),
                                     static_cast<int32_t>(state.range(2)));
  const auto target = static_cast<Target>(state.range(3));
  const int64_t moves = state.range(5);
  for (auto _ : state) {
    if (moves == 1) scene.view.viewStart = 1 - scene.view.viewStart;
    if (moves == 2) scene.view.verticalOffset = 1 - scene.view.verticalOffset;
    RenderFrame(scene, inputs, target, state.range(4));
  }
  scene.view.viewStart = 0;
  scene.view.verticalOffset = 0;
}

#ifdef PALLVANE_BENCH_QT
constexpr int kImage = 1;
#else
constexpr int kImage = 0;
#endif

// The lowest of the repetitions shows best what the code costs on a shared machine.
void LowestOfRepetitions(benchmark::internal::Benchmark* bench) {
  bench->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
  bench->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  });
}

void Cases(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"samples", "comparison", "derivative", "image", "ratio%", "moved"});
  for (const int64_t samples : {int64_t{bench::kSamples}, int64_t{kLongSamples}}) {
    for (int image = kImage; image >= 0; --image) {
      for (int moved = 0; moved <= 1; ++moved) {
        bench->Args({samples, 0, 0, image, 100, moved})
            ->Args({samples, 1, 0, image, 100, moved})
            ->Args({samples, 1, 1, image, 100, moved});
      }
    }
    bench->Args({samples, 1, 0, kImage, 100, 2})->Args({samples, 1, 1, kImage, 100, 2});
  }
  if (kImage == 1) {
    bench->Args({bench::kSamples, 0, 0, 1, 200, 0})
        ->Args({bench::kSamples, 1, 0, 1, 200, 0})
        ->Args({bench::kSamples, 1, 1, 1, 200, 0});
  }
  // The curves of a frame are drawn on several threads: the time that counts is the wall clock's.
  LowestOfRepetitions(bench->UseRealTime());
}

BENCHMARK(BM_RenderGraphs)->Apply(Cases)->Repetitions(7);

#ifdef PALLVANE_BENCH_QT
// What the floors below draw: the series of a comparison frame (30 recordings' curves above, the
// selected recording's below), over the frame's pixel columns, with one vertical map.
struct FloorScene {
  std::vector<std::span<const float>> series;
  PixelColumns columns;
  VerticalMap map;
};

FloorScene FloorSceneOf(const BenchScene& scene) {
  const AnalysisResult& result = scene.result;
  const GraphGeometry& g = scene.geometry;
  FloorScene floor{{},
                   PixelColumns(MakeHorizontalScale(scene.view, result.resultLength, false, g)),
                   UpperCurveMap(Curve::OxHb35, DeviceKind::Brain, false, g, 0, 1.0f)};
  for (const CurveSeries& recording : result.comparison) {
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      floor.series.emplace_back(recording[CurveIndex(curve)]);
    }
  }
  for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
    floor.series.emplace_back(result.selectedSmooth[CurveIndex(curve)]);
  }
  return floor;
}

// Clears the image and writes one pixel per pixel column of every series, at the value
// `columnValue(values, k)` gives for column k.
template <typename ColumnValue>
void DrawFloor(const FloorScene& floor, QImage& surface, ColumnValue columnValue) {
  surface.fill(Qt::white);
  auto* bits = reinterpret_cast<QRgb*>(surface.bits());
  const auto stride = static_cast<size_t>(surface.bytesPerLine() / 4);
  for (const std::span<const float> values : floor.series) {
    for (size_t k = 0; k < floor.columns.xs.size(); ++k) {
      const float value = columnValue(values, k);
      bits[static_cast<size_t>(floor.map.Y(value, false)) * stride +
           static_cast<size_t>(floor.columns.xs[k])] = qRgb(255, 0, 0);
    }
  }
  benchmark::DoNotOptimize(surface.constBits());
}

// The least a comparison frame can do: clear the image and, for every series it draws, read one
// value per pixel column and write one pixel there.
void BM_FloorOnePixelPerColumn(benchmark::State& state) {
  BenchScene& scene = SceneOf(static_cast<int32_t>(state.range(0)));
  const FloorScene floor = FloorSceneOf(scene);
  QImage& surface = Surface(scene.geometry, 100);
  for (auto _ : state) {
    DrawFloor(floor, surface, [&floor](std::span<const float> values, size_t k) {
      const auto at = static_cast<size_t>(floor.columns.starts[k]);
      return at < values.size() ? values[at] : 0.0f;
    });
  }
}
BENCHMARK(BM_FloorOnePixelPerColumn)
    ->ArgName("samples")
    ->Arg(bench::kSamples)
    ->Arg(kLongSamples)
    ->Repetitions(7)
    ->Apply(LowestOfRepetitions);

// The least a frame after a horizontal move does where the columns are narrower than the blocks
// of the summaries, as at 36,000 samples: the floor above, where each column's pixel is written
// at the lowest of all its values, found four at a time as the frame finds them (on one thread).
void BM_FloorReadEverySample(benchmark::State& state) {
  BenchScene& scene = SceneOf(static_cast<int32_t>(state.range(0)));
  const FloorScene floor = FloorSceneOf(scene);
  QImage& surface = Surface(scene.geometry, 100);
  const std::vector<int32_t>& starts = floor.columns.starts;
  for (auto _ : state) {
    DrawFloor(floor, surface, [&starts](std::span<const float> values, size_t k) {
      const auto size = static_cast<int32_t>(values.size());
      if (starts[k] >= size) return 0.0f;
      const float* v = values.data() + starts[k];
      ValueRange range{v[0], v[0]};
      WidenOver(
          range, std::min(starts[k + 1], size) - starts[k],
          [v](int32_t j) { return LoadLanes(v + j); }, [v](int32_t j) { return v[j]; });
      return range.low;
    });
  }
}
BENCHMARK(BM_FloorReadEverySample)
    ->ArgName("samples")
    ->Arg(bench::kSamples)
    ->Repetitions(7)
    ->Apply(LowestOfRepetitions);
#endif

// A full recompute in comparison mode (which builds the series the frames draw and their
// summaries) of 30 recordings of 36,000 samples.
void BM_FullRecompute(benchmark::State& state) {
  BenchScene& scene = SceneOf(bench::kSamples);
  const AnalysisChoices choices = ChoicesFromCombos(kHalfWidth, 1, 0);
  for (auto _ : state) {
    RecomputeAnalysis(scene.loaded, scene.result, 0, true, choices);
    benchmark::DoNotOptimize(scene.result.comparison.data());
  }
}
BENCHMARK(BM_FullRecompute)->Repetitions(7)->Apply(LowestOfRepetitions);

// A batch's commit of a 30th recording of 36,000 samples after that of the first 29: the mean's
// sums take the new recording only. With the argument 1 its task start keeps the alignment, so
// that the earlier recordings keep their comparison series and summaries; with 0 it moves the
// alignment up by one position, and every series is built again.
void BM_RecomputeAfterAppend(benchmark::State& state) {
  LoadedSet all = SceneOf(bench::kSamples).loaded;
  LoadedSet earlier = all;
  earlier.recordings.pop_back();
  int32_t largest = 0;
  for (const Recording& recording : earlier.recordings) {
    largest = std::max(largest, recording.taskStartIndex);
  }
  all.recordings.back().taskStartIndex = state.range(0) != 0 ? largest : largest + 1;
  const AnalysisChoices choices = ChoicesFromCombos(kHalfWidth, 1, 0);
  const int32_t firstNew = earlier.count();
  AnalysisResult result;
  for (auto _ : state) {
    state.PauseTiming();
    RecomputeAfterAppend(earlier, result, firstNew - 1, 0, choices);
    state.ResumeTiming();
    RecomputeAfterAppend(all, result, firstNew, firstNew, choices);
    benchmark::DoNotOptimize(result.comparison.data());
  }
}
BENCHMARK(BM_RecomputeAfterAppend)
    ->ArgName("keeps_alignment")
    ->Arg(1)
    ->Arg(0)
    ->Repetitions(7)
    ->Apply(LowestOfRepetitions);

// A change of the list selection among 30 recordings of 36,000 samples in comparison mode: the
// newly selected recording's series are built, and every recording keeps its comparison series
// and summaries.
void BM_RecomputeAfterSelection(benchmark::State& state) {
  const LoadedSet& loaded = SceneOf(bench::kSamples).loaded;
  const AnalysisChoices choices = ChoicesFromCombos(kHalfWidth, 1, 0);
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, choices);
  int32_t selected = 0;
  for (auto _ : state) {
    selected = (selected + 1) % loaded.count();
    RecomputeAnalysis(loaded, result, selected, false, choices);
    benchmark::DoNotOptimize(result.comparison.data());
  }
}
BENCHMARK(BM_RecomputeAfterSelection)->Repetitions(7)->Apply(LowestOfRepetitions);

// Reads every value of a series once, as its build leaves it in the cache.
void BringIntoCache(std::span<const float> series) {
  uint32_t bits = 0;
  for (const float value : series) bits ^= std::bit_cast<uint32_t>(value);
  benchmark::DoNotOptimize(bits);
}

// What the recompute above spends on the summaries of 30 recordings of 36,000 samples: every drawn
// series summarised as the recompute summarises it, in its order and right after the series was
// written (here read once, untimed, which leaves it in the cache as its build does), with only the
// summaries timed. The counter gives their memory beside that of the series.
void BM_BuildSummaries(benchmark::State& state) {
  BenchScene& scene = SceneOf(bench::kSamples);
  AnalysisResult& result = scene.result;
  const auto curves = InstrumentCurves(scene.loaded.deviceKind);
  for (auto _ : state) {
    std::chrono::duration<double> spent{0.0};
    const auto summarise = [&spent](std::span<const float> series, int32_t halfWidth,
                                    SeriesSummary& summary) {
      BringIntoCache(series);
      const auto start = std::chrono::steady_clock::now();
      Summarise(series, halfWidth, summary);
      spent += std::chrono::steady_clock::now() - start;
    };
    for (const Curve curve : curves) {
      const int k = CurveIndex(curve);
      summarise(result.smoothMean[k], kHalfWidth, result.meanSummary[k]);
    }
    for (const Curve curve : curves) {
      const int k = CurveIndex(curve);
      summarise(result.selectedSmooth[k], -1, result.selectedSummary[k]);
    }
    for (size_t d = 0; d < result.comparison.size(); ++d) {
      for (const Curve curve : curves) {
        const int k = CurveIndex(curve);
        summarise(result.comparison[d][k], kHalfWidth, result.comparisonSummary[d][k]);
      }
    }
    state.SetIterationTime(spent.count());
  }
  size_t seriesBytes = 0, summaryBytes = 0;
  const auto add = [&](const CurveSeries& series, const CurveSummaries& summaries) {
    for (const Curve curve : curves) {
      seriesBytes += series[CurveIndex(curve)].size() * sizeof(float);
      summaryBytes += summaries[CurveIndex(curve)].Bytes();
    }
  };
  add(result.smoothMean, result.meanSummary);
  add(result.selectedSmooth, result.selectedSummary);
  for (size_t d = 0; d < result.comparison.size(); ++d) {
    add(result.comparison[d], result.comparisonSummary[d]);
  }
  state.counters["summary_to_series"] =
      static_cast<double>(summaryBytes) / static_cast<double>(seriesBytes);
}
BENCHMARK(BM_BuildSummaries)->UseManualTime()->Repetitions(7)->Apply(LowestOfRepetitions);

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
