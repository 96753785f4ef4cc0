#pragma once
// A label that keeps a full text and shows it cut to its width with an
// ellipsis on the right, so a long name never widens its panel.

#include "gui_export.h"

#include <QtWidgets/QLabel>

class GUI_EXPORT KLElidedTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KLElidedTextLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The shown text follows at the next resize.
    void SetFullText(const QString& text);
    QString GetFullText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_fullText;
};
