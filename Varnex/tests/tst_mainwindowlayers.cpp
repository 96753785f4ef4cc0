// The Layer menu's mask commands in the editor's own window, after the layer
// they act on was selected by another command: Layer > Duplicate layer
// selects the copy, and the mask entries then act on the copy; every step
// they add to the history has its name.
#include "MainWindowFixture.h"

#include "KeloUndoStack.h"
#include "VNDocumentView.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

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
};

VARNEX_TEST_MAIN(tst_MainWindowLayers)
#include "tst_mainwindowlayers.moc"
