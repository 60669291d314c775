// The bytes a reader decodes, from the first on: a span already in memory, or a file read a
// window at a time, so that reading a file never holds more of it than a window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace pallvane {

class ByteInput {
 public:
  virtual ~ByteInput() = default;

  // The next bytes, left in place: `size` of them, fewer only at the end of the input or after a
  // failed read. The view holds until the next call.
  virtual std::string_view Peek(size_t size) = 0;
  // Takes `size` bytes of what Peek gave.
  virtual void Skip(size_t size) = 0;
  // Back to the first byte, for a second pass.
  virtual void Rewind() = 0;
  // Whether a read failed: what the input gave is then not the whole file.
  virtual bool failed() const = 0;
};

// All the bytes in memory.
class SpanInput final : public ByteInput {
 public:
  explicit SpanInput(std::string_view bytes) : bytes_(bytes) {}

  std::string_view Peek(size_t size) override { return bytes_.substr(position_, size); }
  void Skip(size_t size) override { position_ += std::min(size, bytes_.size() - position_); }
  void Rewind() override { position_ = 0; }
  bool failed() const override { return false; }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

}  // namespace pallvane
