/*
 * Shows image files as a grid of thumbnails in a graphics scene and reports the chosen one by
 * index. The position in m_fileNames is the index, while m_items and m_names map file to thumbnail
 * and back, so the three must change together. Adding a file or resizing recomputes the scene
 * rectangle and then places the thumbnails. A choice made in code and one made by clicking both
 * pass through SelectAlone, and m_currentIndex holds the last index taken, so that repeats are not
 * reported.
 */
#include "PatternViewPrivate.h"

#include "KLLog.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>

#include <algorithm>

namespace {
// Space between neighbouring thumbnails.
constexpr int kPatternThumbnailGap = 2;
// Room kept around a thumbnail scrolled into view.
constexpr int kPatternVisibleMargin = 50;
}

PatternViewPrivate::PatternViewPrivate(QWidget* parent)
    : QGraphicsView(parent)
{
}

// The scene goes first, silently, while the view is still whole.
PatternViewPrivate::~PatternViewPrivate()
{
    if (m_scene)
        m_scene->disconnect(this);
    m_scene.reset();
}

void PatternViewPrivate::AddItem(const QString& fileName, const QString& name)
{
    QImage image;
    // An unreadable file is dropped here without a log entry, before the check for duplicates.
    if (!image.load(fileName))
        return;
    if (m_fileNames.contains(fileName))
    {
        KL_LOG_ERROR("src\\private\\PatternView_p",
                     QStringLiteral("Error add item, element with file name \"%1\"  already exist.").arg(fileName));
        return;
    }
    m_fileNames.append(fileName);

    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(MakeThumbnail(image)));
    m_items.insert(fileName, item);
    m_names.insert(item, fileName);
    item->setData(0, name);
    // Focusable matters as much as selectable: SelectionChanged learns which thumbnail was clicked
    // from the scene's focus item.
    item->setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable);

    if (!m_scene)
    {
        // Made with the first accepted file; until then m_scene is null, which is why other
        // methods test it.
        m_scene = std::make_unique<QGraphicsScene>();
        setScene(m_scene.get());
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        connect(m_scene.get(), &QGraphicsScene::selectionChanged, this, &PatternViewPrivate::SelectionChanged);
    }
    m_scene->addItem(item);
    UpdateSceneRect();
    LayOut();
    viewport()->update();
}

QImage PatternViewPrivate::MakeThumbnail(const QImage& image) const
{
    const QImage scaled = image.scaled(m_itemSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.width() >= m_itemSize.width() && scaled.height() >= m_itemSize.height())
        return scaled;
    // Only an empty item size leaves the scaled image short of it.
    QImage centred(m_itemSize, QImage::Format_ARGB32_Premultiplied);
    centred.fill(0);
    if (!centred.isNull() && !scaled.isNull())
    {
        QPainter painter(&centred);
        painter.drawImage((m_itemSize.width() - scaled.width()) / 2, (m_itemSize.height() - scaled.height()) / 2,
                          scaled);
    }
    return centred;
}

void PatternViewPrivate::RemoveItem(const QString& fileName)
{
    QGraphicsPixmapItem* item = m_items.take(fileName);
    if (!item)
        return;
    // Both maps let go of the item before it is deleted, so neither keeps a dangling pointer.
    // Deleting it also takes it out of the scene.
    m_names.remove(item);
    delete item;
    m_fileNames.removeOne(fileName);
}

void PatternViewPrivate::RemoveItem(int index)
{
    // The name is copied because the callee removes that very element from m_fileNames, which
    // would leave a reference to it dangling.
    if (index >= 0 && index < m_fileNames.size())
        RemoveItem(QString(m_fileNames.at(index)));
}

bool PatternViewPrivate::SelectItem(const QString& fileName)
{
    if (!m_items.contains(fileName))
        return false;
    return SelectItem(m_fileNames.indexOf(fileName));
}

bool PatternViewPrivate::SelectItem(int index)
{
    // Choosing the index that is already current also returns false and emits nothing.
    if (index < 0 || index >= m_fileNames.size() || index == m_currentIndex)
        return false;
    m_currentIndex = index;
    QGraphicsPixmapItem* item = m_items.value(m_fileNames.at(index));
    if (!item)
        return false;
    if (m_scene)
        SelectAlone(item);
    ensureVisible(item, kPatternVisibleMargin, kPatternVisibleMargin);
    // Emitted by hand, since SelectAlone keeps the scene's own signal from reaching
    // SelectionChanged.
    emit ItemSelected(m_currentIndex);
    return true;
}

