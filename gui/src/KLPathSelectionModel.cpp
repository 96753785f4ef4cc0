/*
 * Adds a chosen subpath to the current row of a paths list. A change of current row resets the
 * choice to -1, so an index is not carried over to another path.
 */
#include "KLPathSelectionModel.h"

#include "KLPathsListModel.h"

KLPathSelectionModel::KLPathSelectionModel(KLPathsListModel* model)
    : QItemSelectionModel(model, nullptr)
{
    connect(this, &QItemSelectionModel::currentChanged, this, &KLPathSelectionModel::OnCurrentChanged);
}

KLPathSelectionModel::~KLPathSelectionModel() = default;

int KLPathSelectionModel::CurrentSubpath() const
{
    return m_currentSubpath;
}

bool KLPathSelectionModel::SelectSubpath(int subpath)
{
    if (subpath == m_currentSubpath)
        return false;
    // Negative values skip this check, so -1 clears the choice even with no current row. With 3
    // subpaths, 2 is accepted and 3 is refused.
    if (subpath >= 0)
    {
        const QModelIndex current = currentIndex();
        auto* paths = qobject_cast<const KLPathsListModel*>(model());
        if (!current.isValid() || !paths || subpath >= paths->GetSubPathsCount(current.row()))
            return false;
    }
    m_currentSubpath = subpath;
    emit SubpathSelectionChange(subpath);
    return true;
}

void KLPathSelectionModel::OnCurrentChanged(QModelIndex, QModelIndex)
{
    if (m_currentSubpath == -1)
        return;
    m_currentSubpath = -1;
    emit SubpathSelectionChange(-1);
}
