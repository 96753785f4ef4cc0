#pragma once
// The welcome and information text with its "Show on start" box. The dialog
// acts on no link: Exec returns 1 for "preferences", 2 for the support mail,
// 5 for "manual", 7 for any other link and 0 for Close; GetLink keeps the link.

#include "KLDialog.h"

#include <QtCore/QString>

class QUrl;

class KLInfoDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit KLInfoDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLInfoDlg() override;

    // The clicked link in its full text form; empty when none was clicked.
    QString GetLink() const;

    // The stored "InfoDlg/ShowOnStartup", true when missing.
    static bool IsShowOnStartup();
    void LoadShowOnStartup();
    // Stores the box's state, also when the box is hidden.
    void SaveShowOnStartup();

private slots:
    void OnLink(const QUrl& url);

private:
    class Private;
    Private* const d;
};
