#pragma once

#include "VNUpdate.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QIODevice;
class QTimer;
class VNNetworkRequest;

class VNUpdatePrivate
{
public:
    explicit VNUpdatePrivate(VNUpdate* owner)
        : owner(owner)
    {
    }

    // Reads the answer buffer into the three texts; a malformed answer clears them.
    void ParseAnswer();
    static bool IsNewerVersion(const QString& newVersion, const QString& installedVersion);
    // Withdraws the running request; its data handler never runs afterwards.
    void AbandonRequest();
    static void AppendAnswer(QIODevice* device, void* context);

    VNUpdate* owner;
    int progressMinimum = 0;
    int progressMaximum = 0;
    int progressValue = -1;
    QString newVersion;
    QString downloadLink;
    QString releaseNotesLink;
    QByteArray answer;
    VNUpdate::UpdateState lastState = VNUpdate::NoNewVersion;
    VNNetworkRequest* request = nullptr;
    QTimer* tickTimer = nullptr;
    int requestCount = 0;
};
