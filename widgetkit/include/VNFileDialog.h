#pragma once
// The single entry to the platform's file dialogs; counts the dialogs that
// run, so that other parts can hold back while one is open.

#include "widgetkit_export.h"

#include <QtCore/QStringList>

class WIDGETKIT_EXPORT VNFileDialog
{
public:
    static QString GetOpenFileName(const QString& caption, const QString& dir, const QString& filter);
    static QStringList GetOpenFileNames(const QString& caption, const QString& dir, const QString& filter);
    static QString GetExistingDirectory(const QString& caption, const QString& dir);
    // Opens on dir + "/" + fileName; a non-empty *selectedFilter is preselected
    // and, when the dialog is accepted, receives the chosen filter. A name
    // typed without a suffix gets defaultSuffix (when not empty) before the
    // dialog asks whether to replace an existing file of that name.
    static QString GetSaveFileName(const QString& caption, const QString& dir, const QString& filter,
                                   const QString& fileName, QString* selectedFilter,
                                   const QString& defaultSuffix = QString());
    static bool IsExecuting();

private:
    static int s_running;
};
