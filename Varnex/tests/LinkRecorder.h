#pragma once
// Records the file and web links handed to the desktop while it lives.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    LinkRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    ~LinkRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> links;

public slots:
    void Open(const QUrl& url) { links << url; }
};
