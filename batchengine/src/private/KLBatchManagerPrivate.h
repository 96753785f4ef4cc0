#pragma once

#include "KLBatchManager.h"
#include "KLBatchMessage.h"
#include "KLIDContainer.h"

#include <QtCore/QDataStream>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class KLPipeSession;

class KLBatchManagerPrivate
{
public:
    explicit KLBatchManagerPrivate(KLBatchManager* manager, const QString& folder);

    static QString PipeName();
    QString PolicyFilePath() const;
    void LoadPolicies();
    void SavePolicies() const;

    void StartServer();
    // True while the pipe is connected to the server that this editor
    // started: another server answering on the pipe (one whose editor has
    // gone, say) serves others, not this editor.
    bool IsServed() const;
    void StartReconnectTimer();
    void StopReconnectTimer();
    // The server failed to start, crashed or ended: every session is told, the
    // process and pipe are let go and a new server follows.
    void ServerLost();
    void ScheduleRestart();

    // Sends only while the pipe is connected to the editor's own server.
    void SendToServer(KLBatchMessage::Message message, const QByteArray& data);
    void DispatchToSession(KLBatchMessage::Message message, QDataStream& stream, KLBatchManager::KLBatchSession* session);

    // Fields written one after the other by a default QDataStream.
    template <class... Fields>
    static QByteArray MessageData(const Fields&... fields)
    {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        (stream << ... << fields);
        return data;
    }

    KLBatchManager* const q;
    QString dataFolder;
    QProcess* process = nullptr;
    KLPipeSession* pipe = nullptr;
    int reconnectTimerId = -1;
    QMap<QString, KLBatchManager::KLBatchSession*> sessions;
    KLIDContainer ids;
    QList<QPair<int, QObject*>> inputActions;
    QObject* updateHandler = nullptr;
    QObject* dndHandler = nullptr;
    int policies[5] = {KLBatchManager::InputAsk, KLBatchManager::OutputAsk, KLBatchManager::ProcessingAsk,
                       KLBatchManager::NamingAsk, KLBatchManager::WriteToFormatAsk};
    // Restarts of a server that never connected are paced, doubling from 1 s.
    QTimer restartTimer;
    int restartDelay = 1000;
    bool serverConnected = false;

    static KLBatchManager* instance;
};

class KLBatchSessionPrivate
{
public:
    KLBatchManager::KLBatchSession* q;
    QString id;
    KLBatchManager* manager;
};
