#include "Platform/DeviceLocale.h"

#include <QLocale>

namespace DeviceLocale {

namespace {

std::optional<QString> g_override;

const QString& russian()
{
    static const QString code = QStringLiteral("ru");
    return code;
}

// The language's own code ("en") for a tag or locale id, empty for C, POSIX and the unknown.
QString languageCode(const QString& tag)
{
    if (tag.isEmpty() || tag == u"C" || tag == u"POSIX")
        return {};
    const QLocale locale(tag);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
}

// The usual locale of a language the texts come in.
QString usualLocale(const QString& language) { return language == u"en" ? QStringLiteral("en_US") : QStringLiteral("ru_RU"); }

} // namespace

QStringList languages() { return {QStringLiteral("en")}; }

QString languageFor(const QStringList& preferred)
{
    const QStringList known = languages();
    for (const QString& tag : preferred) {
        const QString code = languageCode(tag);
        if (code == russian() || known.contains(code))
            return code;
    }
    return russian();
}

QString language()
{
    if (g_override)
        return languageFor({*g_override});
    return languageFor(QLocale::system().uiLanguages());
}

QString localeFor(const QString& deviceLocale, const QString& language)
{
    // A locale of another language than the texts' (or none: C, POSIX) gives way to the texts' own.
    return languageCode(deviceLocale) == language ? deviceLocale : usualLocale(language);
}

QString current()
{
    if (g_override)
        return *g_override;
    return localeFor(QLocale::system().name(), language());
}

void setForTesting(std::optional<QString> localeId) { g_override = std::move(localeId); }

} // namespace DeviceLocale
