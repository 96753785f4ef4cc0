#pragma once
// Answers every message box shown, on a timer: each with the next answer of
// a list (a standard button, or 0 to close it), Close once the list is used
// up, and keeps "title|text" of each box, or "title|text|buttons" when asked.

#include "KLMessageBox.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer(QList<int> answers, bool withButtons)
        : m_answers(std::move(answers))
        , m_withButtons(withButtons)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { Answer(); });
        m_timer.start();
    }
    QStringList boxes;

private:
    void Answer()
    {
        auto* box = qobject_cast<KLMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        QString text;
        auto keep = [&text](const QString& shown) {
            if (shown.size() > text.size())
                text = shown;
        };
        for (QLabel* label : box->findChildren<QLabel*>())
            keep(label->text());
        for (QTextBrowser* browser : box->findChildren<QTextBrowser*>())
            keep(browser->toPlainText());
        QString kept = box->windowTitle() + QLatin1Char('|') + text;
        if (m_withButtons)
        {
            QStringList buttons;
            for (QPushButton* button : box->findChildren<QPushButton*>())
                buttons << button->text();
            kept += QLatin1Char('|') + buttons.join(QLatin1Char(','));
        }
        boxes << kept;
        box->Done(m_answers.isEmpty() ? int(KLMessageBox::Close) : m_answers.takeFirst());
    }

    QList<int> m_answers;
    bool m_withButtons;
    QTimer m_timer;
    QPointer<KLMessageBox> m_last;
};
