#pragma once

#include "Platform/RecordStore/RecordContainer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

// A fresh in-memory ledger store with the app's schema.
std::shared_ptr<RecordContainer> makeMemoryStore();

// Lets queued work (autosave, change notifications) run, as the end of an event-loop turn does.
inline void finishEventLoopTurn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
