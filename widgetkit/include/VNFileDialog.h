#pragma once
// The single entry to the platform's file dialogs; counts the dialogs that
// run, so that other parts can hold back while one is open.

#include "widgetkit_export.h"

#include <QtCore/QStringList>

class QWidget;

class WIDGETKIT_EXPORT VNFileDialog
{
public:
    static QString GetOpenFileName(const QString& caption, const QString& dir, const QString& filter);
    static QStringList GetOpenFileNames(const QString& caption, const QString& dir, const QString& filter);
    static QString GetExistingDirectory(const QString& caption, const QString& dir);
    // Opens on dir + "/" + fileName; a non-empty *selectedFilter is preselected
    // and, when the dialog is accepted, receives the chosen filter. A name
    // typed without a suffix gets defaultSuffix (when not empty), and an
    // existing file of the completed name is replaced only when the user
    // agrees; otherwise the dialog comes again.
    static QString GetSaveFileName(const QString& caption, const QString& dir, const QString& filter,
                                   const QString& fileName, QString* selectedFilter,
                                   const QString& defaultSuffix = QString());
    // Adds the suffix to a file name chosen without one and, where a file of
    // the completed name exists, asks under the title whether to replace it:
    // the dialog that gave the name asked, if at all, about the name without
    // it. False when the user keeps the existing file.
    static bool CompleteSuffix(QString& fileName, const QString& suffix, const QString& title, QWidget* parent);
    static bool IsExecuting();

private:
    static int s_running;
};
