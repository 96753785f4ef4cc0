#pragma once
// The outside components the program contains, each with a link to its
// licence. A click on a link ends the dialog with 1 and keeps the link's path
// (a file relative to the resource folder); Close returns 0.

#include "KLDialog.h"

#include <QtCore/QString>

class QUrl;

class KLLegalNoticesDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit KLLegalNoticesDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLLegalNoticesDlg() override;

    // The path of the clicked link, decoded; empty when none was clicked.
    QString GetLink() const;

private slots:
    void OnLink(const QUrl& url);

private:
    class Private;
    Private* const d;
};
