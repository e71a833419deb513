#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A rounded rectangle filled with a diagonal gradient, top leading to bottom trailing. Qt Quick's
// own Rectangle only runs gradients along one axis.
class GradientRect : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor MEMBER m_start NOTIFY appearanceChanged)
    Q_PROPERTY(QColor endColor MEMBER m_end NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY appearanceChanged)
public:
    explicit GradientRect(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void appearanceChanged();

private:
    QColor m_start;
    QColor m_end;
    qreal m_radius = 0;
};
