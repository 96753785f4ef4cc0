#pragma once
// The export targets chosen on the main tool bar: image dimensions, size on
// disk and file format. The dimension and size lists follow the application's
// export tables; "Custom" asks for a new entry and adds it to its table. The
// form stores nothing itself.

#include "gui_export.h"

#include <QtWidgets/QWidget>

namespace Ui
{
class ExportAndShareSettings;
}

class GUI_EXPORT KLExportSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLExportSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLExportSettings() override;

    // The format row whose text is exactly "JPG", or an empty string.
    QString GetDefaultExportFileFormat() const;
    QString GetExportFileFormat() const;
    // -1 for "No limits".
    int GetExportFileLimit() const;
    // QSize(-1, -1) for "No limits".
    QSize GetExportSize() const;

    // "%1 Mb" for whole mebibytes, otherwise "%1 Kb" (truncated).
    static QString SizeOnDiskText(qint64 bytes);

private slots:
    void OnFormatChanged(int index);
    void OnResolutionInserted(int index);
    void OnSizeInserted(int index);
    void OnResolutionChanged(int index);
    void OnSizeChanged(int index);
    void OnResolutionRemoved(int index);
    void OnSizeRemoved(int index);
    void OnResolutionIndexChanged(int row);
    void OnSizeIndexChanged(int row);

private:
    // True while PNG or BMP is current: the size combo then rests on "No limits".
    bool IsSizeUnlimitedFormat() const;
    int FindResolution(const QSize& size) const;
    int FindSize(qint64 bytes) const;

    Ui::ExportAndShareSettings* const m_pForm;
    // The last row chosen other than "Custom"; kept naming the same entry
    // while the tables change.
    int m_lastResolutionRow = 0;
    int m_lastSizeRow = 0;
};
