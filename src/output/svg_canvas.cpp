/*
 * Builds an SVG document as one growing string: the constructor writes the XML header and opens
 * the root element, drawing calls append complete elements, and Present closes the root. Pen, font
 * and current point are kept as state, so they have to be set before the calls that use them.
 * Later elements cover earlier ones, which makes the order of calls the stacking order of the
 * picture.
 */
#include "output/svg_canvas.h"

#include <cstdio>

#include "text/utf.h"

namespace pallvane {
namespace {

std::string Colour(Rgb c) {
  // Seven characters and the terminating null: red 255, green 128, blue 0 gives "#ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

// A one-pixel line covers the pixels right of and below its coordinates: its centre lies half a
// pixel further.
std::string Coordinate(int32_t v) {
  return std::to_string(v) + ".5";
}

std::string Escaped(std::u16string_view text) {
  std::string out;
  // Going byte by byte is enough for UTF-8, as every byte of a multi-byte character is 0x80 or
  // above and cannot match a case here. Quotes stay as they are because the result is used as
  // element content, not inside an attribute.
  for (const char c : ToUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

SvgCanvas::SvgCanvas(int32_t width, int32_t height, const FontTable& fonts)
    : fonts_(fonts), font_(FontOf(fonts, FontRole::Normal)) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  document_ =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"" +
      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
      "\" font-family=\"'MS Gothic', 'IPAGothic', monospace\" "
      "stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\">\n";
}

void SvgCanvas::SetPen(Rgb colour, int32_t width) {
  penColour_ = colour;
  penWidth_ = width;
}

void SvgCanvas::Polyline(std::span<const Point> points) {
  if (points.size() < 2) return;
  document_ += "<polyline stroke=\"" + Colour(penColour_) + "\" stroke-width=\"" +
               std::to_string(penWidth_) + "\" points=\"";
  for (const Point& p : points) document_ += Coordinate(p.x) + "," + Coordinate(p.y) + " ";
  // The space after the last point becomes the closing quote of the attribute; the size check
  // above ensures that there is one.
  document_.back() = '"';
  document_ += "/>\n";
}

void SvgCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) {
  // Edges stay on whole coordinates, without the half pixel of lines, so exactly the pixels left
  // <= x < right are covered.
  document_ += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) +
               "\" width=\"" + std::to_string(right - left) + "\" height=\"" +
               std::to_string(bottom - top) + "\" fill=\"" + Colour(colour) + "\"/>\n";
}

void SvgCanvas::SetFont(FontRole role) {
  font_ = FontOf(fonts_, role);
}

void SvgCanvas::MoveTo(int32_t x, int32_t y) {
  current_ = {x, y};
}

void SvgCanvas::LineTo(int32_t x, int32_t y) {
  const Point points[] = {current_, {x, y}};
  Polyline(points);
  current_ = {x, y};
}

void SvgCanvas::DrawText(int32_t x, int32_t y, std::u16string_view text, Rgb colour) {
  int32_t halfCells = 0;
  // Counted in half cells to stay in integers: one Latin letter and one kanji make 3, which at
  // height 16 is 3 * 16 / 2 = 24 pixels.
  for (const char16_t unit : text) halfCells += unit > 0xFF ? 2 : 1;
  FillRect(x, y, x + halfCells * font_.height / 2, y + font_.height, {255, 255, 255});
  // The cell's top at y: the baseline lies about seven eighths of the font's height below it.
  document_ += "<text x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(y + font_.height * 7 / 8) + "\" font-size=\"" +
               std::to_string(font_.height) + "\"" + (font_.bold ? " font-weight=\"bold\"" : "") +
               " fill=\"" + Colour(colour) + "\" xml:space=\"preserve\">" + Escaped(text) +
               "</text>\n";
}

void SvgCanvas::Present() {
  document_ += "</svg>\n";
}

}  // namespace pallvane
