#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QIODevice;
class QTimer;
class VNNetworkRequest;

class VNWelcomeRequestPrivate
{
public:
    // The request's data handler, on the network thread.
    static void AppendAnswer(QIODevice* device, void* context);

    // How long a send waits for its answer; tests shorten it.
    static int timeoutMilliseconds;

    QTimer* timer = nullptr;
    // Written by the data handler; read only after the request's Finished.
    QByteArray answer;
    QString link;
    VNNetworkRequest* request = nullptr;
};
