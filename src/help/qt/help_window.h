// The help window: the help document drawn once into a tall canvas and scrolled over it; on a
// high-DPI screen the part shown is drawn at the screen's device pixels instead.
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <memory>
#include <vector>

#include "help/help_document.h"
#include "help/help_view.h"

class QPainter;
class QScrollBar;

namespace pallvane {

class CDialog2 : public QDialog {
  Q_OBJECT

 public:
  // `screenWidth` and `screenHeight` are the main window's screen metrics.
  CDialog2(QWidget* owner, int screenWidth, int screenHeight);

  const HelpView& View() const { return view_; }
  const QImage& Canvas() const { return canvas_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateDrawingTools();
  void DrawDocument();
  // The text lines and pictures of the document that meet `area` (document pixels).
  void DrawDocumentPart(QPainter& painter, const HelpLayout& layout, const QRect& area) const;
  void PaintClientArea(const QRect& exposed);
  void OnBarAction(QScrollBar* bar, int action);
  void Wheel(QWheelEvent* event);
  void ShowScrollState();

  int screenWidth_;
  int screenHeight_;
  HelpView view_;
  QWidget* clientArea_;
  QScrollBar* verticalBar_;
  QScrollBar* horizontalBar_;
  QImage canvas_;
  std::vector<QImage> pictures_;  // in the order of HelpPictures(); null when missing
  QFont titleFont_;
  QFont bodyFont_;
  int drawnCharsPerLine_ = 0;  // 0 until the document has been drawn
};

// Handler of the help button: creates the window in `slot` at the first call, then shows it.
// The slot belongs to the owner and must not outlive it.
void ShowHelpWindow(QWidget* owner, std::unique_ptr<CDialog2>& slot, int screenWidth,
                    int screenHeight);

}  // namespace pallvane
