// The batch view's input panel: Remove and the Delete key take out the first
// selected input only; Run Batch and the count label follow the document, the
// output folder and the inputs; thumbnails of visible rows within 100 ms give
// one repaint, one of a row out of view none; pictures get the rows' text
// height; the file preview keeps its minimum height in a short window.

#include "BatchViewFilesSupport.h"

#include "KLBatchThumbnailManager.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

namespace
{
// A saved batch with an output folder and the files a0.png, a1.png ...
KLBatchDocument* InputsBatch(int files)
{
    auto* batch = new KLBatchDocument(nullptr);
    for (int i = 0; i < files; ++i)
        batch->GetInputModel()->InsertBranch(BatchViewFiles::InputNode(QStringLiteral("/in/a%1.png").arg(i, 2, 10, QLatin1Char('0'))),
                                             QModelIndex());
    batch->GetOutputSettings()->SetPath(QStringLiteral("/out"));
    batch->SetModificationState(0);
    return batch;
}

QStringList InputsNames(KLBatchDocument* batch)
{
    QStringList names;
    KLBatchInputModel* inputs = batch->GetInputModel();
    for (int row = 0; row < inputs->rowCount(); ++row)
        names << inputs->index(row, 0).data().toString();
    return names;
}

QTreeView* InputsList(KLBatchView* view)
{
    return BatchViewFiles::Settings<QTreeView>(view, "BATCHINPUTVIEW");
}

// Rows from the top of the list's viewport to its bottom.
QList<QModelIndex> InputsVisibleRows(QTreeView* list)
{
    QList<QModelIndex> rows;
    for (int y = 0; y <= list->viewport()->rect().bottom();)
    {
        const QModelIndex index = list->indexAt(QPoint(0, y));
        if (!index.isValid())
            break;
        rows << index;
        y = list->visualRect(index).bottom() + 1;
    }
    return rows;
}
} // namespace

