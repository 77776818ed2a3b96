#pragma once

// What the screen shows, read back from the X server as the user sees it: the root window's pixels after the
// compositing manager has drawn the windows into it.
// Include after Qt headers: Xlib's macros break them.

#include <QColor>
#include <QImage>
#include <QRect>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>

namespace zv::e2e {

// The screen's pixels inside `area` (screen coordinates, cut to the screen), offset by area's top-left corner:
// pixel (0, 0) of the image is the screen's `area.topLeft()`. A null image when nothing could be read.
class ScreenGrab
{
public:
    explicit ScreenGrab(const QRect& area)
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                           DisplayHeight(display, DefaultScreen(display)));
        m_area = area.intersected(screen);
        if (!m_area.isEmpty())
            read(display);
        XCloseDisplay(display);
    }

    bool isNull() const { return m_image.isNull(); }
    const QImage& image() const { return m_image; }

    // The pixels inside `part` (screen coordinates) within `tolerance` of `colour` on each of red, green and blue:
    // anti-aliased edges blend a line's colour with what lies beneath, so only its well-covered pixels count.
    int pixelsNear(const QRect& part, const QColor& colour, int tolerance) const
    {
        const QRect inside = part.intersected(m_area);
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += isNear(m_image.pixel(x - m_area.left(), y - m_area.top()), colour, tolerance) ? 1 : 0;
        return count;
    }

private:
    void read(Display* display)
    {
        XImage* grabbed = XGetImage(display, DefaultRootWindow(display), m_area.x(), m_area.y(),
                                    unsigned(m_area.width()), unsigned(m_area.height()), AllPlanes, ZPixmap);
        if (!grabbed)
            return;
        m_image = QImage(m_area.size(), QImage::Format_RGB32);
        for (int y = 0; y < m_area.height(); ++y)
            for (int x = 0; x < m_area.width(); ++x)
                m_image.setPixel(x, y, toRgb(XGetPixel(grabbed, x, y), *grabbed));
        XDestroyImage(grabbed);
    }

    // A true-colour pixel by its visual's masks: the server's byte order and depth are its own.
    static QRgb toRgb(unsigned long pixel, const XImage& format)
    {
        return qRgb(channel(pixel, format.red_mask), channel(pixel, format.green_mask),
                    channel(pixel, format.blue_mask));
    }

    static int channel(unsigned long pixel, unsigned long mask)
    {
        if (!mask)
            return 0;
        const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
        const unsigned long maximum = mask >> std::countr_zero(mask);
        return int(value * 255 / maximum);
    }

    static bool isNear(QRgb pixel, const QColor& colour, int tolerance)
    {
        return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
            std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
            std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
    }

    QRect m_area;
    QImage m_image;
};

} // namespace zv::e2e
