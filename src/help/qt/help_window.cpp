#include "help/qt/help_window.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "help/help_document.h"
#include "platform/qt/window_placement.h"

// The pictures are compiled into the static Qt library, whose resources are not registered by
// themselves; the macro may not stand inside a namespace.
static void RegisterHelpPictures() {
  Q_INIT_RESOURCE(help);
}

namespace pallvane {
namespace {

constexpr int kMaxWindowWidth = 1024;
// Stands in for a picture whose resource is missing.
const QColor kPlaceholderGrey(192, 192, 192);

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QFont HelpFontOfSize(int pixels) {
  QFont font(QStringLiteral("MS Gothic"));
  font.setPixelSize(pixels);
  return font;
}

// The help bars follow the platform rule that the thumb's last position is maximum - page + 1.
void SetBar(QScrollBar* bar, const HelpScrollRange& range, int offset) {
  bar->setRange(0, std::max(0, range.maximum - std::max(range.page - 1, 0)));
  bar->setPageStep(range.page);
  bar->setValue(offset);
}

HelpScroll ScrollOfAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return HelpScroll::LineBack;
    case QAbstractSlider::SliderSingleStepAdd:
      return HelpScroll::LineForward;
    case QAbstractSlider::SliderPageStepSub:
      return HelpScroll::PageBack;
    case QAbstractSlider::SliderPageStepAdd:
      return HelpScroll::PageForward;
    case QAbstractSlider::SliderMove:
      return HelpScroll::ThumbRelease;
    default:
      return HelpScroll::Other;
  }
}

}  // namespace

CDialog2::CDialog2(QWidget* owner, int screenWidth, int screenHeight)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight),
      view_(CreateHelpView(screenWidth, screenHeight)),
      clientArea_(new QWidget(this)),
      verticalBar_(new QScrollBar(Qt::Vertical, this)),
      horizontalBar_(new QScrollBar(Qt::Horizontal, this)) {
  setWindowTitle(ToQString(Tr(kHelpCaption)));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  clientArea_->setObjectName(QStringLiteral("1000"));
  clientArea_->setAttribute(Qt::WA_OpaquePaintEvent);
  clientArea_->installEventFilter(this);
  for (QScrollBar* bar : {verticalBar_, horizontalBar_}) {
    // The document moves when the thumb is released, not while it is dragged.
    bar->setTracking(false);
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar](int action) { OnBarAction(bar, action); });
  }
  verticalBar_->setObjectName(QStringLiteral("verticalScrollBar"));
  horizontalBar_->setObjectName(QStringLiteral("horizontalScrollBar"));

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(clientArea_, 0, 0);
  layout->addWidget(verticalBar_, 0, 1);
  layout->addWidget(horizontalBar_, 1, 0);
  ShowScrollState();
}

void CDialog2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // restored from minimized: keep the place
  if (canvas_.isNull()) CreateDrawingTools();
  ResetHelpScroll(view_);
  resize(std::min(screenWidth_, kMaxWindowWidth), screenHeight_ - 50);
  PlaceFrameAtScreenTopLeft(*this);
  ShowScrollState();
}

void CDialog2::wheelEvent(QWheelEvent* event) {
  Wheel(event);
}

