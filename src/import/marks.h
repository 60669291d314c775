// Event marks in the mark column of data rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "import/recording.h"

namespace pallvane {

enum class StartMarkKind { None, Plain, Numbered, Plus };

struct MarkField {
  StartMarkKind start = StartMarkKind::None;
  uint16_t digits = 0;  // bit d set: digit d (1..9) is marked
  bool end = false;
  bool reset = false;
};

MarkField ClassifyMarkField(std::u16string_view field);

// The marks of a recording while its rows are read.
using MarkTables = RecordingMarks;

// Applies the marks of the row that holds sample `index` (time[index] already stored).
void ApplyRowMarks(const MarkField& marks, int32_t index, const int32_t* time, MarkTables& tables);

}  // namespace pallvane
