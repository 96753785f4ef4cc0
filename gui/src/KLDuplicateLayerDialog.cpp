/*
 * Copies one layer into its own document, another open document or a new one. The destination
 * combo lists the documents of the open views in order, followed by "New", and that order links a
 * combo index back to its view. Setup fills the form, OnDocumentIndexChanged keeps the proposed
 * names in step with the destination, and OnAccept picks the path. Open documents are changed
 * through ChangeCommandHelper with the destination view's history, while a new document is built
 * directly by DuplicateToNew. The static-style Duplicate path skips the form and works within one
 * view.
 */
#include "KLDuplicateLayerDialog.h"

#include "ChangeCommandHelper.h"
#include "KLDocumentArea.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLImageHelper.h"
#include "KLLayerNameHelper.h"
#include "KLMdiSubWindow.h"
#include "VNAdjustment.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNGUI.h"
#include "private/KLLayerWaitCursor.h"
#include "ui_KLDuplicateLayerDialog.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QRegularExpression>
#include <QtGui/QTransform>

#include <cmath>

namespace
{
// Item data roles of the destination entries.
constexpr int DuplicateProposedNameRole = Qt::UserRole;
// Holds the name typed for the new document while another destination is selected.
constexpr int DuplicateNewDocumentNameRole = Qt::UserRole + 2;
} // namespace

KLDuplicateLayerDialog::KLDuplicateLayerDialog(KLDocumentModel* model, QItemSelectionModel* selection,
                                               QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pModel(model)
    , m_pSelection(selection)
    , m_pForm(new Ui::DuplicateLayerDialog)
{
    m_pForm->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    // Runs before the connections are made, so filling the combo does not trigger
    // OnDocumentIndexChanged.
    Setup();
    connect(m_pForm->pushButton, &QPushButton::clicked, this, &KLDialog::Accept);
    connect(m_pForm->pushButton_2, &QPushButton::clicked, this, &KLDialog::Reject);
    connect(m_pForm->m_pDocumentCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KLDuplicateLayerDialog::OnDocumentIndexChanged);
    connect(this, &KLDialog::Accepted, this, &KLDuplicateLayerDialog::OnAccept);
    Content()->resize(Content()->sizeHint());
    resize(sizeHint());
    // Equal minimum and maximum sizes keep the dialog from being resized.
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
}

KLDuplicateLayerDialog::~KLDuplicateLayerDialog()
{
    delete m_pForm;
}

// Layers are numbered from 1 here, so selected row 0 is layer 1, and 0 is free to mean that
// nothing is selected. With several rows selected the first in the list counts.
unsigned int KLDuplicateLayerDialog::SourceLayer() const
{
    const QModelIndexList rows = m_pSelection ? m_pSelection->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? 0u : unsigned(rows.first().row() + 1);
}

void KLDuplicateLayerDialog::Setup()
{
    KLDocumentInterface* src = m_pModel ? m_pModel->GetDocument() : nullptr;
    const unsigned int layer = SourceLayer();
    m_pForm->m_pBlendCombo->addItems(VNGUI::GetSupportedBlendingModes());

    int start = -1;
    const QList<KLDocumentInterface*> documents = GetDocuments();
    for (int i = 0; i < documents.size(); ++i)
    {
        KLDocumentInterface* document = documents.at(i);
        const bool source = document == src;
        if (source)
            start = i;
        // In its own document the layer is proposed as a copy of itself; elsewhere it gets the
        // name of a new layer.
        const QString name = source ? KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeCopy, layer)
                                    : KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeNew, uint(-1));
        m_pForm->m_pDocumentCombo->addItem(document->GetDocumentName());
        m_pForm->m_pDocumentCombo->setItemData(i, name, DuplicateProposedNameRole);
    }
    m_pForm->m_pDocumentCombo->addItem(tr("New"));
    m_pForm->m_pDocumentCombo->setItemData(documents.size(), tr("Layer 1"), DuplicateProposedNameRole);

    // start stays -1 when the source document is not among the open views; the combo then begins
    // with no selection.
    m_previousIndex = start;
    m_editedNameIndex = -1;
    m_pForm->m_pDocumentCombo->setCurrentIndex(start);

    if (src && layer > 0)
    {
        m_pForm->m_pSourceName->setText(src->GetLayerName(layer));
        // Opacity is held as a fraction and shown in percent. Rounding matters: 0.29 * 100.0 is
        // slightly below 29 in a double, and a plain cast would show 28.
        m_pForm->m_pOpacity->setValue(int(std::lround(src->GetRequestedOpacity(layer) * 100.0)));
        m_pForm->m_pBlendCombo->setCurrentIndex(int(src->GetBlendingMode(layer)));
    }
    // The index signal is not connected yet, so the first proposal is filled in by hand.
    if (start >= 0)
        m_pForm->m_pDuplicateName->setText(m_pForm->m_pDocumentCombo->itemData(start, DuplicateProposedNameRole).toString());
    m_pForm->m_pDuplicateName->selectAll();
    activateWindow();
}

