#pragma once
// The channel list model of a document: one row for the composite, one per
// colour channel and one per extra (alpha) channel. The check states say which
// channels the user looks at; from them the model derives the channel filter
// through which the canvas and the thumbnails are shown. The document makes the
// model with itself as parent: RGB rows for the native RGBA format, CMYK rows
// for any other format. Rows for extra channels appear as the document reports
// new channels (the ones it holds already at construction are not listed).
//
// Visibility rules: at least one row stays visible, and the composite row is
// visible exactly when every colour row is. Views change visibility through
// setData with the check state role or SetVisible; no row is user-checkable.
//
// Everything runs on the GUI thread, except CurrentFilter, which render work on
// pool threads may call at any time.

#include "document_export.h"

#include "KLRGBChannelFilter.h"

#include <QtGui/QKeySequence>
#include <QtGui/QStandardItemModel>

class KLChannelModelPrivate;
class KLDocumentInterface;

class DOCUMENT_EXPORT KLChannelModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum ModelType
    {
        RGB = 0,
        CMYK = 1
    };

    // Item roles beside display (channel name), decoration (thumbnail) and
    // check state (visibility, a bool).
    enum Roles
    {
        ShortcutTextRole = Qt::UserRole + 1, // QString shown beside a main row; empty for extra channels
        ShortcutRole = Qt::UserRole + 2      // QKeySequence that toggles a main row; empty for extra channels
    };

    explicit KLChannelModel(KLDocumentInterface* document);
    ~KLChannelModel() override;

    KLDocumentInterface* GetDocument() const;
    ModelType GetModelType() const;
    // The composite and colour rows: 4 for RGB, 5 for CMYK. Extra channel k is
    // at this row plus k.
    int GetCompositeChannelsCount() const;

    // False for an invalid index.
    bool IsVisible(const QModelIndex& index) const;
    int VisibleCount() const;
    // Applies the visibility rules; false when the change is refused.
    bool SetVisible(const QModelIndex& index, bool visible);

    QString GetText(const QModelIndex& index) const;
    // Renames an extra channel in the document and returns its answer; the
    // row's text follows when the document reports the new name. False for the
    // main rows.
    bool SetText(const QModelIndex& index, const QString& text);
    QKeySequence GetShortcut(const QModelIndex& index) const;

    // A copy of the filter of the visible colour channels. Safe on any thread.
    KLRGBChannelFilter CurrentFilter() const;

    // Check state role: the visibility rules; edit role: SetText; other roles
    // are refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Main rows are selectable and enabled, extra channel rows editable too.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    // Toggles the first row whose key sequence is the given one.
    void OnTrigger(const QKeySequence& sequence);
    // The layers model's new document or styled thumbnail: the RGB model
    // renews its thumbnails from the one that the document shows.
    void OnDocumentThumbnailChanged();
    void OnStyledThumbnailChanged();

signals:
    // The visibility of some row, and with it possibly the filter, changed.
    void VisibilityChanged();

private slots:
    void OnDocumentSizeChanged(const QSize& size);
    void OnChannelCreated(uint channelIndex);
    void OnChannelDeleted(uint channelIndex);
    void OnChannelChanged(uint channelIndex);
    void OnChannelNameChanged(uint channelIndex, const QString& name);

private:
    bool IsOwnIndex(const QModelIndex& index) const;
    void InitMainRows();
    bool SetChannelData(const QModelIndex& index, const QVariant& value, int role);
    bool SetVisibility(const QModelIndex& index, const QVariant& value);
    KLRGBChannelFilter CalculateFilter() const;
    void RGBCompositionChanged();
    QModelIndex ExtraChannelIndex(uint channelIndex) const;

    KLChannelModelPrivate* d;
};
