/*
 * Paints a rounded rectangle with a two-colour gradient fitted to the item's current bounds.
 */
#include "Views/Components/GradientRect.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GradientRect::GradientRect(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Setting a MEMBER property only emits the signal; without update() the item would keep
    // showing its old picture.
    connect(this, &GradientRect::appearanceChanged, this, [this] { update(); });
}

void GradientRect::paint(QPainter* painter)
{
    const QRectF area = boundingRect();
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    QPainterPath path;
    path.addRoundedRect(area, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
}
