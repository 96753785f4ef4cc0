/*
 * Sets up the style panel and keeps its group combo, preset list and document view in step with
 * the style manager and the active subwindow. Choosing a group rebuilds the preset list, and
 * manager signals then add or remove single rows. Activating a subwindow detaches the old
 * document, attaches the new one and selects the row that matches its style. knownGroups and
 * listedStyles mirror what the combo and the list show, so they must change together with them.
 * The blocking flags keep the panel's own changes from being taken for the user's.
 */
#include "KLImageStyleWidget_p.h"

#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLImageStyleWidget.h"
#include "KLMdiSubWindow.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLResource.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "KLStyleProxy.h"
#include "KLStyleProxyDelegate.h"
#include "KeloUndoStack.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "private/KLStyleDelegate.h"
#include "private/KLStyleItemModel.h"

#include <QtWidgets/QStyledItemDelegate>

namespace
{
// The transform from the document's profile to the working RGB profile of
// the given index; empty without a colour profile manager.
KLRGBA32ColorProfileTransform ImageStyleWorkingTransform(KLDocumentInterface* document, int index)
{
    VNCMSManager* cms = VNCMSManager::GetInstance();
    if (!cms || !document)
        return KLRGBA32ColorProfileTransform();
    return KLRGBA32ColorProfileTransform(document->GetICCProfile(), cms->GetRGBProfile(index));
}
} // namespace

KLImageStyleWidgetPrivate::KLImageStyleWidgetPrivate(KLImageStyleWidget* owner)
    : q(owner)
{
}

// Loads the image once and shares it from then on. It is fitted into 96 by 96 with its proportions
// kept, so a 192 by 96 picture would become 96 by 48.
QSharedPointer<QImage> KLImageStyleWidgetPrivate::DefaultPreview()
{
    static const QSharedPointer<QImage> preview = QSharedPointer<QImage>::create(
        QImage(QStringLiteral("theme:defaultbatchpreview.png"))
            .scaled(QSize(96, 96), Qt::KeepAspectRatio, Qt::FastTransformation));
    return preview;
}

// Gives the size of the unscaled image. The model receives it along with the reduced preview, just
// as it receives a document's full size along with its thumbnail.
QSize KLImageStyleWidgetPrivate::DefaultPreviewSize()
{
    static const QSize size = QImage(QStringLiteral("theme:defaultbatchpreview.png")).size();
    return size;
}

