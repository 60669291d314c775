#include "app/qt/graph_surface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "app/qt/qt_canvas.h"

namespace pallvane {

GraphSurfaceWidget::GraphSurfaceWidget(QWidget* parent, int width, int height)
    : QWidget(parent), surface_(QtCanvas::MakeGraphSurface(width, height)) {
  setObjectName(QStringLiteral("1000"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(width, height);
}

void GraphSurfaceWidget::Resize(int width, int height) {
  surface_ = QtCanvas::MakeGraphSurface(width, height);
  setFixedSize(width, height);
}

void GraphSurfaceWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), surface_, event->rect());
}

void GraphSurfaceWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT LeftButtonDown(event->position().toPoint());
}

void GraphSurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  Q_EMIT MouseMoved(event->position().toPoint());
}

void GraphSurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT LeftButtonUp();
}

// The second press of a double click is no press of its own: it starts no drag and clicks no mark.
void GraphSurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
}

}  // namespace pallvane
