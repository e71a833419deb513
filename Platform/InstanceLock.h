#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running app per data folder. Each app keeps its own picture of the folder's stores and
// preferences (the records it has loaded, the preference values, the deletion journal and the sync
// marks), and two of them would each write over what the other saved. The claim is a lock file in
// the folder; it ends with the process, also when the process is killed.
class InstanceLock {
public:
    // Claims `directory` (made when missing) for this process.
    explicit InstanceLock(const QString& directory);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another running process holds the folder. A folder where no lock file can be made
    // (read-only, full) is not refused for it: nothing else could be writing there either.
    bool isHeld() const { return m_held; }

    // What the app says when it is refused.
    static QString refusalText();

private:
    std::unique_ptr<QLockFile> m_file;
    bool m_held = false;
};
