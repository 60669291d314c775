// The zero-phase Butterworth band-pass: the filter designed as SciPy's butter(order, [low, high],
// btype='band') designs it (analog prototype, band transform, bilinear transform, in transfer
// function form), and run forward and backward as SciPy's filtfilt runs it by default: odd
// extension of 3 * max(len(a), len(b)) samples at both ends, each pass started from the steady
// state for its first value (lfilter_zi), direct form II transposed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analysis/analysis_choices.h"

namespace pallvane {

struct TransferFunction {
  std::vector<double> b;  // numerator, highest power of z^-1 last
  std::vector<double> a;  // denominator, a[0] == 1
};

// The digital Butterworth band-pass of `order` between lowHz and highHz at sampling rate
// sampleHz; the caller checks the edges first (BandPassProblem).
TransferFunction DesignButterworthBandPass(int32_t order, double lowHz, double highHz,
                                           double sampleHz);

// Why the band-pass cannot run whatever the sampling interval (its order or its edges): a message
// for the user, or nothing.
std::optional<std::u16string> BandPassChoiceProblem(const BandPassChoice& choice);

// The band-pass of `choice` designed for a sampling interval, or why it cannot run there (a message
// for the user): the problems above, an upper edge at or beyond half the sampling rate, or a
// filter whose coefficients make it unstable there (a high order at edges far below the sampling
// rate).
std::variant<TransferFunction, std::u16string> BandPassFilterFor(const BandPassChoice& choice,
                                                                 int32_t intervalMs);

// Only the message of BandPassFilterFor, or nothing.
std::optional<std::u16string> BandPassProblem(const BandPassChoice& choice, int32_t intervalMs);

// The number of samples added at each end; a series must be longer than this to be filtered.
int32_t FiltFiltPadLength(const TransferFunction& filter);

// Filters x forward and backward into y (same length, may be x). Requires x.size() >
// FiltFiltPadLength(filter).
void FiltFilt(const TransferFunction& filter, std::span<const float> x, std::span<float> y);

// Filters each series forward and backward in place, as FiltFilt does one; the series are of one
// length, longer than FiltFiltPadLength(filter). Several series run side by side, which is faster
// than one after the other.
void FiltFilt(const TransferFunction& filter, std::span<const std::span<float>> series);

}  // namespace pallvane
