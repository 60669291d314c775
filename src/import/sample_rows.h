// The data rows of instrument and result files: column roles from the header line, then one
// sample per row stored at its sample number.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "import/field_scanner.h"
#include "import/marks.h"
#include "import/recording.h"

namespace pallvane {

// Sample numbers beyond these bounds cannot come from a recording; such a file is refused
// instead of allocating without limit.
inline constexpr int32_t kMaxSampleNumber = 1 << 24;
inline constexpr int32_t kMaxSampleGap = 65536;  // beyond the number of rows read so far

enum class ColumnRole : uint8_t { None, Mark, Time, Number, FirstCurve };

struct ColumnUse {
  ColumnRole role = ColumnRole::None;
  uint8_t recording = 0;  // the recording a curve column belongs to
};

// Column roles of a header line: each key remembers the last column that carried it.
class ColumnRoles {
 public:
  ColumnRoles() { keyColumn_.fill(-1); }
  void AddHeader(int64_t column, std::u16string_view header);
  // Builds the per-column table once the header line has ended. With several recordings a curve
  // key marks the first column of a block with one column per recording.
  void Finish(int recordingCount = 1);

  ColumnUse At(int64_t column) const {
    return column < static_cast<int64_t>(uses_.size()) ? uses_[static_cast<size_t>(column)]
                                                       : ColumnUse{};
  }
  const std::array<int32_t, kCurveCount>& curvePresent() const { return curvePresent_; }
  bool sawTimeKey() const { return sawTimeKey_; }

 private:
  void Use(int64_t column, ColumnUse use);

  static constexpr size_t kKeyCount = 18;  // the header keys

  std::array<int64_t, kKeyCount> keyColumn_;  // -1 where no column carried the key
  std::vector<ColumnUse> uses_;
  std::array<int32_t, kCurveCount> curvePresent_{};
  bool sawTimeKey_ = false;
};

enum class RowsState { Reading, Ended, Refused };

// How the data rows of a file are read.
struct RowRules {
  bool signedTime = false;      // result files: a "-" makes the time negative
  bool skipEmptyCells = false;  // comparison files: an empty cell is no value
  int recordingCount = 1;       // comparison files hold several recordings side by side
};

// Working buffers and marks filled from data rows.
class SampleRows {
 public:
  // `expectedRows` sizes the buffers once for a file of that many lines.
  SampleRows(RowRules rules, int32_t expectedRows);

  // Handles one data-row field; Ended when an empty time or number field ends the data.
  RowsState OnField(const ColumnRoles& roles, const Field& field);

  int32_t sampleCount() const { return sampleCount_; }
  const std::vector<int32_t>& time() const { return time_; }
  const MarkTables& marks() const { return marks_; }
  // Hands samples [first, first + n) of a recording over, moved when they are all of them; the
  // buffers of that recording are spent.
  void TakeSeries(int recording, int32_t first, int32_t n, std::vector<int32_t>& time,
                  CurveBuffers& curves);
  // Sample indices of the first and last values of a recording; -1 when it has none.
  int32_t firstValue(int recording) const { return firstValue_[static_cast<size_t>(recording)]; }
  int32_t lastValue(int recording) const { return lastValue_[static_cast<size_t>(recording)]; }

 private:
  bool StoreNumber(std::u16string_view text);
  void StoreCurve(int k, int recording, std::u16string_view text);
  void Grow(int32_t number);
  float& ValueAt(CurveBuffers& curves, int k, size_t i);

  RowRules rules_;
  std::vector<int32_t> time_;
  std::vector<CurveBuffers> curves_;
  std::vector<int32_t> firstValue_;
  std::vector<int32_t> lastValue_;
  MarkTables marks_{.taskStartUnmarked = true};  // until a START mark is read
  int32_t sampleCount_ = 0;
  int32_t rowsNumbered_ = 0;
  // The row being read.
  MarkField rowMarks_;
  int32_t rowTime_ = 0;
  int32_t rowIndex_ = -1;  // sample index of the row once its number is read
};

// The number of line feeds in the whole input: its rows, for sizing buffers once. Leaves the
// input at its first byte.
int32_t CountLines(ByteInput& input);

// The largest time a field gives, 9999:59:59: far beyond any recording, and small enough that
// sums and differences of a few times and clock offsets stay inside int32.
inline constexpr int32_t kMaxTimeSeconds = 10000 * 3600 - 1;

// Seconds of an "h:m:s" field; "h:m" and a field without colons read as h hours. With
// `signedTime` a "-" anywhere makes the value negative. The value is cut to
// ±kMaxTimeSeconds.
int32_t ParseTimeField(std::u16string_view text, bool signedTime);

}  // namespace pallvane
