#pragma once
// What the tests of the settings widgets that keep a filter record share: a
// record's stream bytes, the change signals an action sends in their order
// (one edit sends all three once), the value a control shows and the colour
// of a button's icon.

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QPushButton>

#include <functional>
#include <limits>

namespace FilterRecordTest
{
template <class Params>
QByteArray Bytes(const Params& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

// The change signals of a widget during action, in order: "about"
// (AboutUserParamsChanged), "value" (the widget's own ValueChanged) and
// "data" (DataChanged).
template <class Widget>
QStringList SignalOrder(Widget& widget, const std::function<void()>& action)
{
    QStringList order;
    QObject receiver;
    QObject::connect(&widget, &Widget::AboutUserParamsChanged, &receiver, [&order] { order << QStringLiteral("about"); });
    QObject::connect(&widget, &Widget::ValueChanged, &receiver, [&order] { order << QStringLiteral("value"); });
    QObject::connect(&widget, &Widget::DataChanged, &receiver, [&order] { order << QStringLiteral("data"); });
    action();
    return order;
}

// The signals of one edit.
inline const QStringList EditOrder{QStringLiteral("about"), QStringLiteral("value"), QStringLiteral("data")};

// The property of the named control, or the least int without the control.
inline int Shown(QWidget* widget, const QString& control, const char* property = "value")
{
    QWidget* child = widget->findChild<QWidget*>(control);
    return child ? child->property(property).toInt() : std::numeric_limits<int>::min();
}

inline QColor IconPixel(QPushButton* button, int x, int y)
{
    return button->icon().pixmap(button->iconSize()).toImage().pixelColor(x, y);
}
} // namespace FilterRecordTest
