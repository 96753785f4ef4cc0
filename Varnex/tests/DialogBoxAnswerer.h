#pragma once
// Answers the message boxes a dialog under test opens: a timer looks at the
// active modal widget, records each box once as "title|texts" and closes it
// after it has stayed open for the given time. Other modal dialogs go to the
// handler, which returns true when it has answered one.

#include "KLMessageBox.h"
#include "KLTitleBar.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>

#include <functional>

class DialogBoxAnswerer
{
public:
    explicit DialogBoxAnswerer(int holdMs = 0, std::function<bool(QWidget*)> handler = {})
        : m_holdMs(holdMs)
        , m_handler(std::move(handler))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { Answer(); });
        m_timer.start();
    }

    const QStringList& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<KLMessageBox*>(modal);
        if (!box)
        {
            if (modal && m_handler)
                m_handler(modal);
            return;
        }
        if (m_box != box)
        {
            m_box = box;
            m_shown.start();
            QStringList texts;
            for (QLabel* label : box->findChildren<QLabel*>())
            {
                if (!label->text().isEmpty() && !(box->TitleBar() && box->TitleBar()->isAncestorOf(label)))
                    texts << label->text();
            }
            for (QTextBrowser* text : box->findChildren<QTextBrowser*>())
                texts << text->toPlainText();
            m_messages << box->windowTitle() + QLatin1Char('|') + texts.join(QLatin1Char('|'));
        }
        if (m_shown.elapsed() >= m_holdMs)
            box->Done(KLMessageBox::Ok);
    }

    const int m_holdMs;
    const std::function<bool(QWidget*)> m_handler;
    QTimer m_timer;
    QPointer<KLMessageBox> m_box;
    QElapsedTimer m_shown;
    QStringList m_messages;
};
