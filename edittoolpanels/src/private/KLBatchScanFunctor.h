#pragma once
// One path of an add-to-batch scan, read on a pool thread: a folder becomes a
// folder node and lists its readable files and its subfolders for the next
// step; a file of a readable format becomes a file node.

#include "KLBatchInputModel.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QDir;

struct BatchScanResult
{
    // The node the result belongs under; null for a path of the top-level list.
    KLBatchInputModel::Node* parent = nullptr;
    // Built for the path; null when the path is skipped.
    KLBatchInputModel::Node* node = nullptr;
    QString path;
    // A folder's readable files and its subfolders, as absolute paths.
    QStringList files;
    QStringList folders;
    // The canonical paths of the folders entered on the way down to the
    // node's own entries, the node's own folder last.
    QStringList entered;
};

class ScanFunctor
{
public:
    using result_type = BatchScanResult;

    // filters are name patterns "*.ext"; entered holds the canonical paths of
    // the folders above the paths scanned: a folder among them (reached
    // through a link) is not entered again, so a link to an ancestor cannot
    // make the scan endless.
    ScanFunctor(KLBatchInputModel::Node* parent, const QStringList& filters, const QStringList& entered);

    BatchScanResult operator()(const QString& path) const;

    // The patterns of every readable format but the native one, which never
    // enters a batch; empty without an image file manager.
    static QStringList NameFilters();
    // The absolute paths of the folder's files that match the filters, then
    // those of its subfolders; both unsorted, hidden entries left out.
    static void ListFolder(const QDir& folder, const QStringList& filters, QStringList* files, QStringList* folders);

private:
    KLBatchInputModel::Node* m_parent;
    QStringList m_filters;
    QStringList m_entered;
};
