#pragma once

#include "ExpansionScene.h"
#include "preferences/ExpansionEffect.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace zv {

// The see-through window of an insertion effect: it draws one moment of the effect over the other application and
// can neither be clicked nor take the keyboard focus. Without a compositing manager nothing is see-through: the
// window then takes the shape of what it draws (its opaque half), each frame, and shows it unfaded.
class OverlayView final : public QWidget
{
    Q_OBJECT
public:
    OverlayView(ExpansionScene scene, ExpansionEffect effect, QPointF origin, bool seeThrough = true);

    bool isSeeThrough() const { return m_seeThrough; }
    const ExpansionScene& scene() const { return m_scene; }
    void setScene(ExpansionScene scene);
    ExpansionEffect effect() const { return m_effect; }
    QPointF origin() const { return m_origin; }
    double progress() const { return m_t; }
    double opacity() const { return m_alpha; }
    // One moment of the effect, faded as a whole by `alpha`.
    void setProgress(double t, double alpha);

    // What the window shows now, at the given device pixel ratio, on a transparent premultiplied image.
    QImage renderFrame(double devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawEffect(QPainter& painter) const;
    // The shaped window's frame and its shape, made again on each change.
    void shapeToFrame();

    ExpansionScene m_scene;
    ExpansionEffect m_effect;
    QPointF m_origin;
    double m_t = 0;
    double m_alpha = 1;
    bool m_seeThrough = true;
    QImage m_shapedFrame;
};

} // namespace zv
