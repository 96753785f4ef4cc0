#pragma once
// Records the file and web links handed to the desktop while it lives.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    LinkRecorder()
    {
        for (const QString& scheme : Schemes())
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~LinkRecorder() override
    {
        for (const QString& scheme : Schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every scheme a test may hand over, so that nothing reaches the desktop.
    static QStringList Schemes()
    {
        return {QStringLiteral("file"), QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("javascript")};
    }
    QList<QUrl> links;

public slots:
    void Open(const QUrl& url) { links << url; }
};
