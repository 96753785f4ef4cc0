#pragma once
// The compact font picker: a family list, bold, italic and underline toggles
// and an editable size list. Callers run it with Exec() and read
// GetSelectedFont() when it was accepted.

#include "gui_export.h"

#include "KLDialog.h"

#include <QtGui/QFont>

class KLFontDialogPrivate;

class GUI_EXPORT KLFontDialog : public KLDialog
{
    Q_OBJECT
public:
    KLFontDialog(const QFont& font, QWidget* parent);
    explicit KLFontDialog(QWidget* parent);
    ~KLFontDialog() override;

    QString GetFontFamily() const;
    int GetFontSize() const;
    bool GetBold() const;
    bool GetItalic() const;
    bool GetUnderline() const;
    QFont GetSelectedFont() const;

public slots:
    void SetFontSize(int size);
    void SetBold(bool bold);
    void SetUnderline(bool underline);
    void SetItalic(bool italic);
    void SetFontFamily(const QString& family);

private slots:
    void OnSizeEditFinished();

private:
    KLFontDialogPrivate* d;
};
