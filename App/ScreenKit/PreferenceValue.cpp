/*
 * Binds one preference key to a value that always has something to show, the stored one or the
 * default. The type of the default selects which typed getter and setter of the preferences is
 * used. Writes do not touch the cached value: they go to the preferences, whose change signal
 * leads back to refresh(), the one place that updates the cache and announces it.
 */
#include "App/ScreenKit/PreferenceValue.h"

#include "Platform/Preferences.h"

#include <QDateTime>

namespace {

bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // A bool travels as an integer: writing true stores 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

PreferenceValue::PreferenceValue(QObject* parent) : PreferenceValue(Preferences::standard(), parent) {}

// The preferences are kept by reference and must outlive this object.
PreferenceValue::PreferenceValue(Preferences& preferences, QObject* parent) : QObject(parent), m_preferences(preferences)
{
    connect(&m_preferences, &Preferences::changed, this, [this](const QString& changedKey) {
        if (changedKey == m_key)
            refresh();
    });
}

void PreferenceValue::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
    refresh();
}

void PreferenceValue::setDefaultValue(const QVariant& value)
{
    if (value == m_default)
        return;
    m_default = value;
    Q_EMIT defaultValueChanged();
    // A new default can change more than the fallback, since its type also decides how the stored
    // value is read.
    refresh();
}

QVariant PreferenceValue::value() const { return m_current; }

void PreferenceValue::refresh()
{
    QVariant stored;
    if (!m_key.isEmpty()) {
        // The stored value counts only when it has the default's type, as a typed property would read it.
        if (isInteger(m_default)) {
            if (auto v = m_preferences.integer(m_key))
                stored = QVariant::fromValue(*v);
        } else if (m_default.typeId() == QMetaType::QDateTime) {
            // Microseconds are cut to whole milliseconds: 1500999 becomes 1500.
            if (auto v = m_preferences.instant(m_key))
                stored = QDateTime::fromMSecsSinceEpoch(Instants::toMicros(*v) / 1000, Qt::UTC);
        } else if (m_default.typeId() == QMetaType::QByteArray) {
            if (auto v = m_preferences.bytes(m_key))
                stored = *v;
        } else if (auto v = m_preferences.string(m_key)) {
            // Every other default type, an unset default included, is read as a string.
            stored = *v;
        }
    }
    // Validity, not emptiness, decides: a stored empty string still wins over the default.
    const QVariant next = stored.isValid() ? stored : m_default;
    // QVariant can call numbers of different types equal, such as an int 1 and a long long 1, so
    // the type is compared as well.
    if (next == m_current && next.typeId() == m_current.typeId())
        return;
    m_current = next;
    Q_EMIT valueChanged();
}

void PreferenceValue::setValue(const QVariant& value)
{
    if (m_key.isEmpty())
        return;
    // The value is converted to the default's type before storing: with an integer default the
    // text "7" is stored as 7, and text that is no number as 0.
    if (isInteger(m_default))
        m_preferences.setInteger(m_key, value.toLongLong());
    else if (m_default.typeId() == QMetaType::QDateTime)
        m_preferences.setInstant(m_key, Instants::fromMillis(value.toDateTime().toMSecsSinceEpoch()));
    else if (m_default.typeId() == QMetaType::QByteArray)
        m_preferences.setBytes(m_key, value.toByteArray());
    else
        m_preferences.setString(m_key, value.toString());
    // Preferences announce the write; refresh() runs from there.
}

void PreferenceValue::reset()
{
    if (!m_key.isEmpty())
        m_preferences.remove(m_key);
}
