#include "analysis/band_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <numbers>
#include <utility>
#include <variant>

#include "analysis/float_lanes.h"
#include "text/translation.h"
#include "text/utf.h"

namespace pallvane {

namespace {

using Complex = std::complex<double>;

constexpr char16_t kOrderOutOfRange[] =
    PALLVANE_TR("Messages", "バンドパスフィルタの次数は1から8の整数で指定して下さい。");
constexpr char16_t kEdgesOutOfOrder[] = PALLVANE_TR(
    "Messages", "バンドパスフィルタの下限周波数は0より大きく、上限周波数より小さくして下さい。");
constexpr char16_t kUpperEdgeTooHigh[] = PALLVANE_TR(
    "Messages",
    "バンドパスフィルタの上限周波数はサンプリング周波数の半分(%s Hz)より小さくして下さい。");
constexpr char16_t kNoInterval[] =
    PALLVANE_TR("Messages", "測定間隔が不明なため、バンドパスフィルタをかけられません。");
constexpr char16_t kUnstable[] = PALLVANE_TR(
    "Messages",
    "この次数と周波数ではバンドパスフィルタが不安定になります。次数を下げるか、下限周波数を上げて"
    "下さい。");

// Whether every root of a[0] + a[1] z^-1 + ... + a[n] z^-n lies inside the unit circle, so that
// the recursion of the filter decays (Schur-Cohn step-down: every reflection coefficient below 1
// in magnitude). A high order at edges far below the sampling rate has coefficients whose rounding
// moves roots outside, and its output grows without bound (to inf and NaN).
bool DecaysFor(std::vector<double> a) {
  for (size_t n = a.size() - 1; n >= 1; --n) {
    const double k = a[n] / a[0];
    if (!(std::abs(k) < 1.0)) return false;
    std::vector<double> lower(n);
    for (size_t i = 0; i < n; ++i) lower[i] = a[i] - k * a[n - i];
    a = std::move(lower);
  }
  return true;
}

// The coefficients of prod (1 - r z^-1), real parts (the roots come in conjugate pairs).
std::vector<double> PolynomialOf(const std::vector<Complex>& roots) {
  std::vector<Complex> c{1.0};
  for (const Complex& r : roots) {
    c.push_back(0.0);
    for (size_t i = c.size() - 1; i >= 1; --i) c[i] -= r * c[i - 1];
  }
  std::vector<double> real(c.size());
  std::transform(c.begin(), c.end(), real.begin(), [](const Complex& v) { return v.real(); });
  return real;
}

// Solves m x = v by Gaussian elimination with partial pivoting (m is n x n, row-major).
std::vector<double> Solve(std::vector<double> m, std::vector<double> v) {
  const size_t n = v.size();
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < n; ++r) {
      if (std::abs(m[r * n + col]) > std::abs(m[pivot * n + col])) pivot = r;
    }
    for (size_t c = 0; c < n; ++c) std::swap(m[col * n + c], m[pivot * n + c]);
    std::swap(v[col], v[pivot]);
    for (size_t r = col + 1; r < n; ++r) {
      const double f = m[r * n + col] / m[col * n + col];
      for (size_t c = col; c < n; ++c) m[r * n + c] -= f * m[col * n + c];
      v[r] -= f * v[col];
    }
  }
  std::vector<double> x(n);
  for (size_t i = n; i-- > 0;) {
    double s = v[i];
    for (size_t c = i + 1; c < n; ++c) s -= m[i * n + c] * x[c];
    x[i] = s / m[i * n + i];
  }
  return x;
}

// The filter state of a step input of height 1 in steady state (SciPy's lfilter_zi):
// (I - companion(a)^T) zi = b[1:] - a[1:] b[0].
std::vector<double> SteadyState(const TransferFunction& f) {
  const size_t n = f.a.size() - 1;
  std::vector<double> m(n * n, 0.0);
  std::vector<double> v(n);
  for (size_t r = 0; r < n; ++r) {
    m[r * n + r] = 1.0;
    m[r * n + 0] += f.a[r + 1];  // first column of -companion(a)^T is a[1:]
    if (r + 1 < n) m[r * n + r + 1] -= 1.0;
    v[r] = f.b[r + 1] - f.a[r + 1] * f.b[0];
  }
  return Solve(std::move(m), std::move(v));
}