// Builds the panel once. The order matters: the form comes first, then the model, then the group
// signal, and then the filling of the combo, which in turn fills the list.
void KLImageStyleWidgetPrivate::Init()
{
    form.setupUi(q);
    form.m_pStyles->setItemDelegate(new KLStyleDelegate(form.m_pStyles));

    QObject::connect(form.m_pAddStyle, &QToolButton::clicked, q, &KLImageStyleWidget::OnAddStyle);
    QObject::connect(form.m_pRemoveStyle, &QToolButton::clicked, q, &KLImageStyleWidget::OnRemoveStyle);
    QObject::connect(form.m_pSaveStyle, &QPushButton::clicked, q, &KLImageStyleWidget::OnSaveStyle);
    QObject::connect(form.m_pSaveStyleAs, &QPushButton::clicked, q, &KLImageStyleWidget::OnSaveStyleAs);
    QObject::connect(form.m_pAddEffect, &QToolButton::clicked, q, &KLImageStyleWidget::OnAddEffect);
    QObject::connect(form.m_pRemoveEffect, &QToolButton::clicked, q, &KLImageStyleWidget::OnRemoveEffect);
    pendingChange = NoPendingChange;
    currentSubWindow = nullptr;

    const int top = KLResource::GetData(KLResource::ImageStylePanelTopSectionHeight).toInt();
    const int middle = KLResource::GetData(KLResource::ImageStylePanelMiddleSectionHeight).toInt();
    // Both lower sections start at the middle height. Only the third has a stretch factor, so it
    // takes the extra space when the panel grows.
    form.m_pVrtSplitter->setSizes({top, middle, middle});
    form.m_pVrtSplitter->setStretchFactor(0, 0);
    form.m_pVrtSplitter->setStretchFactor(1, 0);
    form.m_pVrtSplitter->setStretchFactor(2, 1);

    form.m_pSaveStyleAs->setEnabled(false);
    form.m_pSaveStyle->setEnabled(false);
    form.m_pRemoveStyle->setEnabled(false);
    form.m_pAddEffect->setEnabled(false);
    form.m_pRemoveEffect->setEnabled(false);

    DefaultPreview();
    DefaultPreviewSize();

    model = new KLStyleItemModel(form.m_pStyles);
    model->AddExcludedEffect(ExcludedEffectUID());
    QObject::connect(model, &KLStyleItemModel::PreviewChanged, q, &KLImageStyleWidget::OnPreviewChanged);
    form.m_pStyles->setModel(model);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the wrong one.
    QObject::connect(form.m_pStyles->selectionModel(), &QItemSelectionModel::selectionChanged, q,
                     &KLImageStyleWidget::OnStyleSelectionChanged);

    if (KLStyleManager* manager = KLStyleManager::Instance())
    {
        QObject::connect(manager, &KLStyleManager::StyleGroupRegistered, q, &KLImageStyleWidget::OnNewGroupRegistered);
        QObject::connect(manager, &KLStyleManager::StyleRegistered, q, &KLImageStyleWidget::OnNewStyleRegistered);
        QObject::connect(manager, &KLStyleManager::StyleUnregistered, q, &KLImageStyleWidget::OnStyleUnregistered);
        QObject::connect(manager, &KLStyleManager::StyleGroupUnregistered, q, &KLImageStyleWidget::OnGroupUnregistered);
    }

    // Connected before UpdateGroups because the index change made there is what fills the preset
    // list.
    QObject::connect(form.m_pGroups, qOverload<int>(&QComboBox::currentIndexChanged), q,
                     &KLImageStyleWidget::OnGroupIndexChanged);
    UpdateGroups();

    model->SetPreviewImage(DefaultPreview(), KLRGBA32ColorProfileTransform(), DefaultPreviewSize());

    if (KLDocumentArea* area = KLDocumentManager::GetDocumentArea())
        QObject::connect(area, &KLMdiAreaWidget::SubWindowActivated, q, &KLImageStyleWidget::OnSubwindowActivated);

    SelectAndApplyStyle(NormalStyleUID());
}

