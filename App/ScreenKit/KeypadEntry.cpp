/*
 * Edits a typed number as text in the device's locale and turns it into a double on demand. The
 * text and a flag saying whether the next key starts afresh are the whole state. Typing keys build
 * a candidate text and store it only if it fits the limits, so a refused key leaves both as they
 * were.
 */
#include "App/ScreenKit/KeypadEntry.h"

#include "Platform/DeviceLocale.h"

#include <QLocale>

#include <cmath>

QString KeypadEntry::separator() { return QLocale(DeviceLocale::current()).decimalPoint(); }

double KeypadEntry::value() const
{
    QString plain = m_text;
    plain.replace(separator(), QStringLiteral("."));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    // Empty text does not parse and so reads as 0.
    return ok ? value : 0;
}

void KeypadEntry::show(double value)
{
    QLocale locale(DeviceLocale::current());
    // value() translates only the decimal separator, so group separators must not get into the
    // text.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_text = std::isfinite(value) && value != 0 ? locale.toString(value, 'f', QLocale::FloatingPointShortest) : QString();
    m_startsNew = true;
}

void KeypadEntry::continueFrom(double value)
{
    show(value);
    m_startsNew = false;
}

void KeypadEntry::clear()
{
    m_text.clear();
    m_startsNew = false;
}

bool KeypadEntry::typeDigit(int digit)
{
    if (digit < 0 || digit > 9)
        return false;
    QString text = m_startsNew ? QString() : m_text;
    const qsizetype separatorAt = text.indexOf(separator());
    // With "12,34" the separator is at 2 and the size is 5, so 5 - 2 - 1 = 2 fraction digits are
    // present and another is refused.
    if (text.size() >= maximumLength
        || (separatorAt >= 0 && text.size() - separatorAt - separator().size() >= maximumFractionDigits))
        return false;
    // A lone zero is replaced rather than extended: "0" then 5 gives "5".
    if (text == QLatin1String("0"))
        text.clear();
    m_text = text + QString::number(digit);
    m_startsNew = false;
    return true;
}

bool KeypadEntry::typeSeparator()
{
    QString text = m_startsNew ? QString() : m_text;
    // Reaching the maximum is already refused, so a digit still fits after the separator: with a
    // one-character separator, 10 characters pass and 11 do not.
    if (text.contains(separator()) || text.size() + separator().size() >= maximumLength)
        return false;
    m_text = (text.isEmpty() ? QStringLiteral("0") : text) + separator();
    m_startsNew = false;
    return true;
}

bool KeypadEntry::deleteBackward()
{
    // Cleared before the empty check, so even a delete with nothing to remove ends the
    // start-afresh state.
    m_startsNew = false;
    if (m_text.isEmpty())
        return false;
    m_text.chop(1);
    return true;
}
