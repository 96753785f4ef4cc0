#pragma once
// The dialog that picks the file format of a batch's output images (or keeps
// each input's own format) with the format's compression settings, which only
// the image file plug-in of the format understands.

#include "KLDialog.h"
#include "gui_export.h"

class GUI_EXPORT KLOutputFormatEditDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLOutputFormatEditDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLOutputFormatEditDialog() override;

    // Selects the format (case-sensitive; nothing when it is not listed) and
    // shows its compression settings restored from the bytes.
    void SetFormat(const QString& format, const QByteArray& settings);
    // "Original" for the first item, else the selected format; empty for none.
    QString GetFormat() const;
    QByteArray GetCompressionSettings() const;

    // "format, description of the settings", or the format alone.
    static QString GetCompressionDesc(const QString& format, const QByteArray& settings);

public slots:
    void OnFormatChanged(int index);

private:
    class Private;
    Private* d;
};