VNDocumentView* KLImageStyleWidgetPrivate::View() const
{
    auto* widget = currentSubWindow ? qobject_cast<VNDocumentWidget*>(currentSubWindow->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

// Walks from the subwindow to the document anew on each call and gives null when a link is
// missing. A document that isn't null therefore means that View and its model aren't null either,
// and DisconnectDocument and UpdatePreviewImage rely on this.
KLDocumentInterface* KLImageStyleWidgetPrivate::Document() const
{
    VNDocumentView* view = View();
    KLDocumentModel* documentModel = view ? view->GetModel() : nullptr;
    return documentModel ? documentModel->GetDocument() : nullptr;
}

KeloUndoStack* KLImageStyleWidgetPrivate::UndoStack() const
{
    VNDocumentView* view = View();
    return view ? view->GetHistory() : nullptr;
}

KLStyleProxy* KLImageStyleWidgetPrivate::DocumentProxy() const
{
    KLDocumentInterface* document = Document();
    return document ? document->GetStyleProxy() : nullptr;
}

// Rebuilds the combo from the manager and then selects the group that was current before. The flag
// holds back OnGroupIndexChanged meanwhile, so the preset list isn't rebuilt for each step in
// between.
void KLImageStyleWidgetPrivate::UpdateGroups()
{
    groupIndexBlocked = true;
    // Read before clear, which drops the current item and its UID.
    const QString remembered = GetCurrentGroupUID();
    form.m_pGroups->clear();
    // Must run before knownGroups is cleared, since it finds the groups to disconnect there.
    DisconnectGroups();
    knownGroups.clear();
    form.m_pGroups->addItem(QIcon(), KLImageStyleWidget::tr("All"));
    form.m_pGroups->setItemData(0, AllGroupUID(), GroupUIDRole);
    if (KLStyleManager* manager = KLStyleManager::Instance())
    {
        for (KLStyleGroup* group : manager->GetGroups())
        {
            if (!group)
                continue;
            form.m_pGroups->addItem(QIcon(), group->GetName());
            form.m_pGroups->setItemData(form.m_pGroups->count() - 1, group->GetUID(), GroupUIDRole);
            knownGroups.insert(group->GetUID(), group);
            ConnectGroup(group);
        }
    }
    // Qt makes the first item added to an empty combo current. Going back to -1 while blocked
    // makes the selection below a real change, even to index 0, so the signal fires and the list
    // is filled.
    form.m_pGroups->setCurrentIndex(-1);
    groupIndexBlocked = false;
    // On the first run the combo was empty, so nothing is remembered and All is chosen. A
    // remembered group that has gone also ends at All, through SelectGroup.
    SelectGroup(remembered.isEmpty() ? AllGroupUID() : remembered);
}

QString KLImageStyleWidgetPrivate::GetCurrentGroupUID() const
{
    return form.m_pGroups->currentData(GroupUIDRole).toString();
}

void KLImageStyleWidgetPrivate::SelectGroup(const QString& uid)
{
    // Index 0 is the All entry, which a UID without a match falls back to. Choosing the index that
    // is already current emits no signal, so the preset list isn't rebuilt then.
    int found = 0;
    for (int i = 0; i < form.m_pGroups->count(); ++i)
    {
        if (form.m_pGroups->itemData(i, GroupUIDRole).toString() == uid)
        {
            found = i;
            break;
        }
    }
    form.m_pGroups->setCurrentIndex(found);
}

// Rebuilds the preset list for the chosen group. Normal is added first whatever the group, and a
// UID the manager doesn't know leaves Normal alone in the list. Nothing changes while UpdateGroups
// is working or without a manager.
void KLImageStyleWidgetPrivate::OnGroupIndexChanged(int index)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (groupIndexBlocked || !manager)
        return;
    const QString uid = form.m_pGroups->itemData(index, GroupUIDRole).toString();
    // Goes before the clear because it walks listedStyles to find the connections to drop.
    DisconnectStyles();
    listedStyles.clear();
    model->removeRows(0, model->rowCount());
    model->AddNormalStyle();
    QList<KLStyle*> styles;
    if (uid == AllGroupUID())
        styles = manager->GetStyles();
    else if (KLStyleGroup* group = manager->GetGroup(uid))
        styles = group->GetStyles();
    for (KLStyle* style : styles)
    {
        if (style)
            ListStyle(style);
    }
    // With a document its style is just marked, so changing the group never alters the document.
    // Without one, Normal is selected and its effects are shown.
    KLDocumentInterface* document = Document();
    if (KLStyleProxy* proxy = DocumentProxy())
        SelectStyle(proxy->GetStyleUID());
    else if (!document)
        SelectAndApplyStyle(NormalStyleUID());
}

// Adds the group at the end of the combo. The UID check stops a second entry for a group that
// UpdateGroups has already added.
void KLImageStyleWidgetPrivate::OnNewGroupRegistered(const QString& uid)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    KLStyleGroup* group = manager ? manager->GetGroup(uid) : nullptr;
    if (!group || knownGroups.contains(uid))
        return;
    form.m_pGroups->addItem(QIcon(), group->GetName());
    form.m_pGroups->setItemData(form.m_pGroups->count() - 1, uid, GroupUIDRole);
    ConnectGroup(group);
    knownGroups.insert(uid, group);
}

// Takes the group out of the combo. If it was the current one, Qt moves on to another item and
// OnGroupIndexChanged rebuilds the list for that.
void KLImageStyleWidgetPrivate::OnGroupUnregistered(const QString& uid)
{
    if (!knownGroups.contains(uid))
        return;
    knownGroups.remove(uid);
    for (int i = 0; i < form.m_pGroups->count(); ++i)
    {
        if (form.m_pGroups->itemData(i, GroupUIDRole).toString() == uid)
        {
            form.m_pGroups->removeItem(i);
            return;
        }
    }
}

void KLImageStyleWidgetPrivate::OnNewStyleRegistered(const QString& uid)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    KLStyle* style = manager ? manager->GetStyle(uid) : nullptr;
    if (!style || listedStyles.contains(uid))
        return;
    const QString current = GetCurrentGroupUID();
    // All takes in every registered style, while a group view takes only its own members, so a
    // style without a group shows up under All alone.
    const bool inCurrent = current == AllGroupUID() || (style->GetGroup() && style->GetGroup()->GetUID() == current);
    if (inCurrent)
        ListStyle(style);
}

