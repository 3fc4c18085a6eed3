#include "desktop/display/display_widget.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPixmap>
#include <QSurfaceFormat>
#include <cmath>

#include "desktop/ui_text.h"
#include "video/screen_message.h"

namespace quil {
namespace {

QColor ColourOf(uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The message box over the picture: placed and scaled as over the render buffer, whose rows
// 8-231 the picture shows.
void PaintMessage(QPainter& painter, const QRectF& picture, const std::string& text) {
    const MessageBoxGeometry box = MessageBoxFor(kRenderWidth, kRenderHeight);
    const qreal sx = picture.width() / kPictureWidth;
    const qreal sy = picture.height() / kPictureHeight;
    const QRectF outer(picture.left() + box.left * sx,
                       picture.top() + (box.top - kFirstShownLine) * sy,
                       (box.right - box.left) * sx, (box.bottom - box.top) * sy);
    const qreal dpr = painter.device()->devicePixelRatioF();
    QImage image(QSize(qMax(1, qRound(outer.width() * dpr)), qMax(1, qRound(outer.height() * dpr))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    {
        QPainter p(&image);
        const QRectF all(0, 0, outer.width(), outer.height());
        p.fillRect(all, ColourOf(kMessageOuterColour));
        const qreal bx = box.border * sx;
        const qreal by = box.border * sy;
        const QRectF inner = all.adjusted(bx, by, -bx, -by);
        p.fillRect(inner, ColourOf(kMessageInnerColour));
        QFont font = QGuiApplication::font();
        font.setPixelSize(qMax(6, static_cast<int>(inner.height() * 0.75)));
        p.setFont(font);
        p.setPen(Qt::white);
        const QFontMetrics metrics(font);
        const QString elided = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight,
                                                  static_cast<int>(inner.width()));
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, elided);
    }
    painter.save();
    painter.setOpacity(kMessageAlpha / 255.0);
    painter.drawImage(outer, image);
    painter.restore();
}

// "◀◀ Rewind" in the picture's top-left corner while the game plays backwards.
void PaintRewindIndicator(QPainter& painter, const QRectF& picture) {
    const QString text = UiString("quil.rewind.indicator", "\u25C0\u25C0 Rewind");
    QFont font = QGuiApplication::font();
    font.setPixelSize(qMax(8, static_cast<int>(picture.height() / 18)));
    font.setBold(true);
    const QFontMetrics metrics(font);
    const qreal pad = font.pixelSize() / 3.0;
    const QRectF box(picture.left() + 2 * pad, picture.top() + 2 * pad,
                     metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + pad);
    painter.save();
    painter.setOpacity(0.75);
    painter.fillRect(box, Qt::black);
    painter.setOpacity(1.0);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

QCursor GunSightCursor() {
    // A 32x32 sight whose hot spot is its top-left corner; the Zapper aims with its centre.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(QPen(pass == 0 ? Qt::black : Qt::white, pass == 0 ? 3 : 1));
        p.drawEllipse(QRect(6, 6, 20, 20));
        p.drawLine(16, 1, 16, 12);
        p.drawLine(16, 20, 16, 31);
        p.drawLine(1, 16, 12, 16);
        p.drawLine(20, 16, 31, 16);
    }
    p.end();
    return QCursor(pixmap, 0, 0);
}

// Coalesces the emulation thread's frame notifications into one pending repaint.
template <typename Widget>
void ConnectFrames(Widget* widget, FramePresenter* presenter, std::atomic<bool>* pending) {
    presenter->frameReady = [widget, pending] {
        if (pending->exchange(true)) return;
        QMetaObject::invokeMethod(
            widget,
            [widget, pending] {
                pending->store(false);
                widget->update();
            },
            Qt::QueuedConnection);
    };
}

// The mouse over the display, for the Zapper.
void TrackMouse(const DisplayPainter& painter, QWidget* widget, QMouseEvent* event) {
    InputDevices* input = painter.context().input;
    if (!input) return;
    const QRectF picture = painter.PictureRect(widget->size(), widget->devicePixelRatioF());
    const QPointF pos = event->position();
    input->SetCursor(static_cast<int>(std::floor(pos.x() - picture.left())),
                     static_cast<int>(std::floor(pos.y() - picture.top())),
                     static_cast<int>(picture.width()), static_cast<int>(picture.height()));
    if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
        input->SetTrigger(true);
    } else if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
        input->SetTrigger(false);
    }
}

class RasterDisplay : public QWidget {
public:
    RasterDisplay(DisplayContext context, QWidget* parent) : QWidget(parent), painter_(context) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setObjectName("display");
        ConnectFrames(this, context.presenter, &pending_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        painter_.Paint(p, size(), devicePixelRatioF());
    }
    void mouseMoveEvent(QMouseEvent* e) override { TrackMouse(painter_, this, e); }
    void mousePressEvent(QMouseEvent* e) override { TrackMouse(painter_, this, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { TrackMouse(painter_, this, e); }
    void leaveEvent(QEvent*) override {
        if (painter_.context().input) painter_.context().input->SetCursorOutside();
    }

private:
    DisplayPainter painter_;
    std::atomic<bool> pending_{false};
};

class GlDisplay : public QOpenGLWidget {
public:
    GlDisplay(DisplayContext context, QWidget* parent) : QOpenGLWidget(parent), painter_(context) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setSwapInterval(1);
        setFormat(format);
        setMouseTracking(true);
        setObjectName("display");
        ConnectFrames(this, context.presenter, &pending_);
    }

protected:
    void paintGL() override {
        QPainter p(this);
        painter_.Paint(p, size(), devicePixelRatioF());
    }
    void mouseMoveEvent(QMouseEvent* e) override { TrackMouse(painter_, this, e); }
    void mousePressEvent(QMouseEvent* e) override { TrackMouse(painter_, this, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { TrackMouse(painter_, this, e); }
    void leaveEvent(QEvent*) override {
        if (painter_.context().input) painter_.context().input->SetCursorOutside();
    }

private:
    DisplayPainter painter_;
    std::atomic<bool> pending_{false};
};

}  // namespace

QRectF DisplayPainter::PictureRect(QSize size, qreal dpr) const {
    // Worked out in device pixels, so that the picture's edges fall on whole pixels.
    const int w = static_cast<int>(size.width() * dpr);
    const int h = static_cast<int>(size.height() * dpr);
    const bool full = context_.presenter && context_.presenter->fullscreen.load();
    const bool stretch = full && context_.stretchFullscreen && context_.stretchFullscreen->load();
    const PixelRect r = FullscreenPictureRect(w, h, stretch);
    return QRectF(r.left / dpr, r.top / dpr, r.width() / dpr, r.height() / dpr);
}

void DisplayPainter::Paint(QPainter& painter, QSize size, qreal dpr) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    FramePresenter* presenter = context_.presenter;
    if (!presenter) return;
    const QRectF picture = PictureRect(size, dpr);
    presenter->backWidth = static_cast<int>(picture.width() * dpr);
    presenter->backHeight = static_cast<int>(picture.height() * dpr);
    const FrameSlot* frame = presenter->exchange().Front();
    if (!frame || frame->width <= 0) return;
    const QImage image(reinterpret_cast<const uchar*>(frame->pixels.data()), frame->width,
                       frame->height, frame->width * 4, QImage::Format_RGB32);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(picture, image);
    if (!frame->message.empty()) PaintMessage(painter, picture, frame->message);
    if (presenter->rewinding.load()) PaintRewindIndicator(painter, picture);
}

bool OpenGlAvailable() {
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return false;
    QOpenGLContext context;
    return context.create();
}

QWidget* CreateDisplayWidget(DisplayContext context, bool vsync, QWidget* parent) {
    if (vsync && OpenGlAvailable()) return new GlDisplay(context, parent);
    return new RasterDisplay(context, parent);
}

bool IsOpenGlDisplay(const QWidget* display) {
    return dynamic_cast<const QOpenGLWidget*>(display) != nullptr;
}

void SetDisplayCursor(QWidget* display, DisplayCursor cursor) {
    switch (cursor) {
        case DisplayCursor::kArrow:
            display->setCursor(Qt::ArrowCursor);
            break;
        case DisplayCursor::kGunSight:
            display->setCursor(GunSightCursor());
            break;
        case DisplayCursor::kHidden:
            display->setCursor(Qt::BlankCursor);
            break;
    }
}

}  // namespace quil
