#pragma once

#include "Platform/RecordStore/RecordContainer.h"

#include <QString>

#include <functional>
#include <memory>

// Deletes the named store's file and its journal files.
void removeStore(const QString& name);

// Writes a store file named `name` with fillLedger's `count` operations and `others` accounts,
// transfers and rates, in a child process so that none of its memory stays in this one; `also`
// adds to it there before it is saved. Any old file of that name is removed first.
void writeFilledStore(const QString& name, int count, int others = 1000, const std::function<void(RecordContext&)>& also = {});

// The named store opened as the app opens it.
std::shared_ptr<RecordContainer> openStore(const QString& name);
