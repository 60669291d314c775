// The instrument files the reading benchmarks write: brain recordings of 36,000 rows at 200 ms,
// with the superficial channel, StO2 and 20 random marks.
#pragma once

#include "make_fixture/fixture_writer.h"

namespace pallvane::bench {

inline constexpr int kBrainFileRows = 36000;

inline fixture::FixtureOptions BrainFileOptions() {
  fixture::FixtureOptions options;
  options.instrument = fixture::Instrument::Brain;
  options.rows = kBrainFileRows;
  options.intervalMs = 200;
  options.superficial = true;
  options.sto2 = true;
  options.randomMarks = 20;
  return options;
}

}  // namespace pallvane::bench
