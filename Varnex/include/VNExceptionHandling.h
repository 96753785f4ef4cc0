#pragma once
// Crash handling and the run's log, shared by the editor and the programs that
// compile this module in (batch server, install record).
//
// The log: one UTF-8 text file per run in the user data folder's "log" folder,
// every Qt message one line, flushed at once. The crash handlers: fatal signals
// write their line, "Seh", a dump into the "dumps" folder and its line, restart
// the editor with "-w" and a message, then die by the signal; the first
// SIGINT or SIGTERM logs its line and hands a termination request to the
// event loop (VNTerminationRequest), a second one ends the program at once.
// The crash lock is always taken before the log lock, never the other way
// round.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Keeps the messages of the start-up that come before the log is open (the
// application object's constructor reports missing languages and the like):
// OpenLog writes them into the log first, and without a log they go to the
// earlier output then, so a start prints nothing on the terminal that belongs
// into the log.
void HoldMessagesForLog();
// Opens the log once and installs LogFileMessageHandler; true when the log is
// open. Without a writable "log" folder the messages keep Qt's default output.
bool OpenLog();
// What OpenLog does, for a program with a log of its own: the file goes into
// the user data folder's folderName folder (the logs of earlier runs there
// deleted; a log that a live process writes into stays), the
// crash handlers write into it, and handler (which writes through
// WriteLogLine) becomes Qt's output.
bool OpenLogIn(const QString& folderName, QtMessageHandler handler);
// For a second instance, which hands its files to the running editor: its
// messages, held since HoldMessagesForLog, go on at the end of the running
// editor's log (the newest in the "log" folder), which stays as it is; a log
// of its own would delete that one. Without a log there, as OpenLog.
bool JoinRunningLog();
// One line into the open log, in the file as soon as this returns, so that a
// process that is killed leaves every line it logged.
void WriteLogLine(const QString& text);
// The log file's path; empty before the log is open.
QString GetLogFileName();
// Switches Qt's output to ConsoleMessageHandler; the log file stays open.
bool InstallConsoleMessageHandler();
void LogFileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
void ConsoleMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (fatal, on an alternate stack of
// the installing thread) and one-shot SIGINT and SIGTERM. Everything a handler
// needs (texts, folders, restart arguments, the termination request's pipe)
// is prepared here.
void InstallExceptionHandlers();
// The terminate handler: logs "Terminate"; the abort that follows takes the
// SIGABRT path.
void InstallTerminateHandlers();