// Covers a style put into the group being shown. Under All the UIDs differ and nothing is done,
// since OnNewStyleRegistered handles that view. The listedStyles check prevents a double row when
// both signals arrive for one style.
void KLImageStyleWidgetPrivate::OnStyleInserted(KLStyleGroup* group, KLStyle* style)
{
    if (!group || !style || group->GetUID() != GetCurrentGroupUID() || listedStyles.contains(style->GetUID()))
        return;
    ListStyle(style);
}

// Adds or removes a row when a style changes groups; a null group is treated as All. With group A
// shown, a move from A to B removes the row, and a move from B to A adds it. With All shown, a
// listed style stays through both moves.
void KLImageStyleWidgetPrivate::OnStyleGroupChanged(KLStyle* style, KLStyleGroup* group)
{
    if (!style)
        return;
    const QString groupUID = group ? group->GetUID() : AllGroupUID();
    const QString current = GetCurrentGroupUID();
    const bool listed = listedStyles.contains(style->GetUID());
    if (groupUID == current && !listed)
    {
        ListStyle(style);
    }
    else if (groupUID != current && listed && current != AllGroupUID())
    {
        model->RemoveStyle(style->GetUID());
        DisconnectStyle(style);
        listedStyles.remove(style->GetUID());
    }
}

void KLImageStyleWidgetPrivate::OnStyleChanged(KLStyle* style)
{
    if (style && listedStyles.contains(style->GetUID()))
        model->UpdateStyle(style->GetUID());
}

// Removes the preset's row and updates the document without a question. The flag stays set
// throughout, because removing the row, clearing the selection and applying the result would
// otherwise run OnStyleSelectionChanged.
void KLImageStyleWidgetPrivate::OnStyleUnregistered(const QString& uid)
{
    if (!listedStyles.contains(uid))
        return;
    listedStyles.remove(uid);
    styleSelectionBlocked = true;
    // Worked out before the row is removed, as its UID can't be read from the list afterwards.
    const QModelIndexList selected = SelectedStyles();
    const bool applied = selected.size() == 1 && RowUID(selected.first()) == uid;
    model->RemoveStyle(uid);
    // The list may move the selection on to the next row; the applied
    // preset's removal leaves none.
    if (applied)
        form.m_pStyles->selectionModel()->clearSelection();
    // Removing the applied preset resets the document to the Normal style;
    // removing another one applies the selected one again. No question.
    ApplySelectedStyle();
    styleSelectionBlocked = false;
}

// Keeps the row, the listedStyles entry and the signal connections together. Callers check that
// the style isn't listed yet; Normal has a row but no entry, as AddNormalStyle adds it.
void KLImageStyleWidgetPrivate::ListStyle(KLStyle* style)
{
    model->AddStyle(style->GetUID());
    listedStyles.insert(style->GetUID(), style);
    ConnectStyle(style);
}

void KLImageStyleWidgetPrivate::ConnectGroup(KLStyleGroup* group)
{
    QObject::connect(group, &KLStyleGroup::StyleInserted, q, &KLImageStyleWidget::OnStyleInserted,
                     Qt::UniqueConnection);
}

void KLImageStyleWidgetPrivate::DisconnectGroups()
{
    // knownGroups holds guarded pointers, which turn null when a group is deleted, so such groups
    // are passed over.
    for (const QPointer<KLStyleGroup>& group : qAsConst(knownGroups))
    {
        if (group)
            QObject::disconnect(group, &KLStyleGroup::StyleInserted, q, &KLImageStyleWidget::OnStyleInserted);
    }
}

// Qt::UniqueConnection keeps a style that is connected twice from calling the slots twice for one
// change.
void KLImageStyleWidgetPrivate::ConnectStyle(KLStyle* style)
{
    QObject::connect(style, &KLStyle::EffectInserted, q, &KLImageStyleWidget::OnStyleEffectInserted,
                     Qt::UniqueConnection);
    QObject::connect(style, &KLStyle::EffectRemoved, q, &KLImageStyleWidget::OnStyleEffectRemoved,
                     Qt::UniqueConnection);
    QObject::connect(style, &KLStyle::EffectUpdated, q, &KLImageStyleWidget::OnStyleEffectUpdated,
                     Qt::UniqueConnection);
    QObject::connect(style, &KLStyle::NameChanged, q, &KLImageStyleWidget::OnStyleNameChanged, Qt::UniqueConnection);
    QObject::connect(style, &KLStyle::GroupChanged, q, &KLImageStyleWidget::OnStyleGroupChanged,
                     Qt::UniqueConnection);
}

