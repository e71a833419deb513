#include "App/ScreenKit/LedgerStore.h"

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
    return QString::fromStdString(error.what());
}

} // namespace

LedgerStore::LedgerStore(QString scope, std::shared_ptr<RecordContainer> container, QObject* parent)
    : QObject(parent), m_scope(std::move(scope)), m_container(std::move(container))
{
    connect(&m_container->mainContext(), &RecordContext::problemChanged, this, &LedgerStore::problemChanged);
}

QString LedgerStore::problem() const
{
    const RecordContext& context = m_container->mainContext();
    if (const auto& failure = context.saveFailure())
        return QCoreApplication::translate("LedgerStore", "Не удалось сохранить изменения: %1").arg(reasonText(*failure));
    if (const auto failure = context.problem())
        return QCoreApplication::translate("LedgerStore", "Не удалось прочитать записи: %1").arg(reasonText(*failure));
    const auto& configuration = m_container->configuration();
    if (configuration.isStoredInMemoryOnly && configuration.name && configuration.name->startsWith(QStringLiteral("TalliskRecovery")))
        return QCoreApplication::translate("LedgerStore", "Хранилище не открылось: записи этого запуска не сохранятся");
    return QString();
}
