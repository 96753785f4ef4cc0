#pragma once
// The settings page that shows or hides the image writers' PNG, JPEG and TIFF
// settings dialogs before saving. Accept stores the three flags; Reject sets
// the boxes from the stored flags again.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLMessagesAndConfirmationsSettingsPrivate;

class GUI_EXPORT KLMessagesAndConfirmationsSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLMessagesAndConfirmationsSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLMessagesAndConfirmationsSettings() override;

public slots:
    void Accept();
    void Reject();

private:
    KLMessagesAndConfirmationsSettingsPrivate* const d;
};