// Four series side by side, one in each lane; each lane rounds exactly as scalar double code does
// (the build contracts no multiply-add), so a series comes out the same in any lane.
constexpr size_t kFilterLanes = static_cast<size_t>(kLanes);

// One pass of the filter in direct form II transposed over `count` values from `first` on, `step`
// apart, in place, from the state zi * first[0]. N, the state's length, is a constant so that the
// state stays in registers; inlined so that each caller compiles it for its own instruction set.
template <size_t N>
[[gnu::always_inline]] inline void FilterPass(const TransferFunction& f,
                                              const std::vector<double>& zi, DoubleLanes* first,
                                              ptrdiff_t count, ptrdiff_t step) {
  DoubleLanes z[N];
  DoubleLanes b[N + 1];
  DoubleLanes a[N + 1];
  for (size_t k = 0; k < N; ++k) z[k] = zi[k] * first[0];
  for (size_t k = 0; k <= N; ++k) {
    b[k] = DoubleLanes{} + f.b[k];
    a[k] = DoubleLanes{} + f.a[k];
  }
  for (ptrdiff_t i = 0; i < count; ++i) {
    DoubleLanes& sample = first[i * step];
    const DoubleLanes in = sample;
    const DoubleLanes out = z[0] + b[0] * in;
#pragma GCC unroll 16
    for (size_t k = 0; k + 1 < N; ++k) z[k] = z[k + 1] + b[k + 1] * in - a[k + 1] * out;
    z[N - 1] = b[N] * in - a[N] * out;
    sample = out;
  }
}

// Both passes for one state length, by the filter's order (state length 2 * order).
using PassPair = void (*)(const TransferFunction&, const std::vector<double>&, DoubleLanes*,
                          ptrdiff_t);

template <size_t N>
void ForwardAndBackward(const TransferFunction& f, const std::vector<double>& zi, DoubleLanes* ext,
                        ptrdiff_t count) {
  FilterPass<N>(f, zi, ext, count, 1);
  FilterPass<N>(f, zi, ext + count - 1, count, -1);  // the backward pass, from the last value
}

// The same for processors with AVX, where the four lanes fit one register: the same operations
// in the same order (AVX without FMA), so the same values to the bit, in half the time.
template <size_t N>
__attribute__((target("avx"))) void ForwardAndBackwardAvx(const TransferFunction& f,
                                                          const std::vector<double>& zi,
                                                          DoubleLanes* ext, ptrdiff_t count) {
  FilterPass<N>(f, zi, ext, count, 1);
  FilterPass<N>(f, zi, ext + count - 1, count, -1);
}

template <size_t... Order>
constexpr std::array<PassPair, sizeof...(Order)> PassesByOrder(std::index_sequence<Order...>,
                                                               bool avx) {
  return avx ? std::array<PassPair, sizeof...(Order)>{&ForwardAndBackwardAvx<2 * (Order + 1)>...}
             : std::array<PassPair, sizeof...(Order)>{&ForwardAndBackward<2 * (Order + 1)>...};
}

// Both passes of a filter of `order`, for the instruction set of this processor.
PassPair PassesFor(size_t order) {
  static const auto passes =
      PassesByOrder(std::make_index_sequence<static_cast<size_t>(kMaxBandPassOrder)>(),
                    __builtin_cpu_supports("avx"));
  return passes[order - 1];
}

