#pragma once

#include "Models/DisplayColor.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The app's named colours for QML, and the one way model colours reach the screens.
class PaletteColors : public QObject {
    Q_OBJECT
    // Under the palette's own name; QtQuick already has a type called Palette.
    QML_NAMED_ELEMENT(TalliskPalette)
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor forest READ forest CONSTANT)
    Q_PROPERTY(QColor cardTop READ cardTop CONSTANT)
    Q_PROPERTY(QColor cardBottom READ cardBottom CONSTANT)
    Q_PROPERTY(QColor mint READ mint CONSTANT)
    Q_PROPERTY(QColor income READ income CONSTANT)
    Q_PROPERTY(QColor expense READ expense CONSTANT)
public:
    explicit PaletteColors(QObject* parent = nullptr) : QObject(parent) {}

    static QColor accent();
    static QColor forest();
    static QColor cardTop();
    static QColor cardBottom();
    static QColor mint();
    static QColor income();
    static QColor expense();

    static QColor color(const DisplayColor& color);
    // A model colour as text the theme resolves: a system colour's name ("orange"), which the
    // theme turns into its light or dark shade, or a fixed colour as "#rrggbb".
    static QString token(const DisplayColor& color);
};
