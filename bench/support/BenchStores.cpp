/*
 * Creates, opens and deletes the named store files that benchmarks work on, filling them in a
 * forked child that the parent waits for.
 */
#include "bench/support/BenchStores.h"

#include "Shared/TalliskModelContainer.h"
#include "bench/support/LedgerGenerator.h"

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

void removeStore(const QString& name)
{
    const QString path = RecordContainer::filePathFor(name);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

std::shared_ptr<RecordContainer> openStore(const QString& name)
{
    return RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
}

void writeFilledStore(const QString& name, int count, int others, const std::function<void(RecordContext&)>& also)
{
    removeStore(name);
    const pid_t writer = fork();
    if (writer == 0) {
        auto container = openStore(name);
        fillLedger(container->mainContext(), count, others);
        if (also)
            also(container->mainContext());
        container->mainContext().save();
        // _exit skips destructors and the exit handlers inherited from the parent, so whatever
        // must reach the file has to be saved before it.
        _exit(0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
}
