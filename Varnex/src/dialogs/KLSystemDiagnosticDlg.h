#pragma once
// Lists the missing components found at start: one row per problem, the
// label (with the detail as its user data) and the problem text.

#include "KLDialog.h"

#include <QtCore/QMap>
#include <QtCore/QPair>

class QTreeWidget;

class KLSystemDiagnosticDlg : public KLDialog
{
    Q_OBJECT
public:
    KLSystemDiagnosticDlg(QWidget* parent, Qt::WindowFlags flags);
    ~KLSystemDiagnosticDlg() override;

    void SetProblems(const QMap<QString, QPair<QString, QString>>& problems);
    QTreeWidget* GetProblemList() const;

private:
    QTreeWidget* m_pProblems;
};
