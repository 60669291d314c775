/*
 * Decides whether a read made for an empty set can stand for another set, by comparing the facts
 * noted while reading with that set's context.
 */
#include "import/read_outcome.h"

#include <algorithm>

namespace pallvane {

bool FitsSet(const ReadOutcome& outcome, const SetContext& context) {
  if (!outcome.ok()) return false;
  if (context.empty) return true;
  const auto otherInterval = [&](int32_t interval) { return interval != context.intervalMs; };
  if (std::any_of(outcome.intervalsRead.begin(), outcome.intervalsRead.end(), otherInterval)) {
    return false;
  }
  if (outcome.kindOfCurves != context.deviceKind) return false;
  if (outcome.checksDerivative && outcome.derivativeData != context.derivativeData) return false;
  // A read for less room would have cut the recordings to that room, so the earlier outcome would
  // hold too many.
  return outcome.declaredRecordings <= context.room;
}

}  // namespace pallvane
