// The store as JSON, one object per dataset in list order.
#pragma once

#include <string>

#include "import/dataset_store.h"

namespace pallvane::cli {

std::string DumpStoreJson(const DatasetStore& store, bool withSamples);

}  // namespace pallvane::cli
