#pragma once
// The editor's application object: brings up the application-wide managers,
// catches exceptions that escape event delivery, owns the "Open file" pipe
// server and its sessions, the update checker and the installation listing.

#include "VNApplication.h"

#include <QtCore/QByteArray>
#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QStringList>

class QLocalServer;
class KLPipeSession;
class VNUpdate;

class KLApplication : public VNApplication
{
    Q_OBJECT
public:
    KLApplication(int& argc, char** argv);
    ~KLApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    VNUpdate* GetUpdate() const;
    // Sends the update request with the distributor id, the language's two
    // letters, "0" and the program file's time as the installation time;
    // false when it was not sent.
    bool RequestUpdateCheck();

    // The start initialisation that the start dialog runs; returns after the
    // plug-ins are loaded.
    void StartInitialization();
    void LoadStyleData();

    // Client side of the hand-over: true when the message was handed to a
    // connected session for writing.
    bool SendIPCMessage(const QString& message, const QByteArray& data, bool quitWhenSent);
    // Starts the pipe server once per process.
    void StartIPCServer();

    // Opens the log and logs the system's name.
    void WriteLogHeader();
    void InstallCrashHandlers();

signals:
    void IncomingFileNames(QStringList fileNames);

private slots:
    void OnNewConnection();
    void OnSessionDown();
    void OnSessionMessage(QString message, QByteArray data);
    void OnIPCMessageSent();
    void OnInstallStructureFinished();

private:
    QLocalServer* m_pIPCServer = nullptr;
    QList<KLPipeSession*> m_Sessions;
    bool m_QuitWhenSent = false;
    VNUpdate* m_pUpdate = nullptr;
    QFutureWatcher<void>* m_pInstallWatcher = nullptr;
};
