#pragma once
// The distributor's settings, the operating system's name and the user agent of
// the web requests.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Fills the table (0 "site", 1 "logo", 2 "support", 3 "id", 4 "notifyonstart")
// from "Distributor/default/strings.ini" and the language's "strings.ini".
void LoadDistributorStrings();
// The value of the index; invalid outside 0 to 4.
QVariant GetDistributorValue(int index);

// The version code of the system table (0 "Unknown" to 12 "Windows10").
int GetWindowsVersion();
// 1 workstation, 2 server; kept after the first call.
int GetWindowsProductType();
bool IsServerEdition();
// The name of the code, "Server" appended for product type 2; kept after the
// first call.
QString GetOSName(int versionCode, int productType);
// "Varnex/<version> (Varnex; <system>; 0; <language>; <distributor id>)" in
// Latin-1; empty when the application object is no KLApplication.
QByteArray GetUserAgent();

// Where the system's version comes from. There is no Windows version on this
// platform: the default source reports none (code 0, "Unknown", workstation).
struct KLSystemVersionSource
{
    // False when no version is known.
    bool (*version)(int* major, int* minor, int* build);
    bool (*server)();
};
// Replaces the source and forgets every kept system value.
void SetSystemVersionSource(const KLSystemVersionSource& source);
