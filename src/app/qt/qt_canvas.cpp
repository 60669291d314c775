#include "app/qt/qt_canvas.h"

#include <QColor>
#include <QFontMetrics>
#include <QPen>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"
#include "raster/curve_bands.h"
#include "raster/pixel_stroker.h"

namespace pallvane {
namespace {

QRgb ToQRgb(Rgb colour) {
  return qRgb(colour.red, colour.green, colour.blue);
}

QColor ToQColor(Rgb colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

bool IsDirectImage(const QPaintDevice& device) {
  if (device.devType() != QInternal::Image) return false;
  const QImage::Format format = static_cast<const QImage&>(device).format();
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

PixelBuffer PixelsOf(QImage& image) {
  return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
          image.bytesPerLine() / static_cast<qsizetype>(sizeof(uint32_t))};
}

}  // namespace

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

QImage QtCanvas::MakeGraphSurface(int width, int height, double ratio) {
  if (ratio == 1.0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
  }
  QImage image(static_cast<int>(std::ceil(width * ratio)),
               static_cast<int>(std::ceil(height * ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  return image;
}

QtCanvas::QtCanvas(QPaintDevice& device, std::function<void()> present, const FontTable& fonts)
    : painter_(&device),
      fonts_{GraphFont(fonts[0]), GraphFont(fonts[1]), GraphFont(fonts[2])},
      present_(std::move(present)),
      ratio_(device.devicePixelRatio()),
      curvePen_(ratio_) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setFont(fonts_[static_cast<size_t>(FontRole::Normal)]);
  if (IsDirectImage(device)) {
    // The painter has already made the image's pixels its own, so bits() does not copy them.
    image_ = &static_cast<QImage&>(device);
    pixels_ = PixelsOf(*image_);
  }
}

QtCanvas::~QtCanvas() = default;

void QtCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) {
  painter_.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(colour));
}

void QtCanvas::SetPen(Rgb colour, int32_t width) {
  penColour_ = ToQRgb(colour);
  penWidth_ = width;
  painter_.setPen(QPen(ToQColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void QtCanvas::SetFont(FontRole role) {
  painter_.setFont(fonts_[static_cast<size_t>(role)]);
}

void QtCanvas::MoveTo(int32_t x, int32_t y) {
  current_ = QPoint(x, y);
}

QPointF QtCanvas::Middle(QPoint point) const {
  const double shift = penWidth_ % 2 != 0 ? 0.5 : 0.0;
  return {point.x() + shift, point.y() + shift};
}

void QtCanvas::LineTo(int32_t x, int32_t y) {
  const QPoint to(x, y);
  if (ratio_ == 1.0) {
    painter_.drawLine(current_, to);
  } else {
    painter_.drawLine(Middle(current_), Middle(to));
  }
  current_ = to;
}

namespace {

// Pieces of 32 points that share their end points.
template <typename PointType>
void DrawInPieces(QPainter& painter, const std::vector<PointType>& points) {
  constexpr size_t kPiece = 32;
  for (size_t begin = 0; begin + 1 < points.size(); begin += kPiece - 1) {
    const size_t count = std::min(kPiece, points.size() - begin);
    painter.drawPolyline(points.data() + begin, static_cast<int>(count));
  }
}

}  // namespace

// On 32-bit images the 2-pixel pens go to a stroker of their own for this one polyline (the bands
// keep one for all of theirs), which writes the device pixels. QPainter strokes a wide polyline as
// one outline whose fill time grows with the square of its length when the line folds back on
// itself, as a thinned curve does in every column. With round caps and joins, pieces that share
// their end points cover exactly the pixels of the whole line.
void QtCanvas::Polyline(std::span<const Point> points) {
  if (points.empty()) return;
  current_ = QPoint(points.back().x, points.back().y);
  if (image_ != nullptr && penWidth_ == 2) {
    PixelStroker stroker(pixels_);
    curvePen_.Stroke(stroker, points, penColour_);
    return;
  }
  if (ratio_ != 1.0) {
    middles_.clear();
    for (const Point& p : points) middles_.push_back(Middle(QPoint(p.x, p.y)));
    DrawInPieces(painter_, middles_);
    return;
  }
  points_.clear();
  for (const Point& p : points) points_.emplace_back(p.x, p.y);
  DrawInPieces(painter_, points_);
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

void QtCanvas::DrawCurves(const CurveBatch& batch, const Beneath& beneath) {
  if (image_ == nullptr || batch.PenWidth() != 2) return Canvas::DrawCurves(batch, beneath);
  StrokeInBands(pixels_, ratio_, batch, DrawingPool(), beneath);
}

void QtCanvas::Present() {
  if (present_) present_();
}

}  // namespace pallvane
