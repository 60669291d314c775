// The drawing surface of the graphs and the printed page: integer pixel coordinates, y growing
// downwards, no antialiasing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace pallvane {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The three fonts of the graphs, all "MS Gothic": Title 20 px bold, Normal 16 px, Bold 16 px bold.
enum class FontRole { Title, Normal, Bold };

// How a device draws a font role: the cell height in device pixels and the weight.
struct FontSpec {
  int32_t height = 16;
  bool bold = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};
using FontTable = std::array<FontSpec, 3>;  // by FontRole

inline constexpr FontTable kScreenFonts{{{20, true}, {16, false}, {16, true}}};

inline constexpr FontSpec FontOf(const FontTable& fonts, FontRole role) {
  return fonts[static_cast<size_t>(role)];
}

// What drawing curves needs of a surface.
class PolylineTarget {
 public:
  virtual ~PolylineTarget() = default;

  // A solid pen with round caps and joins for the lines and polylines that follow.
  virtual void SetPen(Rgb colour, int32_t width) = 0;

  // One connected line through all points in order, as a move to the first point followed by
  // lines to the others; fewer than two points draw nothing.
  virtual void Polyline(std::span<const Point> points) = 0;
};

// The pixel columns [left, end).
struct PixelSpan {
  int32_t left = 0;
  int32_t end = 0;
};

// The curves of a picture in drawing order, each with its own pen, given over any stretch of pixel
// columns: what a target clipped to neighbouring stretches draws of each equals what one target
// draws of the whole.
class CurveBatch {
 public:
  virtual ~CurveBatch() = default;

  // The width of every curve's pen, or 0 where they differ.
  virtual int32_t PenWidth() const = 0;

  // The columns the curves' points lie in, for splitting the work.
  virtual PixelSpan Columns() const = 0;

  // The work before drawing, in parts that may run at once on several threads; every part is done
  // before the batch is drawn.
  virtual int32_t PreparationParts() const { return 0; }
  virtual void Prepare(int32_t part) const { static_cast<void>(part); }

  // Sets each curve's pen on `target` and draws, in order, its polylines whose lines reach the
  // columns `stretch` (lines beyond it may be drawn too). Several threads may draw at once, each
  // with its own target.
  virtual void Draw(PolylineTarget& target, PixelSpan stretch) const = 0;
};

class Canvas : public PolylineTarget {
 public:
  // Fills left <= x < right, top <= y < bottom.
  virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) = 0;

  // The font of the texts that follow.
  virtual void SetFont(FontRole role) = 0;

  // Sets the current point.
  virtual void MoveTo(int32_t x, int32_t y) = 0;

  // A line from the current point to (x, y), which becomes the current point.
  virtual void LineTo(int32_t x, int32_t y) = 0;

  // Text with its top left corner at (x, y) on an opaque white cell that hides what lies beneath.
  virtual void DrawText(int32_t x, int32_t y, std::u16string_view text, Rgb colour) = 0;

  // The finished picture is complete; a screen surface shows it in one step.
  virtual void Present() = 0;

  // What a picture draws beneath a batch of curves (nothing where empty).
  using Beneath = std::function<void()>;

  // Draws what `beneath` draws, then prepares and draws the batch's curves over it. Here in one
  // go; a canvas that can splits the work over several threads, and may prepare the batch (which
  // never reads the picture) while `beneath` draws on the calling thread.
  virtual void DrawCurves(const CurveBatch& batch, const Beneath& beneath) {
    if (beneath) beneath();
    for (int32_t part = 0; part < batch.PreparationParts(); ++part) batch.Prepare(part);
    batch.Draw(*this, {INT32_MIN, INT32_MAX});
  }
};

}  // namespace pallvane
