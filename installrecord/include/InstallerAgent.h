#pragma once
// The installer utility's description of itself and of the system it runs on,
// sent as the user agent of its web request.

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The program's version text.
extern const char* const g_InstallerVersion;
// The text sent under "lic".
extern const char* const g_InstallerLicence;

// The system's version index of the system-name table (0 "Unknown" when the
// system's version is not known); kept once it is not 0.
int GetOSVersionIndex();

// "VarnexInstaller/<version> (VarnexInstaller; <system>; <lic>; <argument 2>; <argument 1>)"
// in Latin-1, without control characters.
QByteArray MakeUserAgent(const QString& argument1, const QString& argument2);
