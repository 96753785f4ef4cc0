#pragma once

#include "KLColorControl.h"

namespace Ui
{
class ColorControl;
}
class QToolButton;

class KLColorControlPrivate
{
public:
    explicit KLColorControlPrivate(KLColorControl* owner);
    ~KLColorControlPrivate();
    KLColorControlPrivate(const KLColorControlPrivate&) = delete;
    KLColorControlPrivate& operator=(const KLColorControlPrivate&) = delete;

    static void PaintSwatch(QToolButton* button, const QColor& color);
    // Stores a different colour, repaints its swatch and emits both signals.
    void ChangeForeground(const QColor& color);
    void ChangeBackground(const QColor& color);
    // Attaches or detaches the application's notifications of the mode.
    void Listen(KLColorControl::ColorMode mode, bool on);
    void ListenForeground(bool on);
    void ListenBackground(bool on);
    // The colour picked for a swatch, or invalid when cancelled.
    QColor Pick(const QColor& initial, const QString& title) const;

    KLColorControl* q;
    Ui::ColorControl* form;
    QColor background = Qt::white;
    QColor foreground = Qt::black;
    KLColorControl::ColorMode mode = 0;
};