class tst_BatchViewInputs : public QObject
{
    Q_OBJECT

private slots:
    void removeFirstSelected_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QStringList>("left");
        const QStringList all = {"a00.png", "a01.png", "a02.png", "a03.png"};
        QTest::newRow("remove, two selected") << QList<int>{1, 3} << false
                                              << QStringList{"a00.png", "a02.png", "a03.png"};
        QTest::newRow("delete, two selected") << QList<int>{1, 3} << true
                                              << QStringList{"a00.png", "a02.png", "a03.png"};
        QTest::newRow("remove, later row selected first") << QList<int>{3, 0} << false
                                                          << QStringList{"a00.png", "a01.png", "a02.png"};
        QTest::newRow("delete, nothing selected") << QList<int>{} << true << all;
    }

    void removeFirstSelected()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, key);
        QFETCH(QStringList, left);
        KLBatchView view;
        KLBatchDocument* batch = InputsBatch(4);
        view.SetDocument(batch);
        QTreeView* list = InputsList(&view);
        auto* remove = BatchViewFiles::Settings<QToolButton>(&view, "m_pInputRemove");
        QVERIFY(!remove->isEnabled());
        for (int row : selected)
            list->selectionModel()->select(batch->GetInputModel()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(remove->isEnabled(), !selected.isEmpty());
        if (key)
        {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QVERIFY(QApplication::sendEvent(list, &press));
            // The list itself never sees the key.
            QVERIFY(!press.isAccepted());
        }
        else
            remove->click();
        QCOMPARE(InputsNames(batch), left);
        QCOMPARE(BatchViewFiles::Settings<QLabel>(&view, "m_pInputLabel")->text(),
                 QStringLiteral("%1 file(s) in queue").arg(left.size()));
    }

    void runButtonAndCount_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<int>>("folders");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("label");
        // Each folder holds that many files; -1 stands for one plain file.
        QTest::newRow("no document") << false << "" << QList<int>{} << false << "0 file(s) in queue";
        QTest::newRow("no output folder") << true << "" << QList<int>{-1} << false << "1 file(s) in queue";
        QTest::newRow("no inputs") << true << "/out" << QList<int>{} << false << "0 file(s) in queue";
        QTest::newRow("empty folders") << true << "/out" << QList<int>{0, 0} << false << "0 file(s) in queue";
        QTest::newRow("a file") << true << "/out" << QList<int>{-1} << true << "1 file(s) in queue";
        QTest::newRow("folders and a file") << true << "/out" << QList<int>{2, 0, -1} << true << "3 file(s) in queue";
    }

    void runButtonAndCount()
    {
        QFETCH(bool, document);
        QFETCH(QString, output);
        QFETCH(QList<int>, folders);
        QFETCH(bool, runs);
        QFETCH(QString, label);
        KLBatchView view;
        if (document)
        {
            auto* batch = new KLBatchDocument(nullptr);
            for (int i = 0; i < folders.size(); ++i)
                batch->GetInputModel()->InsertBranch(
                    folders.at(i) < 0 ? BatchViewFiles::InputNode(QStringLiteral("/in/f%1.png").arg(i))
                                      : BatchViewFiles::InputNode(QStringLiteral("/in/d%1").arg(i), 0, folders.at(i)),
                    QModelIndex());
            batch->GetOutputSettings()->SetPath(output);
            view.SetDocument(batch);
        }
        QCOMPARE(BatchViewFiles::Settings<QPushButton>(&view, "m_pRunBatch")->isEnabled(), runs);
        QCOMPARE(BatchViewFiles::Settings<QLabel>(&view, "m_pInputLabel")->text(), label);
    }

    // The Run button and the count follow later changes of the output folder
    // and the inputs; a file added to an empty batch enables Run Batch.
    void runButtonFollowsChanges()
    {
        KLBatchView view;
        KLBatchDocument* batch = InputsBatch(0);
        batch->GetOutputSettings()->SetPath(QString());
        view.SetDocument(batch);
        auto* run = BatchViewFiles::Settings<QPushButton>(&view, "m_pRunBatch");
        auto* label = BatchViewFiles::Settings<QLabel>(&view, "m_pInputLabel");
        batch->GetInputModel()->InsertBranch(BatchViewFiles::InputNode(QStringLiteral("/in/a.png")), QModelIndex());
        QTRY_COMPARE(label->text(), QStringLiteral("1 file(s) in queue"));
        QVERIFY(!run->isEnabled());
        batch->GetOutputSettings()->SetPath(QStringLiteral("/out"));
        QVERIFY(run->isEnabled());
        batch->GetOutputSettings()->SetPath(QString());
        QVERIFY(!run->isEnabled());
        batch->GetOutputSettings()->SetPath(QStringLiteral("/out"));
        batch->GetInputModel()->removeRows(0, 1);
        QVERIFY(!run->isEnabled());
        QCOMPARE(label->text(), QStringLiteral("0 file(s) in queue"));
        batch->GetInputModel()->InsertBranch(BatchViewFiles::InputNode(QStringLiteral("/in/d"), 0, 2), QModelIndex());
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(label->text(), QStringLiteral("2 file(s) in queue"));
    }

    // At a modest window size the splitter gives the file preview no less than
    // its minimum height, however short the window is made.
    void previewKeepsItsHeight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x500") << QSize(800, 500);
        QTest::newRow("640x360") << QSize(640, 360);
        QTest::newRow("640x200") << QSize(640, 200);
    }

    void previewKeepsItsHeight()
    {
        QFETCH(QSize, size);
        KLBatchView view;
        // No inputs: no thumbnail reads outlive the test.
        view.SetDocument(new KLBatchDocument(nullptr));
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* preview = BatchViewFiles::Settings<QWidget>(&view, "m_pPreviewLabel");
        QVERIFY(preview->minimumHeight() > 0);
        QTRY_VERIFY(preview->isVisible());
        QVERIFY2(preview->height() >= preview->minimumHeight(),
                 qPrintable(QStringLiteral("%1 < %2").arg(preview->height()).arg(preview->minimumHeight())));
    }

    // The list gives each row's picture the height of the row's two lines of
    // text, not the style's small icon size that leaves a photo a sliver.
    void picturesGetTheRowHeight()
    {
        KLBatchView view;
        // No inputs: no thumbnail reads outlive the test.
        view.SetDocument(new KLBatchDocument(nullptr));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTreeView* list = InputsList(&view);
        const QSize picture = list->iconSize();
        QVERIFY2(picture.height() >= 2 * list->fontMetrics().height(),
                 qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
        QCOMPARE(picture.width(), picture.height() * 3 / 2);
    }

    // Thumbnails that arrive together give one repaint of the list; one for a
    // row out of view gives none.
    void thumbnailsGiveOneRepaint()
    {
        KLBatchView view;
        KLBatchDocument* batch = InputsBatch(60);
        view.SetDocument(batch);
        KLBatchThumbnailManager* thumbnails = KLBatchThumbnailManager::Instance();
        QSignalSpy ready(thumbnails, &KLBatchThumbnailManager::ThumbnailReady);
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTreeView* list = InputsList(&view);
        const QList<QModelIndex> visible = InputsVisibleRows(list);
        QVERIFY(!visible.isEmpty() && visible.size() < 60);
        // The first paint asks for the visible rows' thumbnails; once they are
        // in and repainted the list asks no more.
        QTRY_COMPARE(ready.count(), visible.size());
        QTRY_COMPARE(BatchViewFiles::ViewTimer(&view, 100), 0);

        BatchViewFiles::EventCounter paints(list->viewport(), QEvent::Paint);
        for (int i = 0; i < 10; ++i)
            emit thumbnails->ThumbnailReady(visible.at(i % visible.size()).internalPointer());
        const int timer = BatchViewFiles::ViewTimer(&view, 100);
        QVERIFY(timer != 0);
        BatchViewFiles::EventCounter ticks(&view, QEvent::Timer, timer);
        QTRY_COMPARE(ticks.count, 1);
        QTRY_VERIFY(paints.count >= 1);
        QCOMPARE(BatchViewFiles::ViewTimer(&view, 100), 0);

        emit thumbnails->ThumbnailReady(batch->GetInputModel()->index(59, 0).internalPointer());
        QCOMPARE(BatchViewFiles::ViewTimer(&view, 100), 0);
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchViewInputs, BatchDialogTest::UseEditorApplication)
#include "tst_batchviewinputs.moc"
