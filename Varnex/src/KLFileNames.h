#pragma once
// The file names of the command line and their "Open file" message form.

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

// The pipe of the hand-over and the one message it carries.
extern const QString g_IPCPipeName;     // "\\.\pipe\VarnexIPC"
extern const QString g_OpenFileMessage; // "Open file"

// Keeps the directory the program was started in; relative command-line names
// are resolved against it even after the program folder became current. A
// relative TMPDIR names a folder of it too: it is made absolute here, for the
// editor and for the programs it starts. Called before any thread starts.
void KeepStartDirectory();
// The arguments after the program path that name an existing entry, made
// absolute, in command-line order; empty without an application object.
QStringList GetCommandLineFiles();
// The names as one QStringList in QDataStream's standard form.
QByteArray PackFileNames(const QStringList& names);
// Reads names until the announced count or the data ends; a cut or corrupt
// name ends the list, the complete names before it stay.
QStringList UnpackFileNames(const QByteArray& data);