// Replaces the layer name with the new destination's proposal unless the user has typed one.
// m_editedNameIndex is -1 while the name is untouched, else the entry at which it was changed. If
// "Sky" is typed at entry 0 and entry 1 is chosen, the index becomes 0 and "Sky" stays through
// further switches. Putting the proposal of entry 0 back and leaving that entry sets -1 again, and
// proposals resume.
void KLDuplicateLayerDialog::OnDocumentIndexChanged(int index)
{
    QComboBox* combo = m_pForm->m_pDocumentCombo;
    QLineEdit* name = m_pForm->m_pDuplicateName;
    const auto proposed = [combo](int entry) { return combo->itemData(entry, DuplicateProposedNameRole).toString(); };
    const auto propose = [&] {
        if (index < 0)
            return;
        name->setText(proposed(index));
        name->selectAll();
        name->setFocus();
    };
    if (m_previousIndex >= 0)
    {
        if (m_editedNameIndex < 0)
        {
            if (name->text() == proposed(m_previousIndex))
                propose();
            else
                m_editedNameIndex = m_previousIndex;
        }
        else if (m_previousIndex == m_editedNameIndex && name->text() == proposed(m_editedNameIndex))
        {
            propose();
            m_editedNameIndex = -1;
        }
    }
    const int last = combo->count() - 1;
    // Leaving "New" puts the typed document name aside in the entry's data before the field is
    // cleared; coming back to "New" restores it below.
    if (m_previousIndex >= 0 && m_previousIndex == last)
    {
        combo->setItemData(last, m_pForm->m_pDocName->text(), DuplicateNewDocumentNameRole);
        m_pForm->m_pDocName->clear();
        m_pForm->m_pDocName->setEnabled(false);
    }
    if (index >= 0 && index == last)
    {
        m_pForm->m_pDocName->setEnabled(true);
        m_pForm->m_pDocName->setText(combo->itemData(last, DuplicateNewDocumentNameRole).toString());
        m_pForm->m_pDocName->selectAll();
        m_pForm->m_pDocName->setFocus();
    }
    // Updated last, because the steps above still compare against the entry being left.
    m_previousIndex = index;
}

// Collects the views of the document area's windows in their order, and an empty list without an
// area. Windows without a document view, or whose view lacks a model or document, are left out.
QList<VNDocumentView*> KLDuplicateLayerDialog::GetDocumentViews()
{
    QList<VNDocumentView*> views;
    KLDocumentArea* area = KLDocumentManager::GetDocumentArea();
    if (!area)
        return views;
    for (KLMdiSubWindow* subWindow : area->SubWindows())
    {
        auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
        VNDocumentView* view = widget ? widget->GetView() : nullptr;
        // Callers use GetModel()->GetDocument() on the results without testing, and rely on this
        // filter.
        if (view && view->GetModel() && view->GetModel()->GetDocument())
            views.append(view);
    }
    return views;
}

// Gives one document per view, in the same order as GetDocumentViews, so that an index fits both
// lists.
QList<KLDocumentInterface*> KLDuplicateLayerDialog::GetDocuments()
{
    QList<KLDocumentInterface*> documents;
    for (VNDocumentView* view : GetDocumentViews())
        documents.append(view->GetModel()->GetDocument());
    return documents;
}

KLDocumentInterface* KLDuplicateLayerDialog::GetCurrentDocument()
{
    VNDocumentView* view = GetCurrentView();
    return view ? view->GetModel()->GetDocument() : nullptr;
}

// "New" has the index after the last view, so it gives null: with two views, 0 and 1 are documents
// and 2 is "New". The views are collected afresh, so the index only fits while the open windows
// are the same as when Setup filled the combo.
VNDocumentView* KLDuplicateLayerDialog::GetCurrentView()
{
    const QList<VNDocumentView*> views = GetDocumentViews();
    const int index = m_pForm->m_pDocumentCombo->currentIndex();
    return index >= 0 && index < views.size() ? views.at(index) : nullptr;
}

