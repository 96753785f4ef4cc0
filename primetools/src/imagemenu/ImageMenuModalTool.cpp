/*
 * Adds the three size entries and a separator to the Image menu and lets the entries be used only
 * while there is an unlocked document. The constructor builds the actions, and GetMenuItems hands
 * them over with their positions. A change of the document view moves the Locked and Unlocked
 * connections to the new document, and those signals then switch the three actions together. A
 * triggered action ends in RunDialog, which looks for a document once more before it opens the
 * dialog.
 */
#include "ImageMenuModalTool.h"

#include "AutoCropTool.h"
#include "CanvasSizeTool.h"
#include "IDocumentView.h"
#include "ImageSizeTool.h"
#include "KLDocumentInterface.h"
#include "VNDocumentView.h"
#include "VNMenuManager.h"

#include <QtWidgets/QAction>

ImageMenuModalTool::ImageMenuModalTool(QObject* parent)
    : KLMenuModalToolBase(parent)
{
    // Holds the address of the member that receives the action, so that one loop can both create
    // the actions and fill the three fields.
    struct Entry
    {
        QAction** action;
        QString text;
        QKeySequence shortcut;
        void (ImageMenuModalTool::*slot)();
        int position;
    };
    // Positions 6, 7 and 9 leave 8 free for the separator added below, which thus stands between
    // "Image size" and "Auto crop".
    const Entry entries[] = {
        {&m_canvasSize, tr("Canvas size"), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_C), &ImageMenuModalTool::OnCanvasSize,
         6},
        {&m_imageSize, tr("Image size"), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_I), &ImageMenuModalTool::OnImageSize,
         7},
        {&m_autoCrop, tr("Auto crop"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::ALT + Qt::Key_H),
         &ImageMenuModalTool::OnAutoCrop, 9}};
    for (const Entry& entry : entries)
    {
        auto* action = new QAction(entry.text, this);
        action->setShortcut(entry.shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
        // An action starts disabled, since no document is followed yet; OnDocumentViewChanged
        // enables it later.
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, entry.slot);
        *entry.action = action;
        m_menuItems.insert(MainMenuItem(action, {VNMenuManager::ImageMenu, entry.position}));
    }
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_menuItems.insert(MainMenuItem(separator, {VNMenuManager::ImageMenu, 8}));
    connect(this, &KLMenuModalToolBase::DocumentViewChanged, this, &ImageMenuModalTool::OnDocumentViewChanged);
}

ImageMenuModalTool::~ImageMenuModalTool() = default;

QList<QMenu*> ImageMenuModalTool::GetMenus()
{
    return {};
}

QList<int> ImageMenuModalTool::GetMenuIds()
{
    return {};
}

std::set<MainMenuItem> ImageMenuModalTool::GetMenuItems()
{
    return m_menuItems;
}

QList<QAction*> ImageMenuModalTool::GetActions() const
{
    return {m_canvasSize, m_imageSize, m_autoCrop};
}

void ImageMenuModalTool::EnableActions(bool on)
{
    for (QAction* action : GetActions())
        action->setEnabled(on);
}

void ImageMenuModalTool::OnDocumentViewChanged(IDocumentView*, IDocumentView* newDocumentView)
{
    // The handle may already show another document, so the tool lets go of
    // the one it follows rather than of the old handle's.
    if (m_document)
    {
        disconnect(m_document, &KLDocumentInterface::Locked, this, &ImageMenuModalTool::OnDocumentLocked);
        disconnect(m_document, &KLDocumentInterface::Unlocked, this, &ImageMenuModalTool::OnDocumentUnlocked);
    }
    m_document = newDocumentView ? newDocumentView->GetDocument() : nullptr;
    if (!m_document)
    {
        EnableActions(false);
        return;
    }
    connect(m_document, &KLDocumentInterface::Locked, this, &ImageMenuModalTool::OnDocumentLocked);
    connect(m_document, &KLDocumentInterface::Unlocked, this, &ImageMenuModalTool::OnDocumentUnlocked);
    // The signals report only later changes, so the present lock state has to be read here once.
    EnableActions(!m_document->GetLockState());
}

void ImageMenuModalTool::OnDocumentLocked()
{
    EnableActions(false);
}

void ImageMenuModalTool::OnDocumentUnlocked()
{
    EnableActions(true);
}

void ImageMenuModalTool::OnDocumentViewLocked()
{
    EnableActions(false);
}

void ImageMenuModalTool::OnDocumentViewUnlocked()
{
    // An unlocked view is not enough: its document may be missing or still hold a lock of its own.
    KLDocumentInterface* document = GetDocument();
    EnableActions(document && !document->GetLockState());
}

template <class Dialog>
void ImageMenuModalTool::RunDialog()
{
    if (!GetDocument())
        return;
    // The dialog is a local object, so it and its form are gone when this method returns.
    Dialog dialog(GetDocumentView(), GetView());
    dialog.Exec();
}

void ImageMenuModalTool::OnCanvasSize()
{
    RunDialog<CanvasSizeTool>();
}

void ImageMenuModalTool::OnImageSize()
{
    RunDialog<ImageSizeTool>();
}

void ImageMenuModalTool::OnAutoCrop()
{
    RunDialog<AutoCropTool>();
}
