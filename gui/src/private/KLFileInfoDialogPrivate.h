#pragma once

#include <QtCore/QString>

class KLFileInfoDialog;
class VNEXIFElement;

namespace Ui
{
class FileInfoDialog;
}

class KLFileInfoDialogPrivate
{
public:
    explicit KLFileInfoDialogPrivate(KLFileInfoDialog* dialog);
    ~KLFileInfoDialogPrivate();
    KLFileInfoDialogPrivate(const KLFileInfoDialogPrivate&) = delete;
    KLFileInfoDialogPrivate& operator=(const KLFileInfoDialogPrivate&) = delete;

    // The texts that Load collects besides the form's widgets.
    struct Collected
    {
        QString validWidth;
        QString validHeight;
        QString resolution;
    };
    // Shows one element in its widget, or keeps it in collected.
    void Apply(const VNEXIFElement& element, Collected& collected);

    // "a/b" as a decimal number when b is a non-zero integer, else unchanged.
    static QString RationalValue(const QString& value);
    // "a/b" as the integer quotient when b is a non-zero integer, else unchanged.
    static QString IntegerQuotient(const QString& value);
    // An EXIF date ("yyyy:MM:dd HH:mm:ss") in the form's layout; empty when
    // it is not one.
    static QString DateText(const QString& value);

    KLFileInfoDialog* q;
    Ui::FileInfoDialog* form;
};
