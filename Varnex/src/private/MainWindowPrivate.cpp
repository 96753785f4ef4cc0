/*
 * Looks up documents for the main window and builds its warning boxes, menus, shortcuts and tool
 * bar buttons. The lookups chain: DocumentWidgetOf turns a sub window into its document widget or
 * null, and DocumentOf takes that null and passes it on. Menus and shortcuts become children of
 * the main window, which deletes them with itself.
 */
#include "MainWindowPrivate.h"

#include "KLDocumentModel.h"
#include "KLDocumentsComboBox.h"
#include "KLMainToolBarManager.h"
#include "KLMdiSubWindow.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "mainwindow.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QToolButton>

MainWindowPrivate::MainWindowPrivate(MainWindow* owner)
    : q(owner)
{
}

KLDocumentsComboBox* MainWindowPrivate::DocumentList() const
{
    return m_pMainToolBar ? m_pMainToolBar->GetDocumentList() : nullptr;
}

VNDocumentWidget* MainWindowPrivate::DocumentWidgetOf(KLMdiSubWindow* subWindow)
{
    // The cast also gives null for a sub window whose page is some other kind of widget.
    return subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
}

KLDocumentInterface* MainWindowPrivate::DocumentOf(VNDocumentWidget* widget)
{
    if (!widget || !widget->GetView() || !widget->GetView()->GetModel())
        return nullptr;
    return widget->GetView()->GetModel()->GetDocument();
}

int MainWindowPrivate::AskWarning(const QString& title, const QString& text,
                                  const QList<QPair<QString, KLMessageBox::StandardButton>>& buttons,
                                  KLMessageBox::StandardButton defaultButton)
{
    KLMessageBox box(q);
    box.SetIcon(KLMessageBox::WarningIcon);
    box.setWindowTitle(title);
    box.SetText(text);
    for (const auto& button : buttons)
        box.AddButton(button.first, button.second);
    box.SetDefaultButton(defaultButton);
    return box.Exec();
}

void MainWindowPrivate::MakeTopMenu(VNMenuManager::MenuRole role, const QString& title)
{
    // Reparenting without flags would clear the menu's popup window type, so its own flags are
    // handed back.
    if (QMenu* menu = VNMenuManager::CreateMenu(role, title))
        menu->setParent(q, menu->windowFlags());
}

QShortcut* MainWindowPrivate::MakeExtraShortcut(const QKeySequence& key, QAction* action)
{
    QShortcut* shortcut = new QShortcut(key, q);
    // The default context would tie the key to the main window being active.
    shortcut->setContext(Qt::ApplicationShortcut);
    // Without an action the shortcut comes back unconnected.
    if (action)
        QObject::connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
    return shortcut;
}

// Both the action and the main tool bar must exist before this is called.
QToolButton* MainWindowPrivate::MakeToolBarButton(QWidget* parent, QAction* action, bool exportContainer, int order,
                                                  const QString& key, bool visibleByDefault)
{
    QToolButton* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setWindowTitle(action->text());
    if (exportContainer)
        m_pMainToolBar->AddToExportContainer(button, order);
    else
        m_pMainToolBar->AddToMainContainer(button, order);
    button->setVisible(VNApplication::GetUserValue(key, visibleByDefault).toBool());
    return button;
}
