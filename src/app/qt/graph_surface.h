// Control 1000: shows the off-screen graph surface and reports the left mouse button on it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace pallvane {

class GraphSurfaceWidget : public QWidget {
  Q_OBJECT

 public:
  GraphSurfaceWidget(QWidget* parent, int width, int height);

  // The picture the graphs are drawn into, at the device pixels of the widget's screen; shown as
  // it is at the next paint. Positions on it are pixels of this widget, whatever the ratio.
  QImage& Surface() { return surface_; }
  // A new, empty surface of the new size; the graphs are drawn into it next.
  void Resize(int width, int height);
  // Makes a new, empty surface when the screen's device pixel ratio is no longer the surface's
  // (the window moved to another screen); returns whether it did.
  bool MatchDevicePixelRatio();

 Q_SIGNALS:
  // Points in pixels of this widget. The widget keeps the mouse from a press to its release, so
  // every press is followed by a release here, also when the pointer left the widget.
  void LeftButtonDown(QPoint at);
  void MouseMoved(QPoint at);
  void LeftButtonUp();  // the drag ends where the last move left it
  // The pointer moved with no button held, or left the widget.
  void PointerMoved(QPoint at);
  void PointerLeft();
  // The wheel turned by `notches` (positive: away from the user); `ctrl` when Ctrl was held.
  void WheelTurned(QPoint at, double notches, bool ctrl);
  // The surface was made anew for another device pixel ratio during a paint: the graphs are to be
  // drawn again once it is done (a queued connection).
  void SurfaceRenewed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QImage surface_;
};

}  // namespace pallvane