// Four values of four series: r_s[j] becomes r_j[s].
void Transpose(FloatLanes& r0, FloatLanes& r1, FloatLanes& r2, FloatLanes& r3) {
  const FloatLanes low01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
  const FloatLanes low23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const FloatLanes high01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const FloatLanes high23 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

// The four values from i of the four series x, as four lane vectors: the value i + j of every
// series in out[j].
void GatherFour(const std::array<float*, kFilterLanes>& x, ptrdiff_t i, DoubleLanes* out) {
  FloatLanes r0 = LoadLanes(x[0] + i), r1 = LoadLanes(x[1] + i);
  FloatLanes r2 = LoadLanes(x[2] + i), r3 = LoadLanes(x[3] + i);
  Transpose(r0, r1, r2, r3);
  out[0] = __builtin_convertvector(r0, DoubleLanes);
  out[1] = __builtin_convertvector(r1, DoubleLanes);
  out[2] = __builtin_convertvector(r2, DoubleLanes);
  out[3] = __builtin_convertvector(r3, DoubleLanes);
}

// The reverse of GatherFour, each value rounded to float.
void ScatterFour(const DoubleLanes* in, const std::array<float*, kFilterLanes>& x, ptrdiff_t i) {
  FloatLanes r0 = __builtin_convertvector(in[0], FloatLanes);
  FloatLanes r1 = __builtin_convertvector(in[1], FloatLanes);
  FloatLanes r2 = __builtin_convertvector(in[2], FloatLanes);
  FloatLanes r3 = __builtin_convertvector(in[3], FloatLanes);
  Transpose(r0, r1, r2, r3);
  StoreLanes(r0, x[0] + i);
  StoreLanes(r1, x[1] + i);
  StoreLanes(r2, x[2] + i);
  StoreLanes(r3, x[3] + i);
}

// Filters up to kFilterLanes series of one length together in `ext` (n + 2 pad values). Unused
// lanes repeat the first series, so what they write back to it is what its own lane writes.
void FiltFiltLanes(const TransferFunction& filter, const std::vector<double>& zi,
                   std::span<const std::span<float>> series, DoubleLanes* ext) {
  const auto n = static_cast<ptrdiff_t>(series[0].size());
  const ptrdiff_t pad = FiltFiltPadLength(filter);
  std::array<float*, kFilterLanes> x;
  for (size_t lane = 0; lane < kFilterLanes; ++lane) {
    x[lane] = series[lane < series.size() ? lane : 0].data();
  }
  static_assert(kFilterLanes == 4, "one value per lane below");
  const auto gather = [&x](ptrdiff_t i, DoubleLanes& lanes) {
    lanes = DoubleLanes{x[0][i], x[1][i], x[2][i], x[3][i]};
  };
  // Odd extension: 2 x[0] - x[pad..1] before, 2 x[n-1] - x[n-2..n-1-pad] after.
  DoubleLanes head, tail, mirrored;
  gather(0, head);
  gather(n - 1, tail);
  for (ptrdiff_t i = 0; i < pad; ++i) {
    gather(pad - i, mirrored);
    ext[i] = 2.0 * head - mirrored;
    gather(n - 2 - i, mirrored);
    ext[n + pad + i] = 2.0 * tail - mirrored;
  }
  const ptrdiff_t whole = n - n % kLanes;  // the values moved four by four
  for (ptrdiff_t i = 0; i < whole; i += kLanes) GatherFour(x, i, ext + pad + i);
  for (ptrdiff_t i = whole; i < n; ++i) gather(i, ext[pad + i]);
  PassesFor((filter.a.size() - 1) / 2)(filter, zi, ext, n + 2 * pad);
  for (ptrdiff_t i = 0; i < whole; i += kLanes) ScatterFour(ext + pad + i, x, i);
  for (ptrdiff_t i = whole; i < n; ++i) {
    const DoubleLanes& y = ext[pad + i];
    x[0][i] = static_cast<float>(y[0]);
    x[1][i] = static_cast<float>(y[1]);
    x[2][i] = static_cast<float>(y[2]);
    x[3][i] = static_cast<float>(y[3]);
  }
}

}  // namespace

