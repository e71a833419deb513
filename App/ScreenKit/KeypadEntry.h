#pragma once

#include <QString>

// What a number keypad has typed: digits with at most one decimal separator of the device's locale
// and at most two digits after it (cents are the finest step), no longer than a watch keypad shows.
// Once `show` put a value there, the first digit or separator starts a new number; delete edits
// the shown one. A value put there by `continueFrom` is edited by every key, as if it had been typed.
class KeypadEntry {
public:
    static constexpr int maximumLength = 12;
    static constexpr int maximumFractionDigits = 2;

    const QString& text() const { return m_text; }
    // The typed number, 0 while nothing is typed.
    double value() const;

    // Shows `value` as a plain number in the locale (nothing for 0), to be replaced by the next key.
    void show(double value);
    // Shows `value` as `show` does, to be continued by the next key.
    void continueFrom(double value);
    void clear();

    // Each returns false when the key changed nothing.
    bool typeDigit(int digit);
    bool typeSeparator();
    bool deleteBackward();

    static QString separator();

private:
    QString m_text;
    bool m_startsNew = false;
};
