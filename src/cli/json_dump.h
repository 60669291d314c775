// The loaded as JSON, one object per dataset in list order.
#pragma once

#include <string>

#include "import/recording.h"

namespace pallvane::cli {

std::string DumpStoreJson(const LoadedSet& loaded, bool withSamples);

}  // namespace pallvane::cli