bool CDialog2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == clientArea_ && event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    ResizeHelpView(view_, size.width(), size.height());
    ShowScrollState();
  } else if (watched == clientArea_ && event->type() == QEvent::Paint) {
    PaintClientArea(static_cast<QPaintEvent*>(event)->rect());
    return true;
  } else if (event->type() == QEvent::Wheel) {
    // Over the scroll bars too the wheel moves the document by the window's own rule.
    Wheel(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CDialog2::CreateDrawingTools() {
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
  titleFont_ = HelpFontOfSize(32);
  bodyFont_ = HelpFontOfSize(20);
  canvas_ = QImage(kHelpCanvasWidth, HelpCanvasHeight(), QImage::Format_RGB32);
  RegisterHelpPictures();
  // The English pictures show the window in English.
  const QString folder = CurrentLanguage() == Language::English ? QStringLiteral(":/help/en/")
                                                                : QStringLiteral(":/help/");
  for (const HelpPicture& picture : HelpPictures()) {
    const QString name =
        QString::fromLatin1(picture.name.data(), static_cast<qsizetype>(picture.name.size()));
    pictures_.emplace_back(folder + name + QStringLiteral(".png"));
  }
}

void CDialog2::DrawDocument() {
  const HelpLayout layout = LayoutHelpDocument(view_.clientWidth);
  canvas_.fill(Qt::white);
  QPainter painter(&canvas_);
  DrawDocumentPart(painter, layout, canvas_.rect());
  drawnCharsPerLine_ = layout.charsPerLine;
}

void CDialog2::DrawDocumentPart(QPainter& painter, const HelpLayout& layout,
                                const QRect& area) const {
  painter.setPen(Qt::black);
  for (const HelpTextLine& line : layout.lines) {
    const QFont& font = line.font == HelpFont::Title ? titleFont_ : bodyFont_;
    const QFontMetrics metrics(font);
    if (line.y > area.bottom() || line.y + metrics.height() < area.top()) continue;
    painter.setFont(font);
    // Lines are placed by their top; QPainter places text by its baseline.
    painter.drawText(line.x, line.y + metrics.ascent(), ToQString(line.text));
  }
  for (const HelpPicturePlacement& placement : layout.pictures) {
    const QImage& image = pictures_[placement.picture];
    const HelpPicture& picture = HelpPictures()[placement.picture];
    const QRect box(placement.x, placement.y, picture.width, picture.height);
    if (!box.intersects(area)) continue;
    if (image.isNull()) {
      painter.fillRect(box, kPlaceholderGrey);
    } else {
      painter.drawImage(placement.x, placement.y, image);
    }
  }
}

void CDialog2::PaintClientArea(const QRect& exposed) {
  QPainter painter(clientArea_);
  painter.fillRect(exposed, Qt::white);
  if (canvas_.isNull()) return;
  if (clientArea_->devicePixelRatio() != 1.0) {
    // On a high-DPI screen the exposed part is drawn at the screen's device pixels, as a canvas of
    // the whole document would take that many times the memory.
    const QPoint scroll(view_.scrollX, view_.scrollY);
    painter.translate(-scroll);
    DrawDocumentPart(painter, LayoutHelpDocument(view_.clientWidth), exposed.translated(scroll));
    return;
  }
  // The line length depends on the width: a resize that changes it redraws the document.
  if (drawnCharsPerLine_ != HelpCharsPerLine(view_.clientWidth)) DrawDocument();
  painter.drawImage(exposed.topLeft(), canvas_, exposed.translated(view_.scrollX, view_.scrollY));
}

void CDialog2::OnBarAction(QScrollBar* bar, int action) {
  // Dragging the thumb leaves the document in place until the thumb is released.
  if (action == QAbstractSlider::SliderMove && bar->isSliderDown()) return;
  const HelpScroll scroll = ScrollOfAction(action);
  if (bar == verticalBar_) {
    ScrollHelpVertical(view_, scroll, bar->sliderPosition());
    bar->setSliderPosition(view_.scrollY);
  } else {
    ScrollHelpHorizontal(view_, scroll, bar->sliderPosition());
    bar->setSliderPosition(view_.scrollX);
  }
  clientArea_->update();
}

void CDialog2::Wheel(QWheelEvent* event) {
  WheelHelpView(view_, event->angleDelta().y());
  ShowScrollState();
  event->accept();
}

void CDialog2::ShowScrollState() {
  SetBar(verticalBar_, view_.vertical, view_.scrollY);
  SetBar(horizontalBar_, view_.horizontal, view_.scrollX);
  horizontalBar_->setVisible(view_.horizontal.maximum > 0);
  clientArea_->update();
}

void ShowHelpWindow(QWidget* owner, std::unique_ptr<CDialog2>& slot, int screenWidth,
                    int screenHeight) {
  if (!slot) slot = std::make_unique<CDialog2>(owner, screenWidth, screenHeight);
  slot->setWindowState(slot->windowState() & ~Qt::WindowMinimized);
  slot->show();
  slot->raise();
  slot->activateWindow();
}

}  // namespace pallvane
