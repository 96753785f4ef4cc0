#pragma once
// The Image menu's size entries: "Canvas size", "Image size" and "Auto crop"
// open their modal dialogs for the current document view. The entries are
// enabled only while the current view has a document that is not locked; a
// view without a document counts as no view.

#include "KLMenuModalToolBase.h"

#include <QtCore/QPointer>

class KLDocumentInterface;
class QAction;

class ImageMenuModalTool : public KLMenuModalToolBase
{
    Q_OBJECT
public:
    explicit ImageMenuModalTool(QObject* parent);
    ~ImageMenuModalTool() override;

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

    // The three entries in menu order: canvas size, image size, auto crop.
    QList<QAction*> GetActions() const;

private slots:
    void OnDocumentViewChanged(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnDocumentViewLocked();
    void OnDocumentViewUnlocked();
    void OnCanvasSize();
    void OnImageSize();
    void OnAutoCrop();

private:
    Q_DISABLE_COPY(ImageMenuModalTool)

    void EnableActions(bool on);
    template <class Dialog>
    void RunDialog();

    std::set<MainMenuItem> m_menuItems;
    QAction* m_canvasSize = nullptr;
    QAction* m_imageSize = nullptr;
    QAction* m_autoCrop = nullptr;
    // The document whose lock signals the tool follows.
    QPointer<KLDocumentInterface> m_document;
};
