#include "app/qt/qt_canvas.h"

#include <QColor>
#include <QFontMetrics>
#include <QPen>
#include <QRect>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

namespace pallvane {
namespace {

QColor ToQColor(Rgb colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

bool IsDirectImage(const QPaintDevice& device) {
  if (device.devType() != QInternal::Image) return false;
  const QImage::Format format = static_cast<const QImage&>(device).format();
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

// A point in 1/64 pixel, the raster engine's precision for outlines.
struct FinePoint {
  int64_t x = 0;
  int64_t y = 0;
};

// The outline of one 2-pixel segment without its round ends, as the raster engine fills it: a
// pixel is inside when its centre is strictly inside, or on a left edge (or a top edge).
class SegmentOutline {
 public:
  SegmentOutline(Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    const int64_t nx = std::llround(-dy * 64.0 / length), ny = std::llround(dx * 64.0 / length);
    const FinePoint fa{64 * a.x, 64 * a.y}, fb{64 * b.x, 64 * b.y};
    corners_ = {{{fa.x + nx, fa.y + ny},
                 {fb.x + nx, fb.y + ny},
                 {fb.x - nx, fb.y - ny},
                 {fa.x - nx, fa.y - ny}}};
    // The corners run clockwise or counter-clockwise depending on the direction of the segment.
    orientation_ = Cross(0, corners_[2]) > 0 ? 1 : -1;
  }

  bool Covers(int32_t px, int32_t py) const {
    const FinePoint centre{64 * int64_t{px} + 32, 64 * int64_t{py} + 32};
    for (int i = 0; i < 4; ++i) {
      const int64_t side = orientation_ * Cross(i, centre);
      if (side > 0) continue;
      if (side < 0 || !OnIncludedEdge(i)) return false;
    }
    return true;
  }

  // The pixel columns whose centres lie inside on row py, estimated in floating point.
  std::pair<int32_t, int32_t> EstimatedSpan(int32_t py) const {
    const double cy = 64.0 * py + 32.0;
    double left = 1e18, right = -1e18;
    for (int i = 0; i < 4; ++i) {
      const FinePoint& p = corners_[i];
      const FinePoint& q = corners_[(i + 1) % 4];
      if ((cy < p.y && cy < q.y) || (cy > p.y && cy > q.y) || p.y == q.y) continue;
      const double x = p.x + (q.x - p.x) * (cy - p.y) / static_cast<double>(q.y - p.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left > right) return {1, 0};
    return {static_cast<int32_t>(std::ceil(left / 64.0 - 0.5)),
            static_cast<int32_t>(std::floor(right / 64.0 - 0.5))};
  }

  int32_t Top() const {
    return RowOf(std::min({corners_[0].y, corners_[1].y, corners_[2].y, corners_[3].y}));
  }
  int32_t Bottom() const {
    return RowOf(std::max({corners_[0].y, corners_[1].y, corners_[2].y, corners_[3].y}));
  }

 private:
  static int32_t RowOf(int64_t fineY) { return static_cast<int32_t>((fineY - 32) >> 6); }

  int64_t Cross(int i, FinePoint p) const {
    const FinePoint& c = corners_[i];
    const FinePoint& d = corners_[(i + 1) % 4];
    return (d.x - c.x) * (p.y - c.y) - (d.y - c.y) * (p.x - c.x);
  }

  // The inside lies to the right of a left edge, and below a top edge.
  bool OnIncludedEdge(int i) const {
    const FinePoint& c = corners_[i];
    const FinePoint& d = corners_[(i + 1) % 4];
    const int64_t inwardX = orientation_ * -(d.y - c.y), inwardY = orientation_ * (d.x - c.x);
    return inwardX > 0 || (inwardX == 0 && inwardY > 0);
  }

  std::array<FinePoint, 4> corners_;
  int64_t orientation_ = 1;
};

}  // namespace

PixelStroker::PixelStroker(uchar* bits, qsizetype bytesPerLine, int width, int height)
    : bits_(bits), bytesPerLine_(bytesPerLine), width_(width), height_(height) {}

void PixelStroker::Span(int32_t y, int32_t left, int32_t right) {
  if (y < 0 || y >= height_) return;
  left = std::max(left, 0);
  right = std::min(right, width_ - 1);
  if (left > right) return;
  auto* row = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_);
  std::fill(row + left, row + right + 1, colour_);
}

void PixelStroker::Block(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left = std::max(left, 0);
  right = std::min(right, width_ - 1);
  top = std::max(top, 0);
  bottom = std::min(bottom, height_ - 1);
  if (left > right) return;
  for (int32_t y = top; y <= bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_);
    for (int32_t x = left; x <= right; ++x) row[x] = colour_;
  }
}

// Axis-parallel segments are rectangles; the round ends add the 2 x 2 pixels around each end.
void PixelStroker::WideSegment(Point a, Point b) {
  if (a.x == b.x) return Block(a.x - 1, std::min(a.y, b.y) - 1, a.x, std::max(a.y, b.y));
  if (a.y == b.y) return Block(std::min(a.x, b.x) - 1, a.y - 1, std::max(a.x, b.x), a.y);
  Block(a.x - 1, a.y - 1, a.x, a.y);
  Block(b.x - 1, b.y - 1, b.x, b.y);
  WideOblique(a, b);
}

// Row by row: the estimated span, settled pixel by pixel against the exact outline.
void PixelStroker::WideOblique(Point a, Point b) {
  const SegmentOutline outline(a, b);
  for (int32_t y = std::max(outline.Top(), 0); y <= std::min(outline.Bottom(), height_ - 1); ++y) {
    auto [left, right] = outline.EstimatedSpan(y);
    if (left > right) continue;
    while (outline.Covers(left - 1, y)) --left;
    while (left <= right && !outline.Covers(left, y)) ++left;
    while (outline.Covers(right + 1, y)) ++right;
    while (right >= left && !outline.Covers(right, y)) --right;
    Span(y, left, right);
  }
}

// Consecutive 2-pixel segments on one vertical cover together the rectangle from the lowest to the
// highest of their points, so a thinned column is filled once.
void PixelStroker::Stroke(std::span<const Point> points, QRgb colour) {
  colour_ = colour;
  for (size_t i = 0; i + 1 < points.size();) {
    const int32_t x = points[i].x;
    size_t end = i + 1;
    int32_t top = points[i].y, bottom = points[i].y;
    for (; end < points.size() && points[end].x == x; ++end) {
      top = std::min(top, points[end].y);
      bottom = std::max(bottom, points[end].y);
    }
    if (end > i + 1) {
      Block(x - 1, top - 1, x, bottom);
      i = end - 1;
    } else {
      WideSegment(points[i], points[i + 1]);
      ++i;
    }
  }
}

QFont QtCanvas::GraphFont(FontRole role) {
  return GraphFont(FontOf(kScreenFonts, role));
}

QFont QtCanvas::GraphFont(FontSpec spec) {
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
  QFont font(QStringLiteral("MS Gothic"));
  font.setPixelSize(spec.height);
  font.setWeight(spec.bold ? QFont::Bold : QFont::Normal);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QImage QtCanvas::MakeGraphSurface(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

QtCanvas::QtCanvas(QPaintDevice& device, std::function<void()> present, const FontTable& fonts)
    : painter_(&device),
      fonts_{GraphFont(fonts[0]), GraphFont(fonts[1]), GraphFont(fonts[2])},
      present_(std::move(present)) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setFont(fonts_[static_cast<size_t>(FontRole::Normal)]);
  if (IsDirectImage(device)) {
    // The painter has already made the image's pixels its own, so bits() does not copy them.
    QImage& image = static_cast<QImage&>(device);
    stroker_.emplace(image.bits(), image.bytesPerLine(), image.width(), image.height());
  }
}

QtCanvas::~QtCanvas() = default;

void QtCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) {
  painter_.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(colour));
}

void QtCanvas::SetPen(Rgb colour, int32_t width) {
  penColour_ = qRgb(colour.red, colour.green, colour.blue);
  penWidth_ = width;
  painter_.setPen(QPen(ToQColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void QtCanvas::SetFont(FontRole role) {
  painter_.setFont(fonts_[static_cast<size_t>(role)]);
}

void QtCanvas::MoveTo(int32_t x, int32_t y) {
  current_ = QPoint(x, y);
}

void QtCanvas::LineTo(int32_t x, int32_t y) {
  const QPoint to(x, y);
  painter_.drawLine(current_, to);
  current_ = to;
}

// QPainter strokes a wide polyline as one outline whose fill time grows with the square of its
// length when the line folds back on itself, as a thinned curve does in every column. With round
// caps and joins, pieces that share their end points cover exactly the pixels of the whole line.
void QtCanvas::Polyline(std::span<const Point> points) {
  if (points.empty()) return;
  if (stroker_ && penWidth_ == 2) {
    stroker_->Stroke(points, penColour_);
    current_ = QPoint(points.back().x, points.back().y);
    return;
  }
  points_.clear();
  for (const Point& p : points) points_.emplace_back(p.x, p.y);
  constexpr size_t kPiece = 32;
  for (size_t begin = 0; begin + 1 < points_.size(); begin += kPiece - 1) {
    const size_t count = std::min(kPiece, points_.size() - begin);
    painter_.drawPolyline(points_.data() + begin, static_cast<int>(count));
  }
  current_ = points_.back();
}

void QtCanvas::DrawText(int32_t x, int32_t y, std::u16string_view text, Rgb colour) {
  const QString string = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics(painter_.font());
  painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()), Qt::white);
  const QPen pen = painter_.pen();
  painter_.setPen(ToQColor(colour));
  painter_.drawText(QPoint(x, y + metrics.ascent()), string);
  painter_.setPen(pen);
}

void QtCanvas::Present() {
  if (present_) present_();
}

}  // namespace pallvane
