#pragma once
// Answers the main window's questions by a timer: each message box that
// becomes the active modal widget is recorded once as "title|text" and
// answered with the next button text of the list (an empty text, or an
// exhausted list, closes the box without a button). Other modal widgets and
// pop-up menus go to the handlers, which answer them as they like.

#include "KLMessageBox.h"
#include "KLTitleBar.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <functional>

class QuestionAnswerer
{
public:
    explicit QuestionAnswerer(QStringList answers = {})
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { Look(); });
        m_timer.start();
    }

    // Runs once per box, before it is answered.
    std::function<void(KLMessageBox*)> onBox;
    // Another modal widget, seen on every tick while it is active.
    std::function<void(QWidget*)> onModal;
    // A pop-up menu: the texts of its entries are recorded, then the handler
    // chooses (null dismisses it).
    std::function<QAction*(QMenu*)> onMenu;

    const QStringList& Questions() const { return m_questions; }
    const QStringList& MenuEntries() const { return m_menuEntries; }

    static QString TextOf(KLMessageBox* box)
    {
        QStringList texts;
        for (QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty() && !(box->TitleBar() && box->TitleBar()->isAncestorOf(label)))
                texts << label->text();
        for (QTextBrowser* text : box->findChildren<QTextBrowser*>())
            texts << text->toPlainText();
        return texts.join(QLatin1Char('|'));
    }
    static QStringList ButtonsOf(KLMessageBox* box)
    {
        QStringList texts;
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->isVisibleTo(box) && !button->text().isEmpty())
                texts << button->text();
        texts.sort();
        return texts;
    }

private:
    void Look()
    {
        if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        {
            QStringList entries;
            for (QAction* action : menu->actions())
                entries << action->text();
            m_menuEntries << entries.join(QLatin1Char('|'));
            QAction* chosen = onMenu ? onMenu(menu) : nullptr;
            if (chosen)
            {
                // Chosen through the menu's own keys, so exec answers it.
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            }
            else
            {
                menu->close();
            }
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        KLMessageBox* box = qobject_cast<KLMessageBox*>(modal);
        if (!box)
        {
            if (modal && onModal)
                onModal(modal);
            return;
        }
        if (box == m_box)
            return;
        m_box = box;
        m_questions << box->windowTitle() + QLatin1Char('|') + TextOf(box);
        if (onBox)
            onBox(box);
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        for (QPushButton* button : box->findChildren<QPushButton*>())
        {
            if (!answer.isEmpty() && button->text() == answer)
            {
                button->click();
                return;
            }
        }
        box->Done(0);
    }

    QStringList m_answers;
    QTimer m_timer;
    QPointer<KLMessageBox> m_box;
    QStringList m_questions;
    QStringList m_menuEntries;
};