// Clearing and selecting would each call SelectionChanged, which itself calls this method, so the
// connection is cut meanwhile. The scene must exist; both callers check it.
void PatternViewPrivate::SelectAlone(QGraphicsItem* item)
{
    disconnect(m_scene.get(), &QGraphicsScene::selectionChanged, this, &PatternViewPrivate::SelectionChanged);
    m_scene->clearSelection();
    item->setSelected(true);
    connect(m_scene.get(), &QGraphicsScene::selectionChanged, this, &PatternViewPrivate::SelectionChanged);
}

void PatternViewPrivate::SelectionChanged()
{
    if (!m_scene)
        return;
    // Without a focused thumbnail the index stays -1, which is reported as no choice.
    int index = -1;
    if (QGraphicsItem* focus = m_scene->focusItem())
    {
        // One click leaves exactly one thumbnail selected.
        SelectAlone(focus);
        index = IndexOf(focus);
    }
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit ItemSelected(index);
}

int PatternViewPrivate::IndexOf(QGraphicsItem* item) const
{
    const auto found = m_names.constFind(item);
    return found == m_names.constEnd() ? -1 : m_fileNames.indexOf(found.value());
}

// Reads the scene's selection rather than m_currentIndex, so it gives -1 once nothing is selected.
int PatternViewPrivate::CurrentIndex() const
{
    if (!m_scene)
        return -1;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    return selected.isEmpty() ? -1 : IndexOf(selected.first());
}

unsigned int PatternViewPrivate::ItemsCount() const
{
    return static_cast<unsigned int>(m_fileNames.size());
}

bool PatternViewPrivate::GetItemImage(int index, QImage& image) const
{
    if (index < 0 || index >= m_fileNames.size())
        return false;
    // Loads the file again to give the picture at full size, not the thumbnail; it fails if the
    // file can no longer be read.
    return image.load(m_fileNames.at(index));
}

void PatternViewPrivate::SetItemSize(const QSize& size)
{
    m_itemSize = size;
    if (!m_scene)
        return;
    UpdateSceneRect();
    LayOut();
}

void PatternViewPrivate::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QGraphicsItem* item = itemAt(event->pos()))
    {
        const int index = IndexOf(item);
        if (index >= 0)
            emit ItemDoubleClicked(index);
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void PatternViewPrivate::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The number of thumbnails in a line depends on the viewport width, so both steps are
    // repeated.
    UpdateSceneRect();
    LayOut();
}

// The rectangle counts a line with the gap, the layout without it; an empty
// item size divides by 1.
void PatternViewPrivate::UpdateSceneRect()
{
    if (!m_scene)
        return;
    const int step = std::max(1, m_itemSize.width() + kPatternThumbnailGap);
    const int perLine = std::max(1, viewport()->width() / step);
    // Rounds up so that a partly filled line counts: 32-pixel thumbnails in a 100-pixel viewport
    // give a step of 34 and 2 per line, so 5 files need (5 + 1) / 2 = 3 lines.
    const int lines = (m_fileNames.size() + perLine - 1) / perLine;
    m_scene->setSceneRect(0, 0, m_itemSize.width() * perLine, lines * (m_itemSize.height() + kPatternThumbnailGap));
}

void PatternViewPrivate::LayOut()
{
    if (!m_scene)
        return;
    const int perLine = std::max(1, viewport()->width() / std::max(1, m_itemSize.width()));
    int counter = 0;
    for (const QString& fileName : qAsConst(m_fileNames))
    {
        QGraphicsPixmapItem* item = m_items.value(fileName);
        if (!item)
            continue;
        item->setPos((counter % perLine) * (m_itemSize.width() + kPatternThumbnailGap),
                     (counter / perLine) * (m_itemSize.height() + kPatternThumbnailGap));
        // Advances only for a placed thumbnail, so a name without an item leaves no hole in the
        // grid.
        ++counter;
    }
}
