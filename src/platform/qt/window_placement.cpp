#include "platform/qt/window_placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pallvane {
namespace {

QPoint AvailableTopLeft(const QWidget& window) {
  return window.screen()->availableGeometry().topLeft();
}

// Moves a window again when it is first exposed: only then has a window manager framed it, so
// that Qt knows how far the client area lies inside the frame.
class PlaceWhenExposed : public QObject {
 public:
  explicit PlaceWhenExposed(QWidget& window) : QObject(window.windowHandle()), window_(&window) {
    window.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && window_ && window_->windowHandle()->isExposed()) {
      window_->move(AvailableTopLeft(*window_));
      watched->removeEventFilter(this);  // once: later exposes keep where the user moved it
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

void PlaceFrameAtScreenTopLeft(QWidget& window) {
  // QWidget::move places a window by its frame, as far as the frame is known.
  window.move(AvailableTopLeft(window));
  QWindow* handle = window.windowHandle();
  if (handle && !handle->isExposed()) new PlaceWhenExposed(window);
}

}  // namespace pallvane
