/*
 * Keeps the list of document views, gives access to the main window and finds the open documents.
 * A single object holds the state, and the static methods reach it through m_pInstance, giving
 * null or an empty list where they need it and it does not exist. DocumentOpen makes a view,
 * enters it in the list and announces it; the view's AboutDestroy signal later takes it out again.
 * Documents does not use that list but walks the sub-windows of the document area, and
 * MakeDefaultCopyName builds on it.
 */
#include "KLMdiArea.h"

#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiSubWindow.h"
#include "KeloAppKeyHook.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegExp>
#include <QtWidgets/QMainWindow>

KLMdiArea* KLMdiArea::m_pInstance = nullptr;

KLMdiArea::KLMdiArea(QMainWindow* window)
    : QObject(window)
    , m_mainWindow(window)
{
    if (m_pInstance)
    {
        KL_LOG_ERROR("src\\KLMdiArea", QStringLiteral("You can't create more than one global data object."));
        // The constructor does not complete, so the destructor of this object does not run and the
        // first instance stays registered.
        throw 0;
    }
    m_pInstance = this;
    m_keyHook = KeloAppKeyHook::instance();
}

KLMdiArea::~KLMdiArea()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

KLMdiArea* KLMdiArea::instance()
{
    return m_pInstance;
}

QMainWindow* KLMdiArea::MainWindow()
{
    return m_pInstance ? m_pInstance->m_mainWindow : nullptr;
}

QList<KLDocumentInterface*> KLMdiArea::Documents()
{
    QList<KLDocumentInterface*> documents;
    KLDocumentArea* area = KLDocumentManager::GetDocumentArea();
    if (!area)
        return documents;
    for (KLMdiSubWindow* subWindow : area->SubWindows())
    {
        auto* widget = qobject_cast<VNDocumentWidget*>(subWindow->GetWidget());
        // Sub-windows with some other kind of widget, or with a view that has no model yet, are
        // passed over. A document shown in two sub-windows is listed twice.
        if (!widget || !widget->GetView() || !widget->GetView()->GetModel())
            continue;
        if (KLDocumentInterface* document = widget->GetView()->GetModel()->GetDocument())
            documents.append(document);
    }
    return documents;
}

namespace
{
// The copy number at the end of a name's copy tail; 0 without one.
int MdiAreaCopyNumber(const QString& name, const QRegExp& copyPattern)
{
    // For "photo_copy12" the tail is "_copy12" and the result 12. A bare "_copy" has no digits and
    // gives 0, as does a name without a tail, so digits that belong to the name itself, as in
    // "photo12", are not counted.
    const int start = copyPattern.indexIn(name);
    const QString tail = start >= 0 ? name.mid(start) : QString();
    QRegExp digits(QObject::tr("(\\d+)$"), Qt::CaseSensitive, QRegExp::RegExp);
    return digits.indexIn(tail) >= 0 ? digits.cap(1).toInt() : 0;
}
} // namespace

// Strips an existing copy tail, takes the highest copy number found and adds 1. "photo_copy2.png"
// becomes "photo_copy3.png", not "photo_copy2_copy1.png"; "photo" becomes "photo_copy5" if a
// document named "photo_copy4" is open. Null gives an empty string.
QString KLMdiArea::MakeDefaultCopyName(KLDocumentInterface* document)
{
    if (!document)
        return QString();
    const QString digits = QStringLiteral("\\d+");
    const QRegExp copyPattern(QObject::tr("(_copy(%1)?)$").arg(digits), Qt::CaseSensitive, QRegExp::RegExp);
    const QString name = document->GetDocumentName();
    const QFileInfo info(name);
    QString base = info.baseName();
    int n = MdiAreaCopyNumber(base, copyPattern);
    base.remove(copyPattern);
    // The base goes in as it is: a name with pattern characters simply finds
    // no siblings.
    const QRegExp sibling(QObject::tr("^(%1_copy(%2)?)$").arg(base, digits), Qt::CaseSensitive, QRegExp::RegExp);
    for (KLDocumentInterface* open : Documents())
    {
        const QString openName = open->GetDocumentName();
        if (sibling.indexIn(openName) >= 0)
            n = qMax(n, MdiAreaCopyNumber(openName, copyPattern));
    }
    // baseName ends at the first dot and completeSuffix starts after it, so the two fit together:
    // "a.tar.gz" gives "a_copy1.tar.gz".
    if (!info.suffix().isEmpty())
        return QObject::tr("%1_copy%2.%3").arg(base, QString::number(n + 1), info.completeSuffix());
    return QObject::tr("%1_copy%2").arg(base, QString::number(n + 1));
}

VNDocumentView* KLMdiArea::DocumentOpen(KLDocumentInterface* document)
{
    if (!m_pInstance)
        return nullptr;
    auto* view = new VNDocumentView(nullptr);
    view->SetDocument(document);
    // Entered before the signal goes out, so a receiver already finds the new view through Views
    // or GetViewAt.
    m_pInstance->m_views.append(view);
    emit m_pInstance->RegisterDocumentView(view);
    connect(view, &VNDocumentView::AboutDestroy, m_pInstance, &KLMdiArea::OnViewDestroyed);
    return view;
}

QList<VNDocumentView*> KLMdiArea::Views()
{
    return m_pInstance ? m_pInstance->m_views : QList<VNDocumentView*>();
}

// Returns the first view in order of opening that shows the document, or null. Views without a
// model are skipped.
VNDocumentView* KLMdiArea::GetViewAt(KLDocumentInterface* document)
{
    if (!m_pInstance)
        return nullptr;
    for (VNDocumentView* view : m_pInstance->m_views)
        if (view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    return nullptr;
}

// Keeps dangling pointers out of the list. The view is only compared by address here, not used.
void KLMdiArea::OnViewDestroyed(VNDocumentView* view)
{
    m_views.removeAll(view);
}
