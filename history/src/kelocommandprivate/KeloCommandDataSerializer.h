#pragma once
// Keeps the data of the commands of one undo stack: takes each command's data
// at the push under a new id, lends it back for every redo and undo, and in
// between lets a background job write it once to an undo data file and free
// its payload. Removing an id deletes the data and its file. All operations
// are called on the GUI thread.

#include "history_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class KeloCommandData;
class QDir;

class HISTORY_EXPORT KeloCommandDataSerializer : public QObject
{
    Q_OBJECT
public:
    class WorkObject;

    explicit KeloCommandDataSerializer(QObject* parent);
    ~KeloCommandDataSerializer() override;

    // The new entry's id; -1 for null data.
    int AddData(KeloCommandData* data);
    // The entry's data, read back from its file first when it was stored
    // there; null for an id that is not held. After a failed read-back the
    // object is handed out without payload.
    KeloCommandData* GetData(int id);
    // Gives the data back: the job stores it (the first time) and frees it.
    void ReleaseData(int id);
    // Deletes the entry with its data and its file.
    void RemoveData(int id);
    // The folder below which new undo data files are made (in the per-user
    // private folder there); refused while any entry exists.
    bool SetTemporaryFolder(const QDir& folder);

private:
    QPointer<WorkObject> m_work;
};
