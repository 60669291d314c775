// Reads a CSV file of the brain (Vq27) or muscle (Vq28) instrument.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "import/byte_input.h"
#include "import/read_outcome.h"

namespace pallvane {

// One recording, or the message that refuses the file for a set in `context`. Reads the input
// from its first byte; a read that fails leaves a partial outcome the caller discards.
ReadOutcome ReadMeasurement(ByteInput& input, FileEncoding encoding, const SetContext& context);
ReadOutcome ReadMeasurement(std::string_view bytes, FileEncoding encoding,
                            const SetContext& context);

// Device kind from the curves present: Brain for any brain curve, else Muscle for any muscle
// curve; nothing when only StO2 or no curve is present.
std::optional<DeviceKind> DeviceKindFromCurves(const std::array<int32_t, kCurveCount>& present);

}  // namespace pallvane
