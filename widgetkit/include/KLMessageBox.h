#pragma once
// The system's message box: an icon, a text that sizes itself to the text and
// the screen, and push buttons that end the dialog with their button's value.

#include "KLDialog.h"

#include <QtGui/QPixmap>

class QPushButton;
class KLMessageBoxPrivate;

class WIDGETKIT_EXPORT KLMessageBox : public KLDialog
{
    Q_OBJECT
public:
    enum StandardButton
    {
        NoButton = 0,
        Ok = 0x400,
        Save = 0x800,
        SaveAll = 0x1000,
        Open = 0x2000,
        Yes = 0x4000,
        YesToAll = 0x8000,
        No = 0x10000,
        NoToAll = 0x20000,
        Abort = 0x40000,
        Retry = 0x80000,
        Ignore = 0x100000,
        Close = 0x200000,
        Cancel = 0x400000,
        Discard = 0x800000,
        Help = 0x1000000,
        Apply = 0x2000000,
        Reset = 0x4000000,
        RestoreDefaults = 0x8000000
    };
    Q_DECLARE_FLAGS(StandardButtons, StandardButton)

    enum Icon
    {
        CriticalIcon = 0,
        WarningIcon = 1,
        InformationIcon = 2,
        QuestionIcon = 3
    };

    explicit KLMessageBox(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLMessageBox() override;

    static StandardButton Critical(QWidget* parent, const QString& title, const QString& text,
                                   QFlags<StandardButton> buttons, StandardButton defaultButton);
    static StandardButton Information(QWidget* parent, const QString& title, const QString& text,
                                      QFlags<StandardButton> buttons, StandardButton defaultButton);
    static StandardButton Question(QWidget* parent, const QString& title, const QString& text,
                                   QFlags<StandardButton> buttons, StandardButton defaultButton);
    static StandardButton Warning(QWidget* parent, const QString& title, const QString& text,
                                  QFlags<StandardButton> buttons, StandardButton defaultButton);

    QPushButton* AddButton(const QString& text, StandardButton kind);
    QPushButton* AddButton(StandardButton kind);
    // A null button is ignored; a button already in the kind's column is replaced.
    void AddButton(QPushButton* button, StandardButton kind);
    // One button per kind set in `buttons`, in the order of the enumeration.
    void AddButtons(QFlags<StandardButton> buttons);
    void SetDefaultButton(StandardButton kind);
    void SetDefaultButton(QPushButton* button);
    // A value outside the four icons changes nothing.
    void SetIcon(Icon icon);
    // A null pixmap hides the icon.
    void SetIcon(const QPixmap& pixmap);
    void SetText(const QString& text);

private:
    static StandardButton ShowMessage(Icon icon, QWidget* parent, const QString& title, const QString& text,
                                      QFlags<StandardButton> buttons, StandardButton defaultButton);

    KLMessageBoxPrivate* d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KLMessageBox::StandardButtons)
