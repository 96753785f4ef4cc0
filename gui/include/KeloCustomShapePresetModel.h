#pragma once
// The custom shape presets: per row a vector path, an icon and a name. Row i
// holds path i; the model keeps its own copies of the paths.

#include "gui_export.h"

#include <QtCore/QList>
#include <QtGui/QIcon>
#include <QtGui/QPainterPath>
#include <QtGui/QStandardItemModel>

class GUI_EXPORT KeloCustomShapePresetModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit KeloCustomShapePresetModel(QObject* parent);
    ~KeloCustomShapePresetModel() override;

    void PushBackPath(const QPainterPath& path, const QIcon& icon, const QString& name);
    // A row outside 0 to the path count inserts nothing.
    void InsertPath(int row, const QPainterPath& path, const QIcon& icon, const QString& name);
    void RemovePath(int row);
    int GetPathCount() const;
    // Empty, null or empty after logging for a row the model does not hold.
    QPainterPath GetPath(int row) const;
    QIcon GetIcon(int row) const;
    QString GetName(int row) const;

private slots:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);

private:
    QList<QPainterPath> m_paths;
};
