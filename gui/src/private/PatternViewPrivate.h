#pragma once
// The thumbnail grid of the pattern picker: one thumbnail per pattern file,
// the file names in the order of addition (a pattern's index everywhere),
// selections and double clicks reported by index.

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtWidgets/QGraphicsView>

#include <memory>

class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsScene;

class PatternViewPrivate : public QGraphicsView
{
    Q_OBJECT
public:
    explicit PatternViewPrivate(QWidget* parent);
    ~PatternViewPrivate() override;

    // A file that does not load as an image, or a name added before, adds
    // nothing.
    void AddItem(const QString& fileName, const QString& name);
    // The other thumbnails keep their places until the next layout; the
    // current index stays as it is.
    void RemoveItem(const QString& fileName);
    void RemoveItem(int index);
    bool SelectItem(const QString& fileName);
    int CurrentIndex() const;
    unsigned int ItemsCount() const;
    bool GetItemImage(int index, QImage& image) const;
    // Thumbnails made before keep their size.
    void SetItemSize(const QSize& size);

public slots:
    bool SelectItem(int index);

signals:
    void ItemSelected(int index);
    void ItemDoubleClicked(int index);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void SelectionChanged();

private:
    // -1 when the item is no thumbnail of this view.
    int IndexOf(QGraphicsItem* item) const;
    // Selects the item alone without reporting it as the user's choice.
    void SelectAlone(QGraphicsItem* item);
    QImage MakeThumbnail(const QImage& image) const;
    void UpdateSceneRect();
    void LayOut();

    QStringList m_fileNames;
    QMap<QString, QGraphicsPixmapItem*> m_items;
    QMap<QGraphicsItem*, QString> m_names;
    QSize m_itemSize{32, 32};
    int m_currentIndex = -1;
    std::unique_ptr<QGraphicsScene> m_scene;
};
