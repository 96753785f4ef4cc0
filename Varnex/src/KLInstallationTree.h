#pragma once

#include <QtCore/QString>

// Lists the installation folder into the log for support; runs on the pool.
void ListInstallationTree(const QString& root, bool recursive);
