#pragma once
// Answers the modal dialogs that the batch settings editors open: a timer
// waits for the modal widget of a kind and hands it to the test's answer.

#include "KLMessageBox.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>

#include <functional>
#include <memory>

namespace BatchDialogTest
{
// Answers the next modal widget of type T once; stops waiting when destroyed.
template <class T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T*)> answer)
        : m_timer(std::make_unique<QTimer>())
    {
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this, answer] {
            T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            m_timer->stop();
            ++m_answered;
            answer(modal);
        });
        m_timer->start();
    }
    int Answered() const { return m_answered; }

private:
    std::unique_ptr<QTimer> m_timer;
    int m_answered = 0;
};

// The text of a message box and the box closed.
inline QString TakeMessage(KLMessageBox* box)
{
    const QTextBrowser* text = box->findChild<QTextBrowser*>();
    const QString message = text ? text->toPlainText() : QString();
    box->Reject();
    return message;
}
} // namespace BatchDialogTest
