/*
 * Keeps one batch in memory: its inputs, its style, its output settings and the names that go with
 * them. The constructor ties the change signals of the input model and of the output settings to
 * one modification state, which goes from 0 to 1 at the first change and stays there until it is
 * set or reset. Code that fills the document through these parts therefore raises the state as a
 * side effect and has to reset it afterwards, as loading does.
 */
#include "KLBatchDocument.h"

#include "KLBatchDocumentPrivate.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLStyle.h"

KLBatchDocumentPrivate::KLBatchDocumentPrivate(KLBatchDocument* document)
    : q(document)
    , inputModel(new KLBatchInputModel(document))
    , style(new KLStyle(QString(), QString(), nullptr, document))
    , outputSettings(new KLBatchOutputSettings(document))
{
}

// Emits even when the state was 0 already, unlike SetModificationState, so listeners hear of each
// reset.
void KLBatchDocumentPrivate::ResetModificationState()
{
    modificationState = 0;
    emit q->ModificationStateChanged(0);
}

KLBatchDocument::KLBatchDocument(QObject* parent)
    : QObject(parent)
    , d(new KLBatchDocumentPrivate(this))
{
    KLBatchOutputSettings* settings = d->outputSettings;
    // These signals take no arguments and share one pointer type, which lets a single loop connect
    // them all. A settings signal left out of the list would change the output without raising the
    // modification state.
    for (auto changed : {&KLBatchOutputSettings::FolderStructureChanged, &KLBatchOutputSettings::FormatChanged,
                         &KLBatchOutputSettings::PathChanged, &KLBatchOutputSettings::NamingChanged,
                         &KLBatchOutputSettings::PrefixSeparatorChanged, &KLBatchOutputSettings::SuffixSeparatorChanged,
                         &KLBatchOutputSettings::RestrictionChanged, &KLBatchOutputSettings::TransformationChanged,
                         &KLBatchOutputSettings::CropChanged, &KLBatchOutputSettings::AdvancedSettingsChanged})
        connect(settings, changed, this, &KLBatchDocument::IncrementModificationState);
    connect(d->inputModel, &KLBatchInputModel::dataChanged, this, &KLBatchDocument::OnInputDataChanged);
    connect(d->inputModel, &KLBatchInputModel::rowsRemoved, this, &KLBatchDocument::OnInputRowsRemoved);
    connect(d->inputModel, &KLBatchInputModel::rowsInserted, this, &KLBatchDocument::OnInputRowsInserted);
}

KLBatchDocument::~KLBatchDocument()
{
    delete d;
}

QString KLBatchDocument::GetDocumentName() const
{
    return d->documentName;
}

void KLBatchDocument::SetDocumentName(const QString& name)
{
    if (name == d->documentName)
        return;
    d->documentName = name;
    emit DocumentNameChanged(name);
}

QString KLBatchDocument::GetReadError() const
{
    return d->readError;
}

QString KLBatchDocument::GetFileName() const
{
    return d->fileName;
}

void KLBatchDocument::SetFileName(const QString& fileName)
{
    d->fileName = fileName;
}

QString KLBatchDocument::GetGroupFilter() const
{
    return d->groupFilter;
}

void KLBatchDocument::SetGroupFilter(const QString& filter)
{
    d->groupFilter = filter;
}

KLBatchInputModel* KLBatchDocument::GetInputModel() const
{
    return d->inputModel;
}

KLBatchOutputSettings* KLBatchDocument::GetOutputSettings() const
{
    return d->outputSettings;
}

KLStyle* KLBatchDocument::GetStyle() const
{
    return d->style;
}

void KLBatchDocument::SetStyle(const KLStyle& style)
{
    // Without this check, passing the document's own style would clear the source before its
    // effects are copied.
    if (&style == d->style)
        return;
    d->style->Clear();
    style.CopyEffects(*d->style);
}

int KLBatchDocument::ModificationState() const
{
    return d->modificationState;
}

void KLBatchDocument::SetModificationState(int state)
{
    if (state == d->modificationState)
        return;
    d->modificationState = state;
    emit ModificationStateChanged(state);
}

void KLBatchDocument::IncrementModificationState()
{
    // Any state but 0 is kept: of three edits in a row, the first sets 1 and emits, the other two
    // return here.
    if (d->modificationState != 0)
        return;
    d->modificationState = 1;
    emit ModificationStateChanged(1);
}

void KLBatchDocument::OnInputDataChanged(const QModelIndex&, const QModelIndex&)
{
    IncrementModificationState();
}

void KLBatchDocument::OnInputRowsRemoved(const QModelIndex&, int, int)
{
    IncrementModificationState();
}

void KLBatchDocument::OnInputRowsInserted(const QModelIndex&, int, int)
{
    IncrementModificationState();
}
