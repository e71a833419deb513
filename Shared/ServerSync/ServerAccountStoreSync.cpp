#include "Shared/ServerSync/ServerAccountStore.h"

QCoro::Task<> ServerAccountStore::sync(RecordContext* context)
{
    Q_UNUSED(context);
    co_return;
}
