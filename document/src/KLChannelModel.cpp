/*
 * Presents the channels of a document as item rows: the composite and its colour channels first,
 * then the extra channels, so that extra channel n sits n rows below the last main row. Document
 * signals write names and thumbnails straight through QStandardItemModel::setData, while edits
 * from outside pass through setData and SetChannelData to SetVisibility or SetText, which apply
 * the rules. A visibility change ends in a new filter, stored under the mutex for CurrentFilter,
 * and then in VisibilityChanged. The main rows must exist before the first document signal is
 * handled.
 */
#include "KLChannelModel.h"

#include "KLChannelModelPrivate.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"

#include <QtGui/QPixmap>

// Without a document the model is RGB and holds just the main rows. The document also becomes the
// QObject parent, so the model is deleted along with it.
KLChannelModel::KLChannelModel(KLDocumentInterface* document)
    : QStandardItemModel(document)
    , d(new KLChannelModelPrivate(document, !document || document->GetNativeFormat() == 0 ? RGB : CMYK))
{
    // The column has to come first: with no column, index(row, 0) is invalid and the writes in
    // InitMainRows would be lost.
    insertColumn(0);
    InitMainRows();
    if (!document)
        return;
    connect(document, &KLDocumentInterface::SizeChanged, this, &KLChannelModel::OnDocumentSizeChanged);
    connect(document, &KLDocumentInterface::ChannelInserted, this, &KLChannelModel::OnChannelCreated);
    connect(document, &KLDocumentInterface::ChannelDeleted, this, &KLChannelModel::OnChannelDeleted);
    connect(document, &KLDocumentInterface::ChannelChanged, this, &KLChannelModel::OnChannelChanged);
    connect(document, &KLDocumentInterface::ChannelNameChanged, this, &KLChannelModel::OnChannelNameChanged);
    // The signal only reports later changes, so the first thumbnail size and pictures are fetched
    // by a direct call.
    OnDocumentSizeChanged(document->GetSize());
}

KLChannelModel::~KLChannelModel()
{
    delete d;
}

KLDocumentInterface* KLChannelModel::GetDocument() const
{
    return d->document;
}

KLChannelModel::ModelType KLChannelModel::GetModelType() const
{
    return d->type;
}

int KLChannelModel::GetCompositeChannelsCount() const
{
    int count = 0;
    KLChannelModelPrivate::MainRows(d->type, count);
    return count;
}

bool KLChannelModel::IsOwnIndex(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this;
}

bool KLChannelModel::IsVisible(const QModelIndex& index) const
{
    return IsOwnIndex(index) && index.data(Qt::CheckStateRole).toBool();
}

// Counts the composite row as well as the colour and extra rows; SetVisibility relies on this to
// keep one row shown.
int KLChannelModel::VisibleCount() const
{
    int count = 0;
    for (int row = 0; row < rowCount(); ++row)
        count += IsVisible(index(row, 0)) ? 1 : 0;
    return count;
}

bool KLChannelModel::SetVisible(const QModelIndex& index, bool visible)
{
    if (!IsOwnIndex(index))
        return false;
    return SetChannelData(index, QVariant(visible), Qt::CheckStateRole);
}

QString KLChannelModel::GetText(const QModelIndex& index) const
{
    return IsOwnIndex(index) ? index.data(Qt::DisplayRole).toString() : QString();
}

// Only extra channels can be renamed. The row text is not touched here: it changes in
// OnChannelNameChanged when the document reports the new name. With four main rows, row 5 renames
// channel 1.
bool KLChannelModel::SetText(const QModelIndex& index, const QString& text)
{
    const int mainCount = GetCompositeChannelsCount();
    if (!IsOwnIndex(index) || index.row() < mainCount || !d->document)
        return false;
    return d->document->SetChannelName(uint(index.row() - mainCount), text);
}

QKeySequence KLChannelModel::GetShortcut(const QModelIndex& index) const
{
    return IsOwnIndex(index) ? index.data(ShortcutRole).value<QKeySequence>() : QKeySequence();
}

KLRGBChannelFilter KLChannelModel::CurrentFilter() const
{
    // Pairs with the lock in SetVisibility, so the caller gets a complete copy even while the
    // filter is being replaced.
    const std::lock_guard<std::mutex> lock(d->mutex);
    return d->filter;
}

bool KLChannelModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return SetChannelData(index, value, role);
}

// Main rows are not editable because SetText refuses them. Rows are not user checkable either, so
// the standard item delegates do not toggle visibility on a click; that goes through SetVisible or
// setData.
Qt::ItemFlags KLChannelModel::flags(const QModelIndex& index) const
{
    if (!IsOwnIndex(index))
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return index.row() < GetCompositeChannelsCount() ? flags : flags | Qt::ItemIsEditable;
}

