// The Layer menu's mask commands in the editor's own window, after the layer
// they act on was selected by another command: Layer > Duplicate layer
// selects the copy, and the mask entries then act on the copy; every step
// they add to the history has its name. A path filled from the layers panel
// is named in the Edit menu's Undo and Redo entries.
#include "MainWindowFixture.h"

#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace
{
// The one entry of the Layer menu (sub-menus included) with the text, once
// it is there and enabled; null otherwise.
QAction* LayersEntry(const MainWindowFixture::Window& window, const QString& text)
{
    QMenu* menu = window.Menu(QStringLiteral("&Layer"));
    if (!menu)
        return nullptr;
    const QList<QAction*> entries = MainWindowFixture::EntriesNamed(menu->actions(), text);
    return entries.size() == 1 && entries.first()->isEnabled() ? entries.first() : nullptr;
}
} // namespace

class tst_MainWindowLayers : public QObject
{
    Q_OBJECT
private slots:
    void init() { MainWindowFixture::ClearUserSettings(); }

    void maskEntriesActOnTheDuplicate()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(40, 30), QStringLiteral("layers.png"));
        VNDocumentView* view = window.Show(document);
        QVERIFY(view);
        KeloUndoStack* history = view->GetHistory();

        QAction* entry = nullptr;
        QTRY_VERIFY((entry = LayersEntry(window, QStringLiteral("Duplicate layer"))));
        {
            MainWindowFixture::ModalAnswerer answerer([](QWidget* modal) {
                modal->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
            });
            entry->trigger();
        }
        QTRY_COMPARE(history->count(), 1);
        QCOMPARE(document->GetLayersCount(), 3u);
        const QModelIndexList selected = view->GetLayerSelection()->selectedRows();
        QCOMPARE(selected.size(), 1);
        const uint copy = uint(selected.first().row() + 1);

        QTRY_VERIFY((entry = LayersEntry(window, QStringLiteral("Reveal all"))));
        entry->trigger();
        QTRY_COMPARE(history->count(), 2);
        QVERIFY(document->HasMask(copy));

        QTRY_VERIFY((entry = LayersEntry(window, QStringLiteral("Disable mask"))));
        entry->trigger();
        QCOMPARE(history->count(), 3);
        QCOMPARE(history->undoText(), QStringLiteral("Disable mask"));
        QVERIFY(!document->GetMaskEnabled(copy));

        QTRY_VERIFY((entry = LayersEntry(window, QStringLiteral("Enable mask"))));
        entry->trigger();
        QCOMPARE(history->count(), 4);
        QCOMPARE(history->undoText(), QStringLiteral("Enable mask"));
        QVERIFY(document->GetMaskEnabled(copy));
        // What the Edit menu's Undo entry and the history name each step by.
        QCOMPARE(history->text(0), QStringLiteral("Duplicate layer"));
        QCOMPARE(history->text(1), QStringLiteral("Create mask"));
    }

    void fillPathIsNamedInTheEditMenu()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(40, 30), QStringLiteral("paths.png"));
        KLPathNodes nodes;
        nodes.append(KLPathElement(QPointF(5, 5), KLPathElement::ElementType(0)));
        nodes.append(KLPathElement(QPointF(15, 5), KLPathElement::ElementType(1)));
        nodes.append(KLPathElement(QPointF(15, 15), KLPathElement::ElementType(1)));
        nodes.append(KLPathElement(QPointF(5, 5), KLPathElement::ElementType(1)));
        KLPath path;
        path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
        document->GetPathListModel()->PushBackPath(path, QStringLiteral("Path 1"));
        VNDocumentView* view = window.Show(document);
        QVERIFY(view);
        view->GetPathSelection()->setCurrentIndex(document->GetPathListModel()->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current |
                                                      QItemSelectionModel::Rows);
        KeloUndoStack* history = view->GetHistory();
        QAction* undo = window.Menu(QStringLiteral("&Edit"))->actions().at(0);
        QAction* redo = window.Menu(QStringLiteral("&Edit"))->actions().at(1);
        QCOMPARE(undo->text(), QStringLiteral("Undo"));

        QVERIFY(LayersWidget::GetInstance());
        auto* button = LayersWidget::GetInstance()->findChild<QToolButton*>(QStringLiteral("m_pFillWithForeground"));
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        button->click();
        QTRY_COMPARE(history->count(), 1);
        QCOMPARE(history->undoText(), QStringLiteral("Fill path"));
        QCOMPARE(undo->text(), QStringLiteral("Undo Fill path     "));
        undo->trigger();
        QTRY_COMPARE(history->index(), 0);
        QCOMPARE(redo->text(), QStringLiteral("Redo Fill path     "));
    }
};

VARNEX_TEST_MAIN(tst_MainWindowLayers)
#include "tst_mainwindowlayers.moc"
