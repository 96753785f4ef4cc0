#pragma once
// Lists the components that did not load at start (the name, with the
// details of the failure as its user data, and the description), warns that
// the program may misbehave and offers to mail or copy the list with the
// system report. Exec returns 0.

#include "KLDialog.h"

#include <QtCore/QMap>
#include <QtCore/QPair>

class QTreeWidget;

class KLSystemDiagnosticDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit KLSystemDiagnosticDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLSystemDiagnosticDlg() override;

    // Name -> (description, details); one row per entry in ascending name
    // order (code points).
    void SetErrors(const QMap<QString, QPair<QString, QString>>& errors);
    // The start dialog's name for SetErrors.
    void SetProblems(const QMap<QString, QPair<QString, QString>>& problems) { SetErrors(problems); }
    QTreeWidget* GetProblemList() const;

private slots:
    void OnSendToSupport();
    void OnCopyToClipboard();

private:
    // The message, the rows and the system report, each line ending in the
    // separator.
    QString DiagnosticText(const QString& separator) const;

    QTreeWidget* m_pProblems;
};
