#include "app/qt/graph_surface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/qt/qt_canvas.h"

namespace pallvane {

GraphSurfaceWidget::GraphSurfaceWidget(QWidget* parent, int width, int height)
    : QWidget(parent), surface_(QtCanvas::MakeGraphSurface(width, height, devicePixelRatio())) {
  setObjectName(QStringLiteral("1000"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(width, height);
  setMouseTracking(true);  // the status line reads what lies under the pointer
}

void GraphSurfaceWidget::Resize(int width, int height) {
  surface_ = QtCanvas::MakeGraphSurface(width, height, devicePixelRatio());
  setFixedSize(width, height);
}

bool GraphSurfaceWidget::MatchDevicePixelRatio() {
  if (surface_.devicePixelRatio() == devicePixelRatio()) return false;
  surface_ = QtCanvas::MakeGraphSurface(width(), height(), devicePixelRatio());
  return true;
}

void GraphSurfaceWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (surface_.devicePixelRatio() == 1.0) {
    painter.drawImage(event->rect().topLeft(), surface_, event->rect());
  } else {
    // The painter keeps to the exposed region; the image covers the widget at its own ratio.
    painter.drawImage(QPoint(0, 0), surface_);
  }
  // Shown at a ratio the surface was not drawn for: drawn again once this paint is done.
  if (MatchDevicePixelRatio()) Q_EMIT SurfaceRenewed();
}

void GraphSurfaceWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT LeftButtonDown(event->position().toPoint());
}

void GraphSurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->buttons() == Qt::NoButton) {
    Q_EMIT PointerMoved(at);
    return;
  }
  Q_EMIT MouseMoved(at);
}

void GraphSurfaceWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  Q_EMIT PointerLeft();
}

void GraphSurfaceWidget::wheelEvent(QWheelEvent* event) {
  constexpr double kEighthsPerNotch = 120.0;
  const QPoint delta = event->angleDelta();
  // A sideways wheel scrolls as well; to the right is later, as the wheel towards the user.
  const double notches = (delta.y() != 0 ? delta.y() : -delta.x()) / kEighthsPerNotch;
  Q_EMIT WheelTurned(event->position().toPoint(), notches,
                     event->modifiers().testFlag(Qt::ControlModifier));
  event->accept();
}

void GraphSurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT LeftButtonUp();
}

// The second press of a double click is no press of its own: it starts no drag and clicks no mark.
void GraphSurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
}

}  // namespace pallvane
