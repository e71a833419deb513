#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The symbol table as QML sees it: `Symbols.glyph("wallet.bifold")` in the icon font.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
public:
    explicit Symbols(QObject* parent = nullptr) : QObject(parent) {}

    static QString fontFamily() { return QStringLiteral("Material Icons"); }
    Q_INVOKABLE static QString glyph(const QString& symbolName);

    // Makes the icon font and the emoji font available to every engine of this process.
    static void loadFonts();
};
