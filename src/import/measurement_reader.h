// Reads a CSV file of the brain (Vq27) or muscle (Vq28) instrument into a dataset slot.
#pragma once

#include <string>

#include "import/dataset_store.h"
#include "import/text_source.h"
#include "platform/prompts.h"

namespace pallvane {

// Returns 1 when the slot was filled and committed, 0 after a message. On failure the set-wide
// values of the store (interval, device kind, derivative state) are as before the read.
int ReadMeasurementFile(Prompts& prompts, DatasetStore& store, const std::string& path,
                        FileEncoding encoding, int slot);

// Device kind from the curves present: Brain for any brain curve, else Muscle for any muscle
// curve; nothing when only StO2 or no curve is present.
std::optional<DeviceKind> DeviceKindFromCurves(const std::array<int32_t, kCurveCount>& present);

}  // namespace pallvane
