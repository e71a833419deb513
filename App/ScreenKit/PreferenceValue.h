#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Preferences;

// One preference bound like a property:
//   PreferenceValue { id: theme; key: "appTheme"; defaultValue: "system" }
// `value` is the stored value, or `defaultValue` while the key is missing or holds a value of
// another type than the default's. Writing `value` stores it with the default's type; a change
// made anywhere else shows at once.
class PreferenceValue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QVariant defaultValue READ defaultValue WRITE setDefaultValue NOTIFY defaultValueChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit PreferenceValue(QObject* parent = nullptr);
    PreferenceValue(Preferences& preferences, QObject* parent = nullptr);

    const QString& key() const { return m_key; }
    void setKey(const QString& key);
    const QVariant& defaultValue() const { return m_default; }
    void setDefaultValue(const QVariant& value);
    QVariant value() const;
    void setValue(const QVariant& value);
    // Removes the stored value, so the default shows again.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void keyChanged();
    void defaultValueChanged();
    void valueChanged();

private:
    void refresh();

    Preferences& m_preferences;
    QString m_key;
    QVariant m_default;
    QVariant m_current;
};
