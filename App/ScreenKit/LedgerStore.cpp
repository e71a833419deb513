/*
 * Wraps an open record container for the screens and condenses its troubles into a single line of
 * text. The line is worked out anew on each read from the container's main context, its
 * configuration and the preferences, and the context's own problem signal is passed on to tell
 * readers to ask again.
 */
#include "App/ScreenKit/LedgerStore.h"

#include "Platform/Preferences.h"

#include <QCoreApplication>

namespace {

QString reasonText(const StoreError& error)
{
    switch (error.reason()) {
    case StoreError::Reason::diskFull: return QCoreApplication::translate("LedgerStore", "нет места на диске");
    case StoreError::Reason::ioError: return QCoreApplication::translate("LedgerStore", "ошибка чтения или записи диска");
    case StoreError::Reason::damaged: return QCoreApplication::translate("LedgerStore", "файл хранилища повреждён");
    case StoreError::Reason::noAccess: return QCoreApplication::translate("LedgerStore", "нет доступа к файлу хранилища");
    case StoreError::Reason::other: break;
    }
    // Reasons without a text of their own show the error's own message, untranslated.
    return QString::fromStdString(error.what());
}

} // namespace

// The container must not be null, as it is dereferenced at once. The preferences are held as a
// plain pointer and must outlive this object.
LedgerStore::LedgerStore(QString scope, std::shared_ptr<RecordContainer> container, const Preferences* preferences,
                         QObject* parent)
    : QObject(parent), m_scope(std::move(scope)), m_container(std::move(container)), m_preferences(preferences)
{
    connect(&m_container->mainContext(), &RecordContext::problemChanged, this, &LedgerStore::problemChanged);
}

QString LedgerStore::problem() const
{
    const RecordContext& context = m_container->mainContext();
    // The checks run in order of precedence and the first hit wins: with both a failed save and a
    // read problem, only the failed save is shown.
    if (const auto& failure = context.saveFailure())
        return QCoreApplication::translate("LedgerStore", "Не удалось сохранить изменения: %1").arg(reasonText(*failure));
    if (const auto failure = context.problem())
        return QCoreApplication::translate("LedgerStore", "Не удалось прочитать записи: %1").arg(reasonText(*failure));
    // Where the store's folder cannot be used, the preferences' usually cannot either: one line says both.
    const bool preferencesUnsaved = m_preferences && !m_preferences->isWritable();
    const auto& configuration = m_container->configuration();
    // Being in memory is not enough: the name must also carry the recovery prefix, so an in-memory
    // store with another name or none is not reported as failed to open.
    if (configuration.isStoredInMemoryOnly && configuration.name && configuration.name->startsWith(QStringLiteral("TalliskRecovery")))
        return preferencesUnsaved
                   ? QCoreApplication::translate("LedgerStore", "Хранилище не открылось: записи и настройки этого запуска не сохранятся")
                   : QCoreApplication::translate("LedgerStore", "Хранилище не открылось: записи этого запуска не сохранятся");
    // Reached only when the store itself has nothing to report, so the message speaks of settings
    // alone.
    if (preferencesUnsaved)
        return QCoreApplication::translate("LedgerStore", "Файл настроек не открылся: настройки этого запуска не сохранятся");
    return QString();
}
