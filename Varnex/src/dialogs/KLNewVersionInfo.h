#pragma once
// Tells the user that a newer version exists, with links to download it and to
// read what is new. Exec returns 0 for Close, 1 for "Remind me later" and 2
// for a click on a link, which GetDownloadLink then gives.

#include "KLDialog.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

class KLNewVersionInfo : public KLDialog
{
    Q_OBJECT
public:
    explicit KLNewVersionInfo(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLNewVersionInfo() override;

    // An empty release notes link leaves out the "What's new" paragraph.
    void SetVersionInfo(const QString& newVersion, const QString& downloadLink, const QString& releaseNotesLink);
    // True hides the "Remind me later" button.
    void SetRemindButtonVisible(bool hidden);
    // The clicked link; empty when no link was clicked.
    QString GetDownloadLink() const;

private slots:
    void OnLink(const QUrl& url);

private:
    class Private;
    Private* const d;
};