// Drops every connection from this style to the widget at once, so a signal added in ConnectStyle
// needs no matching line here.
void KLImageStyleWidgetPrivate::DisconnectStyle(KLStyle* style)
{
    if (style)
        QObject::disconnect(style, nullptr, q, nullptr);
}

void KLImageStyleWidgetPrivate::DisconnectStyles()
{
    for (const QPointer<KLStyle>& style : qAsConst(listedStyles))
        DisconnectStyle(style);
}

// Switches the panel to another subwindow. Without a document it goes back to the default preview
// and a plain, fixed effects list. With one it connects the document's signals, shows its effects
// and marks the preset they came from, without changing the document.
void KLImageStyleWidgetPrivate::OnSubwindowActivated(KLMdiSubWindow* window)
{
    if (window == currentSubWindow)
        return;
    // Must come before currentSubWindow is replaced, because View and Document are worked out from
    // it and the old document couldn't be reached any more.
    DisconnectDocument();
    currentSubWindow = window;
    KLDocumentInterface* document = Document();
    if (!document)
    {
        model->SetPreviewImage(DefaultPreview(), KLRGBA32ColorProfileTransform(), DefaultPreviewSize());
        // The view neither owns nor deletes a delegate it is given, so the old one is removed
        // here. deleteLater waits for the event loop, in case the delegate is still in use.
        QAbstractItemDelegate* old = form.m_pStyleDetails->itemDelegate();
        form.m_pStyleDetails->setItemDelegate(new QStyledItemDelegate(form.m_pStyleDetails));
        if (old)
            old->deleteLater();
        SetDragAndDrop(false);
        form.m_pSaveStyle->setEnabled(false);
        form.m_pSaveStyleAs->setEnabled(false);
        form.m_pAddEffect->setEnabled(false);
        form.m_pRemoveEffect->setEnabled(false);
        // An existing selection is kept, so the preset that was marked for the last document stays
        // marked.
        if (SelectedStyles().isEmpty())
            SelectAndApplyStyle(NormalStyleUID());
        UpdateButtons();
        return;
    }
    VNDocumentView* view = View();
    QObject::connect(view->GetModel(), &QObject::destroyed, q, &KLImageStyleWidget::OnCurrentDocumentDestroyed);
    QObject::connect(view->GetModel(), &KLDocumentModel::DocumentThumbnailChanged, q,
                     &KLImageStyleWidget::OnCurrentDocumentPreviewChanged);
    if (KeloUndoStack* stack = UndoStack())
        QObject::connect(stack, &KeloUndoStack::indexChanged, q, &KLImageStyleWidget::OnUndoIndexChanged);
    UpdatePreviewImage(true);
    // Cleared under the flag, otherwise the handler would compare the old selection with the new
    // document and ask about edits that were never made.
    styleSelectionBlocked = true;
    form.m_pStyles->selectionModel()->clearSelection();
    styleSelectionBlocked = false;
    KLStyleProxy* proxy = DocumentProxy();
    if (proxy)
    {
        QObject::connect(proxy, &KLStyleProxy::StyleUIDChanged, q, &KLImageStyleWidget::OnDocumentStyleUIDChanged);
        QObject::connect(proxy, &KLStyleProxy::IndexMoved, q, &KLImageStyleWidget::OnIndexMoved);
    }
    form.m_pRemoveEffect->setEnabled(false);
    SetEffectsModel(proxy);
    SetDragAndDrop(true);
    form.m_pSaveStyle->setEnabled(false);
    form.m_pSaveStyleAs->setEnabled(true);
    form.m_pAddEffect->setEnabled(true);
    QAbstractItemDelegate* old = form.m_pStyleDetails->itemDelegate();
    auto* delegate = new KLStyleProxyDelegate(form.m_pStyleDetails);
    QObject::connect(delegate, &KLStyleProxyDelegate::AboutToChange, q,
                     &KLImageStyleWidget::OnStyleEffectAboutToChange);
    form.m_pStyleDetails->setItemDelegate(delegate);
    if (old)
        old->deleteLater();
    if (proxy)
    {
        // A named preset is marked only if both UID and name match. A document with the UID of
        // "Warm" gets no selection once the stored preset is called "Cool". An empty UID that the
        // manager doesn't know counts as Normal.
        const QString uid = proxy->GetStyleUID();
        KLStyleManager* manager = KLStyleManager::Instance();
        KLStyle* stored = manager ? manager->GetStyle(uid) : nullptr;
        if (uid == NormalStyleUID())
            SelectStyle(uid);
        else if (stored && stored->GetName() == proxy->GetStyleName())
            SelectStyle(uid);
        else if (manager && !stored && uid.isEmpty())
            SelectStyle(NormalStyleUID());
    }
    // Has the last word on the buttons: when no row was marked above, it also turns off Save as
    // and Add effect, which were enabled before.
    UpdateButtons();
    QObject::connect(document, &KLDocumentInterface::Locked, q, &KLImageStyleWidget::OnDocumentLocked);
    QObject::connect(document, &KLDocumentInterface::Unlocked, q, &KLImageStyleWidget::OnDocumentUnlocked);
}

