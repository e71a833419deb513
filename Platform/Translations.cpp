/*
 * Keeps at most one catalogue installed in the application and remembers which language is in
 * force. Lookups go through Qt, so a text follows whichever translator is installed when it is
 * asked for.
 */
#include "Platform/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace Translations {

namespace {

// Installing a translator does not hand it over to Qt; this pointer keeps it alive while it is in
// use.
std::unique_ptr<QTranslator> g_translator;
QString g_language = QStringLiteral("ru");

} // namespace

bool use(const QString& language)
{
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator.get());
        g_translator.reset();
    }
    // Reset before loading, so a failed load reports the untranslated texts.
    g_language = QStringLiteral("ru");
    if (language == u"ru")
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/tallisk_%1.qm").arg(language)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    g_translator = std::move(translator);
    g_language = language;
    return true;
}

QString inUse() { return g_language; }

QString of(const char* context, const QString& source)
{
    return QCoreApplication::translate(context, source.toUtf8().constData());
}

} // namespace Translations
