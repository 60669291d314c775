#include "view/polyline_cache.h"

#include <algorithm>
#include <utility>

namespace pallvane {

PolylineKey KeyOf(const SeriesSource& source, const HorizontalScale& scale, const VerticalMap& map,
                  int32_t from, int32_t to) {
  const ColumnKey columns{source.values.data(),
                          source.values.size(),
                          source.summary != nullptr ? source.summary->build : 0,
                          source.derivative,
                          source.halfWidth,
                          source.first,
                          source.last,
                          source.gaps,
                          from,
                          to,
                          scale};
  return {columns, map};
}

void PolylineCache::StartFrame() {
  EndFrame();
  last_ = std::move(current_);
  current_.clear();
  next_ = 0;
  freeFrom_ = 0;
}

std::unique_ptr<SeriesPolylines> PolylineCache::FreePolylines(const PolylineKey& key) {
  // The series of a frame share their scale, so the polylines of the frame before that were drawn
  // on another scale will not be taken: their memory serves first, as when the window moves.
  for (; freeFrom_ < last_.size(); ++freeFrom_) {
    Entry& entry = last_[freeFrom_];
    if (entry.polylines != nullptr && !(entry.key.columns.scale == key.columns.scale)) {
      return std::move(entry.polylines);
    }
  }
  if (spare_.empty()) return std::make_unique<SeriesPolylines>();
  std::unique_ptr<SeriesPolylines> polylines = std::move(spare_.back());
  spare_.pop_back();
  return polylines;
}

size_t PolylineCache::Find(const PolylineKey& key, CacheHit& hit) const {
  const size_t size = last_.size();
  size_t columnsAt = size;
  // A frame mostly draws the series of the frame before in the same order: the walk starts after
  // the last one taken.
  for (size_t looked = 0, k = next_ < size ? next_ : 0; looked < size; ++looked) {
    const Entry& entry = last_[k];
    if (entry.polylines != nullptr && entry.key.columns == key.columns) {
      if (entry.key.map == key.map) {
        hit = CacheHit::Polylines;
        return k;
      }
      if (columnsAt == size && entry.polylines->columnsKept) columnsAt = k;
    }
    if (++k == size) k = 0;
  }
  if (columnsAt < size) hit = CacheHit::Columns;
  return columnsAt;
}

SeriesPolylines& PolylineCache::Take(const PolylineKey& key, CacheHit& hit) {
  hit = CacheHit::None;
  const size_t found = key.columns.build != 0 ? Find(key, hit) : last_.size();
  if (found < last_.size()) {
    Entry& entry = last_[found];
    entry.key = key;
    current_.push_back(std::move(entry));
    next_ = found + 1;
  } else {
    current_.push_back({key, FreePolylines(key)});
  }
  return *current_.back().polylines;
}

bool PolylineCache::DrewOn(const HorizontalScale& scale) const {
  return std::any_of(last_.begin(), last_.end(),
                     [&scale](const Entry& entry) { return entry.key.columns.scale == scale; });
}

void PolylineCache::EndFrame() {
  for (Entry& entry : last_) {
    if (entry.polylines != nullptr) spare_.push_back(std::move(entry.polylines));
  }
  last_.clear();
  // No more memory than one frame's polylines is kept spare.
  if (spare_.size() > current_.size()) spare_.resize(current_.size());
}

}  // namespace pallvane
