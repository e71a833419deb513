#pragma once

#include "App/ScreenKit/KeypadEntry.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The number keys of a screen that types an amount. The keypad page presses them; the screen's
// model owns the keypad, reads the typed number from `entry` and hears `typed` after every key
// that changed it.
class Keypad : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A keypad belongs to the screen model that reads it.")
    Q_PROPERTY(QString decimalSeparator READ decimalSeparator CONSTANT)

public:
    explicit Keypad(QObject* parent = nullptr);
    ~Keypad() override;

    KeypadEntry& entry() { return m_entry; }
    const KeypadEntry& entry() const { return m_entry; }
    QString decimalSeparator() const { return KeypadEntry::separator(); }

    // Keys pressed while this answers false change nothing; without it every key counts.
    void setAccepting(std::function<bool()> accepting) { m_accepting = std::move(accepting); }

    Q_INVOKABLE void typeDigit(int digit);
    Q_INVOKABLE void typeSeparator();
    Q_INVOKABLE void deleteBackward();

Q_SIGNALS:
    void typed();

private:
    template <class Key>
    void press(Key key);

    KeypadEntry m_entry;
    std::function<bool()> m_accepting;
};
