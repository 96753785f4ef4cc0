#pragma once
// The target file sizes of export and share: shipped defaults in the resource
// tree and a user copy in the per-user data folder that is rewritten after
// every change. The application object makes and loads the table.

#include "core_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class KLExportSizesPrivate;

class CORE_EXPORT KLExportSizes : public QObject
{
    Q_OBJECT
public:
    static KLExportSizes* GetInstance();
    static int GetSize();
    static QList<qint64> GetList();
    // Throws std::out_of_range for an index outside the table.
    static qint64 Get(int index);
    // Inserts after the entries of the same or a smaller size; returns the place.
    static int Add(qint64 size);
    // Inserts at the index clamped to the table.
    static void Add(int index, qint64 size);
    static void Set(int index, qint64 size);
    static void Remove(int index);

    // Used by the application object.
    static void InitInstance();
    static void Load(const QString& userCopy);
    static void ReleaseInstance();

signals:
    void Inserted(int index);
    void Changhed(int index);
    void Removed(int index);

private:
    KLExportSizes();
    ~KLExportSizes() override;
    Q_DISABLE_COPY(KLExportSizes)

    KLExportSizesPrivate* d;
};
