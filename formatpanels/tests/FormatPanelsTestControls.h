#pragma once
// Shared helpers of the widget and dialog tests: setting controls by object
// name from a short script, and acting on a dialog once its Exec runs.

#include "KLDialog.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSpinBox>

#include <functional>

namespace FormatPanelsTest
{
// "name=value;name=value": sliders and spin boxes take the value, buttons are
// checked (1) or unchecked (0). Answers false when a name is not found.
inline bool ApplyControls(QWidget* root, const QString& script)
{
    for (const QString& step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    {
        const QString name = step.section(QLatin1Char('='), 0, 0);
        const int value = step.section(QLatin1Char('='), 1).toInt();
        QWidget* control = root->findChild<QWidget*>(name);
        if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            slider->setValue(value);
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue(value);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setChecked(value != 0);
        else
            return false;
    }
    return true;
}

// The object names of the checked buttons among `names`.
inline QStringList CheckedOf(QWidget* root, const QStringList& names)
{
    QStringList checked;
    for (const QString& name : names)
    {
        auto* button = root->findChild<QAbstractButton*>(name);
        if (button && button->isChecked())
            checked.append(name);
    }
    return checked;
}

using DialogAction = std::function<void(KLDialog*)>;

// Runs `action` on the active modal dialog as soon as one runs.
inline void WhenModal(const DialogAction& action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget()))
        {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}
} // namespace FormatPanelsTest
