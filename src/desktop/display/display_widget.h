// The display in the main window: paints the newest finished frame from the presenter's frame
// exchange, stretched smoothly over the picture rectangle (the whole widget when windowed; the
// full-screen rectangle in full screen), with the full-screen message box over it. With
// vertical sync asked for and OpenGL at hand it is an OpenGL widget presenting once per screen
// refresh; otherwise a plain widget painting through the window system.
#pragma once

#include <QWidget>
#include <atomic>
#include <memory>

#include "input/input_devices.h"
#include "video/display_geometry.h"
#include "video/frame_presenter.h"

class QPainter;

namespace quil {

// What a display widget needs besides the frames.
struct DisplayContext {
    FramePresenter* presenter = nullptr;
    InputDevices* input = nullptr;
    std::atomic<bool>* stretchFullscreen = nullptr;  // option "Stretch to fill entire screen"
};

// The painting shared by both kinds of widget.
class DisplayPainter {
public:
    explicit DisplayPainter(DisplayContext context) : context_(context) {}
    // Paints the whole widget area (logical size, device pixel ratio dpr).
    void Paint(QPainter& painter, QSize size, qreal dpr);
    // The picture rectangle in logical coordinates for a widget size.
    QRectF PictureRect(QSize size, qreal dpr) const;
    const DisplayContext& context() const { return context_; }

private:
    DisplayContext context_;
};

// True when an OpenGL context can be made on this platform (never on "offscreen" or
// "minimal").
bool OpenGlAvailable();

// Makes the display widget: OpenGL with vertical sync when vsync is set and OpenGL is
// available, else the plain one. The widget repaints whenever the presenter publishes a frame
// (the presenter's frameReady is set here; clear it before the widget goes away), tracks the
// mouse for the Zapper and shows the gun sight while port 2 holds one.
QWidget* CreateDisplayWidget(DisplayContext context, bool vsync, QWidget* parent);
// Whether a display widget paints through OpenGL.
bool IsOpenGlDisplay(const QWidget* display);
// Shows the gun sight (Zapper on port 2) or the arrow over the display; hidden hides the cursor
// altogether (full screen without a Zapper).
enum class DisplayCursor { kArrow, kGunSight, kHidden };
void SetDisplayCursor(QWidget* display, DisplayCursor cursor);

}  // namespace quil
