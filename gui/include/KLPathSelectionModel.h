#pragma once
// The selection of a document's path list: the selected row is the shown
// path, the current index the path being edited, and the current subpath the
// one subpath of it that the path tools work on (-1 for none).

#include "gui_export.h"

#include <QtCore/QItemSelectionModel>

class KLPathsListModel;

class GUI_EXPORT KLPathSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    explicit KLPathSelectionModel(KLPathsListModel* model = nullptr);
    ~KLPathSelectionModel() override;

    int CurrentSubpath() const;
    // Returns whether the subpath changed; a non-negative one must exist in
    // the current path.
    bool SelectSubpath(int subpath);

signals:
    void SubpathSelectionChange(int subpath);

private slots:
    void OnCurrentChanged(QModelIndex current, QModelIndex previous);

private:
    int m_currentSubpath = -1;
};
