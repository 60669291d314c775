// The curves of a batch stroked into plain pixels on several threads: the columns split into
// bands, each drawn by one thread through a stroker of its own that is clipped to the band.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "platform/worker_pool.h"
#include "raster/pixel_stroker.h"
#include "raster/scaled_stroke.h"

namespace pallvane {

// Below this many columns a band is not worth a thread.
inline constexpr int32_t kMinBandColumns = 128;

// The pixel value of a colour in a 32-bit image: opaque, red in bits 16 to 23.
uint32_t PixelOf(Rgb colour);

// The bounds of at most `count` bands of about equal width over the span, none narrower than
// `minColumns`: band k owns the columns [bounds[k], bounds[k + 1]); the first and the last reach
// beyond the span.
std::vector<int32_t> BandBounds(PixelSpan span, int32_t count, int32_t minColumns);

// Prepares the batch on the pool while the calling thread draws what lies beneath it, then strokes
// it (of 2-pixel pens) into pixels of `ratio` device pixels per pixel of the drawing, the bands of
// `bounds` at once on the pool.
void StrokeInBands(const PixelBuffer& pixels, double ratio, const CurveBatch& batch,
                   std::span<const int32_t> bounds, WorkerPool& pool,
                   const Canvas::Beneath& beneath = {});

// The same in as many bands as the pool runs at once, none narrower than kMinBandColumns.
void StrokeInBands(const PixelBuffer& pixels, double ratio, const CurveBatch& batch,
                   WorkerPool& pool, const Canvas::Beneath& beneath = {});

}  // namespace pallvane