void KLChannelModel::OnTrigger(const QKeySequence& sequence)
{
    // Extra channel rows hold an empty sequence: an empty trigger toggles none.
    if (sequence.isEmpty())
        return;
    // The first row with the sequence is toggled and the search ends. SetVisible may still refuse,
    // for instance when that row is the last visible one.
    for (int row = 0; row < rowCount(); ++row)
    {
        const QModelIndex channel = index(row, 0);
        if (GetShortcut(channel) == sequence)
        {
            SetVisible(channel, !IsVisible(channel));
            return;
        }
    }
}

// Redraws the pictures of an RGB model only; the main rows of a CMYK model keep the black pictures
// given by InitMainRows.
void KLChannelModel::OnDocumentThumbnailChanged()
{
    if (d->type == RGB)
        RGBCompositionChanged();
}

void KLChannelModel::OnStyledThumbnailChanged()
{
    if (d->type == RGB)
        RGBCompositionChanged();
}

void KLChannelModel::InitMainRows()
{
    int count = 0;
    const KLChannelModelPrivate::MainRow* rows = KLChannelModelPrivate::MainRows(d->type, count);
    insertRows(0, count);
    for (int row = 0; row < count; ++row)
    {
        const QModelIndex channel = index(row, 0);
        // The base class is named explicitly here and in the other internal writes: the override
        // would apply the visibility rules to the check state and refuse the display, decoration
        // and shortcut roles.
        QStandardItemModel::setData(channel, true, Qt::CheckStateRole);
        QStandardItemModel::setData(channel, tr(rows[row].text), Qt::DisplayRole);
        QStandardItemModel::setData(channel, QString::fromLatin1(rows[row].shortcutText), ShortcutTextRole);
        QStandardItemModel::setData(channel, QVariant::fromValue(QKeySequence(QString::fromLatin1(rows[row].keys))),
                                    ShortcutRole);
        if (d->type == RGB)
        {
            QImage black(d->thumbnailSize, QImage::Format_ARGB32);
            black.fill(Qt::black);
            QStandardItemModel::setData(channel, black, Qt::DecorationRole);
        }
        else
        {
            QPixmap black(d->thumbnailSize);
            black.fill(Qt::black);
            QStandardItemModel::setData(channel, black, Qt::DecorationRole);
        }
    }
}

// The item data rules of both model types; only the number of colour rows
// differs between them.
bool KLChannelModel::SetChannelData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!IsOwnIndex(index) || GetCompositeChannelsCount() == 0)
        return false;
    // Columns other than the first carry no channel rules and are stored as plain item data.
    if (index.column() != 0)
        return QStandardItemModel::setData(index, value, role);
    if (role == Qt::CheckStateRole)
        return SetVisibility(index, value);
    if (role == Qt::EditRole)
        return SetText(index, value.toString());
    // All other roles of column 0 are closed to callers; the model fills them itself through the
    // base class.
    return false;
}

// Keeps the composite row checked exactly when a change leaves all colour rows checked. In an RGB
// model with everything shown, hiding row 2 unchecks rows 2 and 0; showing row 2 again finds rows
// 1 to 3 visible and checks row 0 too.
bool KLChannelModel::SetVisibility(const QModelIndex& channel, const QVariant& value)
{
    if (!IsOwnIndex(channel) || !value.isValid())
        return false;
    const bool shown = value.toBool();
    if (!shown && VisibleCount() <= 1)
        return false; // the last visible row stays
    const int mainCount = GetCompositeChannelsCount();
    const int row = channel.row();
    const auto store = [this](int at, bool visible) {
        return QStandardItemModel::setData(index(at, 0), visible, Qt::CheckStateRole);
    };
    if (row == 0)
    {
        // The composite is hidden only by hiding one of its colour channels.
        if (!shown)
            return false;
        // Starts at row 0, so showing the composite checks the composite itself together with all
        // its colours.
        for (int colour = 0; colour < mainCount; ++colour)
            store(colour, true);
    }
    else if (row < mainCount)
    {
        // Stored before the loop below, which reads the new state of this row back through
        // IsVisible.
        store(row, shown);
        bool allColours = true;
        for (int colour = 1; colour < mainCount; ++colour)
            allColours = allColours && IsVisible(index(colour, 0));
        // Hiding one colour always unchecks the composite. Showing one checks it only if no other
        // colour is hidden; otherwise row 0 is left as it was.
        if (!shown || allColours)
            store(0, shown);
    }
    else if (!store(row, shown))
    {
        return false;
    }
    // The stores above have already sent the base model's change signals, so a listener to those
    // still reads the old filter from CurrentFilter. VisibilityChanged is the signal that follows
    // the new one.
    const KLRGBChannelFilter filter = CalculateFilter();
    {
        const std::lock_guard<std::mutex> lock(d->mutex);
        d->filter = filter;
    }
    // Sent after the lock is released: a slot that calls CurrentFilter would otherwise lock the
    // same non-recursive mutex twice on this thread.
    emit VisibilityChanged();
    return true;
}