TransferFunction DesignButterworthBandPass(int32_t order, double lowHz, double highHz,
                                           double sampleHz) {
  const auto n = static_cast<size_t>(order);
  const double pi = std::numbers::pi;
  // Edges pre-warped for the bilinear transform at an internal rate of 2.
  const double fs2 = 4.0;
  const double low = fs2 * std::tan(pi * (2.0 * lowHz / sampleHz) / 2.0);
  const double high = fs2 * std::tan(pi * (2.0 * highHz / sampleHz) / 2.0);
  const double centre = std::sqrt(low * high);
  const double width = high - low;
  // Analog low-pass prototype poles, moved to the band.
  std::vector<Complex> poles;
  for (size_t i = 0; i < n; ++i) {
    const double m = -static_cast<double>(order) + 1.0 + 2.0 * static_cast<double>(i);
    poles.push_back(-std::exp(Complex(0.0, pi * m / (2.0 * static_cast<double>(order)))));
  }
  std::vector<Complex> bandPoles;
  for (const double sign : {1.0, -1.0}) {
    for (const Complex& p : poles) {
      const Complex shifted = p * (width / 2.0);
      bandPoles.push_back(shifted + sign * std::sqrt(shifted * shifted - centre * centre));
    }
  }
  const double analogGain = std::pow(width, static_cast<double>(order));
  // Bilinear transform: the n zeros at 0 go to 1, the n at infinity to -1.
  std::vector<Complex> zeros(n, Complex(1.0));
  zeros.insert(zeros.end(), n, Complex(-1.0));
  std::vector<Complex> digitalPoles;
  Complex poleProduct = 1.0;
  for (const Complex& p : bandPoles) {
    digitalPoles.push_back((fs2 + p) / (fs2 - p));
    poleProduct *= fs2 - p;
  }
  const double gain = analogGain * (std::pow(fs2, static_cast<double>(order)) / poleProduct).real();
  TransferFunction f{PolynomialOf(zeros), PolynomialOf(digitalPoles)};
  for (double& c : f.b) c *= gain;
  return f;
}

std::optional<std::u16string> BandPassChoiceProblem(const BandPassChoice& choice) {
  if (choice.order < kMinBandPassOrder || choice.order > kMaxBandPassOrder) {
    return std::u16string(Tr(kOrderOutOfRange));
  }
  if (!(choice.lowHz > 0.0) || !(choice.lowHz < choice.highHz)) {
    return std::u16string(Tr(kEdgesOutOfOrder));
  }
  return std::nullopt;
}

std::variant<TransferFunction, std::u16string> BandPassFilterFor(const BandPassChoice& choice,
                                                                 int32_t intervalMs) {
  if (auto problem = BandPassChoiceProblem(choice)) return *problem;
  if (intervalMs <= 0) return std::u16string(Tr(kNoInterval));
  const double sampleHz = 1000.0 / static_cast<double>(intervalMs);
  if (!(choice.highHz < sampleHz / 2.0)) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", sampleHz / 2.0);
    return FormatS(Tr(kUpperEdgeTooHigh), FromUtf8(text));
  }
  TransferFunction filter =
      DesignButterworthBandPass(choice.order, choice.lowHz, choice.highHz, sampleHz);
  if (!DecaysFor(filter.a)) return std::u16string(Tr(kUnstable));
  return filter;
}

std::optional<std::u16string> BandPassProblem(const BandPassChoice& choice, int32_t intervalMs) {
  auto filter = BandPassFilterFor(choice, intervalMs);
  if (auto* problem = std::get_if<std::u16string>(&filter)) return std::move(*problem);
  return std::nullopt;
}

int32_t FiltFiltPadLength(const TransferFunction& filter) {
  return 3 * static_cast<int32_t>(std::max(filter.a.size(), filter.b.size()));
}

void FiltFilt(const TransferFunction& filter, std::span<const std::span<float>> series) {
  if (series.empty()) return;
  const std::vector<double> zi = SteadyState(filter);
  const auto ext = std::make_unique_for_overwrite<DoubleLanes[]>(series[0].size() +
                                                                 2 * FiltFiltPadLength(filter));
  for (size_t first = 0; first < series.size(); first += kFilterLanes) {
    FiltFiltLanes(filter, zi, series.subspan(first, std::min(kFilterLanes, series.size() - first)),
                  ext.get());
  }
}

void FiltFilt(const TransferFunction& filter, std::span<const float> x, std::span<float> y) {
  if (x.data() != y.data()) std::copy(x.begin(), x.end(), y.begin());
  const std::span<float> one[] = {y};
  FiltFilt(filter, one);
}

}  // namespace pallvane
