// A canvas that writes an SVG document: the graphs saved as a picture that stays sharp at any
// size. Texts are set in the graphs' font ("MS Gothic", or a Japanese Gothic in its place) on a
// white cell of half a cell height per character below U+00FF and a full one above, as the
// graphs' monospaced font draws them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"

namespace pallvane {

class SvgCanvas final : public Canvas {
 public:
  SvgCanvas(int32_t width, int32_t height, const FontTable& fonts = kScreenFonts);

  void SetPen(Rgb colour, int32_t width) override;
  void Polyline(std::span<const Point> points) override;
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) override;
  void SetFont(FontRole role) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void DrawText(int32_t x, int32_t y, std::u16string_view text, Rgb colour) override;
  void Present() override;

  // The document, complete once Present has run.
  const std::string& Document() const { return document_; }

 private:
  FontTable fonts_;
  FontSpec font_;
  Rgb penColour_;
  int32_t penWidth_ = 1;
  Point current_;
  std::string document_;
};

}  // namespace pallvane