// Drops the connections to the document of currentSubWindow, so that its later signals don't
// change the panel when another document is shown. It does nothing if the subwindow has no
// document.
void KLImageStyleWidgetPrivate::DisconnectDocument()
{
    VNDocumentView* view = View();
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    // The pending mark belongs to the old document. If it were kept, RecordStyleChange would skip
    // the first style change in the next one.
    pendingChange = NoPendingChange;
    QObject::disconnect(view->GetModel(), nullptr, q, nullptr);
    if (KeloUndoStack* stack = UndoStack())
        QObject::disconnect(stack, nullptr, q, nullptr);
    if (KLStyleProxy* proxy = DocumentProxy())
        QObject::disconnect(proxy, nullptr, q, nullptr);
    QObject::disconnect(document, &KLDocumentInterface::Locked, q, nullptr);
    QObject::disconnect(document, &KLDocumentInterface::Unlocked, q, nullptr);
}

// Gives the model the document's thumbnail, its colour transform and the document's full size to
// draw the presets with.
void KLImageStyleWidgetPrivate::UpdatePreviewImage(bool activation)
{
    VNDocumentView* view = View();
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    const QImage thumbnail = view->GetModel()->GetRawDocumentThumbnail();
    // On activation a thumbnail may not exist yet, so an empty image with an invalid size is set.
    // OnCurrentDocumentPreviewChanged is connected to the signal for a changed thumbnail.
    if (activation && thumbnail.isNull())
    {
        model->SetPreviewImage(QSharedPointer<QImage>::create(), KLRGBA32ColorProfileTransform(), QSize(-1, -1));
        return;
    }
    VNCMSManager* cms = VNCMSManager::GetInstance();
    model->SetPreviewImage(QSharedPointer<QImage>::create(thumbnail),
                           ImageStyleWorkingTransform(document, cms ? cms->GetWorkingRGBIndex() : -1),
                           document->GetSize());
}

// Builds the transform from the index passed in, without asking the colour manager for its current
// one, and leaves the preview image as it is.
void KLImageStyleWidgetPrivate::OnWorkingRGBIndexChanged(int index)
{
    model->SetColorTransform(ImageStyleWorkingTransform(Document(), index));
}

// Follows UID changes that don't come from LoadRowIntoDocument or SetDocumentStyleUID, which block
// it. The row is just marked, because loading the preset here would overwrite the effects the
// document already has.
void KLImageStyleWidgetPrivate::OnDocumentStyleUIDChanged(const QString& uid)
{
    if (documentUIDBlocked)
        return;
    if (uid.isEmpty())
    {
        SelectStyle(NormalStyleUID());
        // SelectStyle doesn't refresh the buttons when it finds the row, so Save is turned off
        // here, as Normal can't be overwritten.
        form.m_pSaveStyle->setEnabled(false);
        return;
    }
    SelectStyle(uid);
}
