#pragma once
// Handles a modal dialog that an action opens: a timer hands the first modal
// widget of the expected type to the handler while the action's own event
// loop runs, so the dialog can be answered without a test hanging on it.

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <functional>

namespace ModalWidgetTest
{
// Runs act, which opens a modal dialog of type T, and handles the dialog
// once it shows; true when it was seen.
template <class T>
bool WithModal(const std::function<void()>& act, const std::function<void(T*)>& handle)
{
    bool seen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* modal = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!modal || seen)
            return;
        seen = true;
        handle(modal);
    });
    timer.start(5);
    act();
    return seen;
}
} // namespace ModalWidgetTest
