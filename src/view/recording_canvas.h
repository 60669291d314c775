// A canvas that records what is drawn, with the pen and font in force, so that tests can check
// coordinates and texts without depending on font rasterisation.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "text/utf.h"

namespace pallvane {

enum class CanvasOpKind { Fill, Line, Polyline, Text, Present };

struct CanvasOp {
  CanvasOpKind kind = CanvasOpKind::Line;
  std::vector<Point> points;  // fill: two corners; line: from, to; text: its corner
  Rgb colour;                 // of the fill, the pen or the text
  int32_t penWidth = 0;
  FontRole font = FontRole::Normal;
  std::string text;   // UTF-8
  FontSpec fontSpec;  // of the text, from the canvas's font table
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(const FontTable& fonts = kScreenFonts) : fonts_(fonts) {}

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) override {
    ops.push_back({CanvasOpKind::Fill, {{left, top}, {right, bottom}}, colour, 0, font_, {}, {}});
  }
  void SetPen(Rgb colour, int32_t width) override {
    penColour_ = colour;
    penWidth_ = width;
  }
  void SetFont(FontRole role) override { font_ = role; }
  void MoveTo(int32_t x, int32_t y) override { current_ = {x, y}; }
  void LineTo(int32_t x, int32_t y) override {
    ops.push_back({CanvasOpKind::Line, {current_, {x, y}}, penColour_, penWidth_, font_, {}, {}});
    current_ = {x, y};
  }
  void Polyline(std::span<const Point> points) override {
    ops.push_back({CanvasOpKind::Polyline,
                   {points.begin(), points.end()},
                   penColour_,
                   penWidth_,
                   font_,
                   {},
                   {}});
    if (!points.empty()) current_ = points.back();
  }
  void DrawText(int32_t x, int32_t y, std::u16string_view text, Rgb colour) override {
    ops.push_back(
        {CanvasOpKind::Text, {{x, y}}, colour, 0, font_, ToUtf8(text), FontOf(fonts_, font_)});
  }
  void Present() override { ops.push_back({CanvasOpKind::Present, {}, {}, 0, font_, {}, {}}); }

  std::vector<const CanvasOp*> OfKind(CanvasOpKind kind) const {
    std::vector<const CanvasOp*> found;
    for (const CanvasOp& op : ops) {
      if (op.kind == kind) found.push_back(&op);
    }
    return found;
  }

  // Every text op with exactly this text (UTF-8).
  std::vector<const CanvasOp*> Texts(std::string_view text) const {
    std::vector<const CanvasOp*> found;
    for (const CanvasOp* op : OfKind(CanvasOpKind::Text)) {
      if (op->text == text) found.push_back(op);
    }
    return found;
  }

  // Lines and polylines drawn with this pen colour.
  std::vector<const CanvasOp*> Strokes(CanvasOpKind kind, Rgb colour) const {
    std::vector<const CanvasOp*> found;
    for (const CanvasOp* op : OfKind(kind)) {
      if (op->colour == colour) found.push_back(op);
    }
    return found;
  }

  std::vector<CanvasOp> ops;

 private:
  FontTable fonts_;
  Rgb penColour_;
  int32_t penWidth_ = 1;
  FontRole font_ = FontRole::Normal;
  Point current_;
};

}  // namespace pallvane
