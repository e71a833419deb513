#include "App/ScreenKit/LedgerStore.h"

#include "Platform/Preferences.h"

namespace {

QString reasonText(const StoreError& error)
{
    switch (error.reason()) {
    case StoreError::Reason::diskFull: return QStringLiteral("нет места на диске");
    case StoreError::Reason::ioError: return QStringLiteral("ошибка чтения или записи диска");
    case StoreError::Reason::damaged: return QStringLiteral("файл хранилища повреждён");
    case StoreError::Reason::noAccess: return QStringLiteral("нет доступа к файлу хранилища");
    case StoreError::Reason::other: break;
    }
    return QString::fromStdString(error.what());
}

} // namespace

LedgerStore::LedgerStore(QString scope, std::shared_ptr<RecordContainer> container, const Preferences* preferences,
                         QObject* parent)
    : QObject(parent), m_scope(std::move(scope)), m_container(std::move(container)), m_preferences(preferences)
{
    connect(&m_container->mainContext(), &RecordContext::problemChanged, this, &LedgerStore::problemChanged);
}

QString LedgerStore::problem() const
{
    const RecordContext& context = m_container->mainContext();
    if (const auto& failure = context.saveFailure())
        return QStringLiteral("Не удалось сохранить изменения: ") + reasonText(*failure);
    if (const auto failure = context.problem())
        return QStringLiteral("Не удалось прочитать записи: ") + reasonText(*failure);
    // Where the store's folder cannot be used, the preferences' usually cannot either: one line says both.
    const bool preferencesUnsaved = m_preferences && !m_preferences->isWritable();
    const auto& configuration = m_container->configuration();
    if (configuration.isStoredInMemoryOnly && configuration.name && configuration.name->startsWith(QStringLiteral("TalliskRecovery")))
        return preferencesUnsaved ? QStringLiteral("Хранилище не открылось: записи и настройки этого запуска не сохранятся")
                                  : QStringLiteral("Хранилище не открылось: записи этого запуска не сохранятся");
    if (preferencesUnsaved)
        return QStringLiteral("Файл настроек не открылся: настройки этого запуска не сохранятся");
    return QString();
}
