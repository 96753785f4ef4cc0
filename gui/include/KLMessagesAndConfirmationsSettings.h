#pragma once
// The settings page that turns the image writers' settings dialogs back on.
// Its form and stored values come with the page's own work; until then it
// is an empty page.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT KLMessagesAndConfirmationsSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLMessagesAndConfirmationsSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void Accept();
    void Reject();
};