// Only rows 0 to 3 decide the filter, so showing or hiding an extra channel leaves it equal. With
// fewer than four main rows the default filter is returned.
KLRGBChannelFilter KLChannelModel::CalculateFilter() const
{
    if (GetCompositeChannelsCount() < 4)
        return KLRGBChannelFilter();
    const auto visible = [this](int row) { return IsVisible(index(row, 0)); };
    return KLRGBChannelFilter(KLChannelModelPrivate::FilterFor(visible(0), visible(1), visible(2), visible(3)));
}

void KLChannelModel::RGBCompositionChanged()
{
    KLDocumentInterface* document = d->document;
    KLDocumentModel* layers = document ? document->GetModel() : nullptr;
    if (!layers)
        return;
    QImage source = document->GetStyleState() ? layers->GetStyledThumbnail() : layers->GetDocumentThumbnail();
    // A null picture is not scaled but still passed on, which clears the composite thumbnail. The
    // aspect ratio can be ignored because thumbnailSize was itself derived from the document size.
    if (!source.isNull())
        source = source.scaled(d->thumbnailSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QStandardItemModel::setData(index(0, 0), QPixmap::fromImage(source), Qt::DecorationRole);
    const KLRGBChannelFilter::RGBFilter greys[] = {KLRGBChannelFilter::RedAsGrey, KLRGBChannelFilter::GreenAsGrey,
                                                   KLRGBChannelFilter::BlueAsGrey};
    // Row 0 is the composite, hence the offset: greys[0], red, goes to row 1 and greys[2], blue,
    // to row 3.
    for (int colour = 0; colour < 3; ++colour)
        QStandardItemModel::setData(index(colour + 1, 0), KLChannelModelPrivate::GreyPicture(source, greys[colour]),
                                    Qt::DecorationRole);
    // The extra channels are redrawn too, since a new document size also changes the size of their
    // thumbnails.
    for (int channel = 0; channel < document->GetChannelsCount(); ++channel)
        OnChannelChanged(uint(channel));
}

// The index is invalid when the channel has no row; callers rely on that instead of checking the
// range first.
QModelIndex KLChannelModel::ExtraChannelIndex(uint channelIndex) const
{
    return index(GetCompositeChannelsCount() + int(channelIndex), 0);
}

void KLChannelModel::OnDocumentSizeChanged(const QSize& size)
{
    d->thumbnailSize = KLChannelModelPrivate::ThumbnailSize(size);
    if (d->type == RGB)
        RGBCompositionChanged();
}

// Inserting at the channel's own position moves later channels down one row, which keeps rows and
// document indexes in step. With four main rows, channel 0 goes to row 4.
void KLChannelModel::OnChannelCreated(uint channelIndex)
{
    const int row = GetCompositeChannelsCount() + int(channelIndex);
    if (!d->document || !insertRow(row))
        return;
    const QModelIndex channel = index(row, 0);
    QStandardItemModel::setData(channel, true, Qt::CheckStateRole);
    QStandardItemModel::setData(channel, d->document->GetChannelName(channelIndex), Qt::DisplayRole);
    QStandardItemModel::setData(channel, d->document->MakeChannelThumbnail(channelIndex, d->thumbnailSize),
                                Qt::DecorationRole);
    QStandardItemModel::setData(channel, QString(), ShortcutTextRole);
    QStandardItemModel::setData(channel, QVariant::fromValue(QKeySequence()), ShortcutRole);
}

void KLChannelModel::OnChannelDeleted(uint channelIndex)
{
    // A channel without a row gives an invalid index, whose row is -1, and removeRow refuses it.
    if (!removeRow(ExtraChannelIndex(channelIndex).row()))
        return;
    // The deleted channel was the last one visible: show the composite again,
    // through the visibility rules, so that the filter and the views follow.
    if (VisibleCount() == 0)
        setData(index(0, 0), true, Qt::CheckStateRole);
}

void KLChannelModel::OnChannelChanged(uint channelIndex)
{
    const QModelIndex channel = ExtraChannelIndex(channelIndex);
    // RGBCompositionChanged loops over the document's channel count, which may include channels
    // that have no row here; those are skipped.
    if (d->document && channel.isValid())
        QStandardItemModel::setData(channel, d->document->MakeChannelThumbnail(channelIndex, d->thumbnailSize),
                                    Qt::DecorationRole);
}

void KLChannelModel::OnChannelNameChanged(uint channelIndex, const QString& name)
{
    const QModelIndex channel = ExtraChannelIndex(channelIndex);
    if (channel.isValid())
        QStandardItemModel::setData(channel, name, Qt::DisplayRole);
}