// Keeps a name that is not empty; otherwise makes an "Untitled" name with a number one above the
// highest in use. With "Untitled-3" and "Untitled - 7" open the result is "Untitled-8", gaps are
// not filled, and with no such document it is "Untitled-1".
QString KLDuplicateLayerDialog::AdjustDocumentName(const QString& name)
{
    if (!name.isEmpty())
        return name;
    // After the replacements the untranslated pattern reads ^(Untitled\s?\-\s?\d+)$, so one space
    // on either side of the dash is allowed.
    const QRegularExpression pattern(QObject::tr("^(Untitled%1%2%1%3)$")
                                         .arg(QStringLiteral("\\s?"))
                                         .arg(QStringLiteral("\\-"))
                                         .arg(QStringLiteral("\\d+")));
    const QRegularExpression notDigits(QStringLiteral("\\D*"));
    // Names may carry numbers far beyond an int.
    quint64 next = 1;
    for (KLDocumentInterface* document : GetDocuments())
    {
        QString documentName = document->GetDocumentName();
        if (!pattern.match(documentName).hasMatch())
            continue;
        bool ok = false;
        const quint64 number = documentName.remove(notDigits).toULongLong(&ok);
        // Numbers too long for 64 bits fail to convert and are ignored. The largest 64-bit value
        // is skipped as well, as adding 1 would wrap it round to 0.
        if (ok && number >= next && number < std::numeric_limits<quint64>::max())
            next = number + 1;
    }
    return QObject::tr("Untitled-%1").arg(next);
}

void KLDuplicateLayerDialog::OnAccept()
{
    const unsigned int layer = SourceLayer();
    KLDocumentInterface* src = m_pModel ? m_pModel->GetDocument() : nullptr;
    if (!src || layer == 0)
        return;
    const double opacity = m_pForm->m_pOpacity->value() / 100.0;
    // An empty combo selection is -1, which would turn into a huge unsigned number; it becomes
    // mode 0 instead.
    const unsigned int blend = unsigned(std::max(0, m_pForm->m_pBlendCombo->currentIndex()));
    const QString name = m_pForm->m_pDuplicateName->text();
    VNDocumentView* view = GetCurrentView();
    KLDocumentInterface* dest = view ? view->GetModel()->GetDocument() : nullptr;

    KLLayerWaitCursor cursor;
    // Within one document a single model and selection are enough. For another document the
    // command reads from the source model and works on the destination's model, selection and
    // history. A null dest means that no view matches the combo index, as for "New".
    if (dest == src)
        ChangeCommandHelper::MakeDuplicateLayerCommand(layer, name, opacity, blend, m_pSelection, m_pModel,
                                                       view->GetHistory());
    else if (dest)
        ChangeCommandHelper::MakeDuplicateLayerCommand(layer, 1, name, opacity, blend, view->GetLayerSelection(),
                                                       m_pModel, view->GetModel(), view->GetHistory(), nullptr);
    else
        DuplicateToNew(layer);
}

