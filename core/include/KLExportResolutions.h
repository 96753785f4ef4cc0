#pragma once
// The target resolutions of export and share: shipped defaults in the resource
// tree and a user copy in the per-user data folder that is rewritten after
// every change. The application object makes and loads the table.

#include "core_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSize>

class KLExportResolutionsPrivate;

class CORE_EXPORT KLExportResolutions : public QObject
{
    Q_OBJECT
public:
    static KLExportResolutions* GetInstance();
    static int GetSize();
    static QList<QSize> GetList();
    // Throws std::out_of_range for an index outside the table.
    static QSize Get(int index);
    // Inserts after the entries of the same or a smaller width; returns the place.
    static int Add(const QSize& resolution);
    // Inserts at the index clamped to the table.
    static void Add(int index, const QSize& resolution);
    static void Set(int index, const QSize& resolution);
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
    KLExportResolutions();
    ~KLExportResolutions() override;
    Q_DISABLE_COPY(KLExportResolutions)

    KLExportResolutionsPrivate* d;
};
