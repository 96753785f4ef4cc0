#pragma once
// The text that the support dialogs copy or mail: the current log file packed
// between its begin and end lines, then the version line.

#include <QtCore/QString>

// Every line of the report ends in the separator ("\r\n" for the clipboard,
// "%0D%0A" for a mail body).
QString BuildSystemReport(const QString& separator);