// Builds a document in the source's native format, rebuilds the layer in it as layer 1 according
// to its type, adds the mask and hands the result to the document manager. No command is made, so
// the source's history is untouched.
void KLDuplicateLayerDialog::DuplicateToNew(unsigned int layer)
{
    KLDocumentInterface* src = m_pModel ? m_pModel->GetDocument() : nullptr;
    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    // A format the factory cannot make leaves nothing behind.
    KLDocumentInterface* document = src && factory ? factory->Create(src->GetNativeFormat()) : nullptr;
    if (!document)
        return;
    document->SetSize(src->GetSize());
    document->SetDocumentName(AdjustDocumentName(m_pForm->m_pDocName->text()));
    const QString name = m_pForm->m_pDuplicateName->text();

    // Covers the reads of the layer and its mask, down to the Unlock call below.
    KLDocumentLayerLockerForRead locker(src, layer);
    switch (src->GetLayerType(layer))
    {
    case KLDocumentInterface::RasterLayer:
        // Without an image no layer is added, and the mask and blending steps further down are
        // skipped.
        if (const KLDocumentInterface::Image* image = src->GetLayerImage(layer))
            document->AddLayer(name, *image, src->GetLayerOffset(layer).topLeft(), src->GetBlendingMode(layer),
                               src->GetRequestedOpacity(layer), 1);
        break;
    case KLDocumentInterface::TextLayer:
        if (document->CreateTextLayer(name, 1))
        {
            document->SetLayerText(1, src->GetLayerText(layer));
            document->SetLayerFont(1, src->GetLayerFont(layer));
            document->SetLayerBrush(1, src->GetLayerBrush(layer));
            document->SetTextLayerOffset(1, src->GetTextLayerOffset(layer));
            document->SetTextLayerStyle(1, src->GetTextLayerStyle(layer));
            document->SetTextLayerOrientation(1, src->GetTextLayerOrientation(layer));
            document->SetTextLayerBend(1, src->GetTextLayerBend(layer));
            document->SetTextLayerHDistortion(1, src->GetTextLayerHDistortion(layer));
            document->SetTextLayerVDistortion(1, src->GetTextLayerVDistortion(layer));
            document->SetTextLayerTransformation(1, src->GetTextLayerTransformation(layer));
            document->SetTextLayerRenderMode(1, src->GetTextLayerRenderMode(layer));
            KLImageHelper helper;
            // The helper is given the new layer, so it comes after the setters that copy text,
            // font and shape; drawing earlier would miss them.
            helper.InitHelper(document, 1);
            helper.SetRenderMode(src->GetTextLayerRenderMode(layer));
            QTransform used;
            helper.drawImage(document, 1, QTransform(), used, false, false);
        }
        break;
    case KLDocumentInterface::AdjustmentLayer:
    {
        VNAdjustment* adjustment = nullptr;
        QString session;
        if (src->GetAdjustment(layer, adjustment) && adjustment && src->GetAdjustmentUID(layer, session))
        {
            // Both layers share one adjustment object, which keeps its parameters by session. The
            // source session's data is fetched first and then stored under the new layer's own
            // session, so the copy starts with the same settings.
            const QByteArray parameters = adjustment->GetSessionData(session);
            document->CreateAdjustmentLayer(name, 1, adjustment);
            QString copySession;
            if (document->GetAdjustmentUID(1, copySession))
                adjustment->SetSessionData(copySession, parameters);
            // Has to follow the copied session data, or the picture would be composed without it.
            document->Recompose(QRect());
        }
        break;
    }
    }

    // A count above 1 tells that layer 1 exists. It can be missing when the source had no image or
    // the text layer could not be created.
    const bool made = document->GetLayersCount() > 1;
    bool maskType = false;
    if (made && src->HasMask(layer) && src->GetMaskType(layer, maskType))
        if (const KLDocumentInterface::Image* mask = src->GetMaskImage(layer))
        {
            document->CreateMask(1, *mask, maskType);
            document->SetMaskOffset(1, src->GetMaskOffset(layer).topLeft());
            document->SetMaskLinked(1, src->GetMaskLinked(layer));
            document->SetMaskEnabled(1, src->GetMaskEnabled(layer));
        }
    // The remaining steps take their values from the form, not from the source layer, so the lock
    // is released here.
    locker.Unlock();
    if (made)
    {
        // The values in the form win over the source's own opacity and blending mode, which the
        // raster branch has already passed on.
        document->SetOpacity(1, m_pForm->m_pOpacity->value() / 100.0);
        document->SetBlendingMode(1, unsigned(std::max(0, m_pForm->m_pBlendCombo->currentIndex())));
    }
    document->SetDocumentState(document->GetDocumentState() + 1);
    if (KLDocumentManager* manager = KLDocumentManager::Instance())
        manager->AddDocument(document, QString(), QByteArray());
}

// Duplicates the selected layer within its own document without asking. It keeps the layer's
// opacity and blending mode and takes the default copy name, the same one the dialog would
// propose. A missing view, selection or document ends it quietly.
void KLDuplicateLayerDialog::Duplicate(VNDocumentView* view)
{
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!selection || !document)
        return;
    const QModelIndexList rows = selection->selectedRows();
    // Stricter than SourceLayer: several selected rows do nothing here, instead of using the
    // first.
    if (rows.size() != 1)
        return;
    const unsigned int layer = unsigned(rows.first().row() + 1);
    const QString name = KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeCopy, layer);
    KLLayerWaitCursor cursor;
    ChangeCommandHelper::MakeDuplicateLayerCommand(layer, name, document->GetRequestedOpacity(layer),
                                                   document->GetBlendingMode(layer), selection, model,
                                                   view->GetHistory());
}
