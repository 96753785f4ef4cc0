#pragma once
// The dialog that edits how a batch names its output files: three parts
// (prefix, middle, suffix), the separators between them and a live example.

#include "KLBatchOutputSettings.h"
#include "KLDialog.h"
#include "gui_export.h"

class GUI_EXPORT KLFileNamingDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLFileNamingDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLFileNamingDialog() override;

    // The part must be one of prefix, middle and suffix.
    KLBatchOutputSettings::NamingTemplate GetType(KLBatchOutputSettings::NamingPart part) const;
    void SetType(KLBatchOutputSettings::NamingPart part, KLBatchOutputSettings::NamingTemplate type);
    QString GetCustomString(KLBatchOutputSettings::NamingPart part) const;
    void SetCustomString(KLBatchOutputSettings::NamingPart part, const QString& text);
    int GetStartNumber(KLBatchOutputSettings::NamingPart part) const;
    void SetStartNumber(KLBatchOutputSettings::NamingPart part, int number);
    int GetDigitsCount(KLBatchOutputSettings::NamingPart part) const;
    void SetDigitsCount(KLBatchOutputSettings::NamingPart part, int count);

    // The selected separator; empty when none is selected.
    QString GetPrefixSeparator() const;
    QString GetSuffixSeparator() const;
    // Selects the separator equal to the text; none when no separator is.
    void SetPrefixSeparator(const QString& separator);
    void SetSuffixSeparator(const QString& separator);

    // The extension of the example; shown with the next change.
    void SetFormat(const QString& format);

    // The name of a template; empty for the empty template and any other value.
    static QString GetString(KLBatchOutputSettings::NamingTemplate type);

public slots:
    void OnTemplateChanged();
    void OnSeparatorChanged(int index);

private:
    class Private;
    Private* d;
};
