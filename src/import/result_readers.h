// Reads the program's own CSV output back: an averaged-result file becomes one recording, a
// comparison-result file one recording per recording it holds.
#pragma once

#include <cstdint>
#include <string_view>

#include "import/byte_input.h"
#include "import/read_outcome.h"

namespace pallvane {

// Both read the input from its first byte; a read that fails leaves a partial outcome the caller
// discards.

// One recording, or the message that refuses the file for a set in `context`. A file of
// derivative values hints the standard curve mode, as its values already are derivatives.
ReadOutcome ReadAveragedResult(ByteInput& input, FileEncoding encoding, const SetContext& context);
ReadOutcome ReadAveragedResult(std::string_view bytes, FileEncoding encoding,
                               const SetContext& context);

// Up to context.room recordings, or the message that refuses the file. Always hints the
// comparison mode.
ReadOutcome ReadComparisonResult(ByteInput& input, FileEncoding encoding,
                                 const SetContext& context);
ReadOutcome ReadComparisonResult(std::string_view bytes, FileEncoding encoding,
                                 const SetContext& context);

// The interval of a result file without an interval line, from its time column; 0 when no
// estimate results.
int32_t EstimateIntervalMs(const int32_t* time, int32_t sampleCount);

}  // namespace pallvane
