#include "platform/qt/window_placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pallvane {
namespace {

QPoint AvailableTopLeft(const QWidget& window) {
  return window.screen()->availableGeometry().topLeft();
}

void Place(QWidget& window, FrameFit fit) {
  window.move(AvailableTopLeft(window));
  if (fit == FrameFit::KeepSize) return;
  const QSize available = window.screen()->availableGeometry().size();
  const QSize frame = window.frameGeometry().size();
  const QSize excess(std::max(frame.width() - available.width(), 0),
                     std::max(frame.height() - available.height(), 0));
  if (excess.width() > 0 || excess.height() > 0) {
    window.resize(window.size() - excess);
  }
}

// Moves a window again when it is first exposed: only then has a window manager framed it, so
// that Qt knows how far the client area lies inside the frame.
class PlaceWhenExposed : public QObject {
 public:
  PlaceWhenExposed(QWidget& window, FrameFit fit)
      : QObject(window.windowHandle()), window_(&window), fit_(fit) {
    window.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && window_ && window_->windowHandle()->isExposed()) {
      Place(*window_, fit_);
      watched->removeEventFilter(this);  // once: later exposes keep where the user moved it
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> window_;
  FrameFit fit_;
};

}  // namespace

void PlaceFrameAtScreenTopLeft(QWidget& window, FrameFit fit) {
  // QWidget::move places a window by its frame, as far as the frame is known.
  Place(window, fit);
  QWindow* handle = window.windowHandle();
  if (handle && !handle->isExposed()) new PlaceWhenExposed(window, fit);
}

}  // namespace pallvane
