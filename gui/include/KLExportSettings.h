#pragma once
// The export targets chosen on the main tool bar: image dimensions, size on
// disk and file format. Least body: fixed rows only; the export tables fill
// and follow it later.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class QComboBox;

class GUI_EXPORT KLExportSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLExportSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The format row whose text is exactly "JPG", or an empty string.
    QString GetDefaultExportFileFormat() const;
    QString GetExportFileFormat() const;
    // -1 for "No limits".
    int GetExportFileLimit() const;
    // QSize(-1, -1) for "No limits".
    QSize GetExportSize() const;

private:
    QComboBox* m_pExportResolution;
    QComboBox* m_pExportSize;
    QComboBox* m_pExportFileFormat;
};
