/*
 * Passes each key press to the typed entry through one gate and reports only presses that took
 * effect.
 */
#include "App/ScreenKit/Keypad.h"

Keypad::Keypad(QObject* parent) : QObject(parent) {}

Keypad::~Keypad() = default;

template <class Key>
void Keypad::press(Key key)
{
    // The gate is asked before the key runs, so a refused press leaves the entry untouched.
    if (m_accepting && !m_accepting())
        return;
    if (key())
        Q_EMIT typed();
}

void Keypad::typeDigit(int digit)
{
    press([&] { return m_entry.typeDigit(digit); });
}

void Keypad::typeSeparator()
{
    press([&] { return m_entry.typeSeparator(); });
}

void Keypad::deleteBackward()
{
    press([&] { return m_entry.deleteBackward(); });
}
