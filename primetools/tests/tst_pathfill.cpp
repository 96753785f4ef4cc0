// Filling a path into the selected layer or mask and making a selection from
// a path, with the dialogs answered by a timer: pixels and rectangle for
// layers, masks, inverted masks, a selection, locked transparency and a path
// partly outside; undo byte for byte; two layers, a declined dialog, bounds
// beyond any image and a thrown exception; the selection operations.
#include "FillCanTestSupport.h"
#include "KLFillOptionsDialog.h"
#include "KLMessageBox.h"
#include "MakeSelectionOptDialog.h"
#include "PathToolTestSupport.h"
#include "SelectionCommandData.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

using PathToolTest::PathBench;

namespace PathFillTest
{
using FillCanTest::Image;

// Answers the dialogs the fill and selection show: the fill options (opacity
// and whether to accept), the selection options (the choice) and message
// boxes (kept as their titles).
class DialogAnswerer
{
public:
    // The answerer has to exist before the call under test, because that call stays inside the
    // dialog until it is closed. The timer ticks every 5 ms in the dialog's own event loop and
    // answers from there.
    DialogAnswerer(bool accept, int selectionOption = 0)
        : m_accept(accept)
        , m_option(selectionOption)
    {
        m_timer.setInterval(5);
        // No context object is passed, but the sender is a member, so the connection ends together
        // with the object whose this is captured.
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { Answer(); });
        m_timer.start();
    }
    // Filled in the order the dialogs were answered. The tests compare the whole list, so a dialog
    // too many fails as surely as one too few.
    QStringList shown;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks go on while a dialog is open or closing, so one that was already met is left alone
        // and gets one answer and one entry in the list.
        if (!modal || modal == m_last)
            return;
        // Set before the answer is given, so that a tick arriving during the closing does not
        // answer the same dialog again. A modal widget of a type not handled below is remembered
        // too, but neither answered nor listed.
        m_last = modal;
        if (auto* box = qobject_cast<KLMessageBox*>(modal))
        {
            shown << box->windowTitle();
            box->Done(KLMessageBox::Close);
        }
        else if (auto* fill = qobject_cast<KLFillOptionsDialog*>(modal))
        {
            shown << QStringLiteral("fill");
            m_accept ? fill->Accept() : fill->Reject();
        }
        else if (auto* selection = qobject_cast<MakeSelectionOptDialog*>(modal))
        {
            shown << QStringLiteral("selection");
            // The choice has to be in the dialog before Accept closes it. It is set for a declined
            // dialog as well, where it has no effect on the answer.
            selection->SetSelectionOption(MakeSelectionOptDialog::SelectionOption(m_option));
            m_accept ? selection->Accept() : selection->Reject();
        }
    }
    bool m_accept;
    int m_option;
    QTimer m_timer;
    // A QPointer turns null when the dialog is deleted, so a later dialog created at the same
    // address is not mistaken for the one already answered.
    QPointer<QWidget> m_last;
};

// A path bench over a 64 x 48 document with layer 1 of the colour selected.
struct FillBench : PathBench
{
    FillBench()
        : PathBench(QVariantMap(), QSize(64, 48))
    {
        Choose(Tool()->GetPathsList().first());
        SelectRows({0});
    }
    PathSubToolBase* Pen() const { return Tool()->GetPathsList().first(); }
    // Replaces the layer selection by the given rows. An empty list leaves nothing selected, which
    // the "no layer" row relies on. These are model rows counted from 0, whereas the document
    // calls in the tests name the same first layer as 1.
    void SelectRows(const QList<int>& rows) const
    {
        QItemSelectionModel* layers = View()->GetLayerSelection();
        layers->clearSelection();
        for (int row : rows)
            layers->select(layers->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

QPainterPath Rect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The ARGB value expected wherever the fill leaves an opaque layer pixel alone.
constexpr quint32 kLayerColour = 0xFF406080u;
// The ARGB value the layer rows expect inside the path.
constexpr quint32 kBlack = 0xFF000000u;
} // namespace PathFillTest

using namespace PathFillTest;

class tst_PathFill : public QObject
{
    Q_OBJECT
private slots:
    void fill_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("lockTransparent");
        QTest::addColumn<QRectF>("path");
        // The target's rectangle after the fill, the old rectangle united with the path's bounds.
        // A path from (-10, -10) to (10, 10) over a layer of 64 x 48 gives a corner at (-10, -10)
        // and a size of 74 x 58.
        QTest::addColumn<QRect>("rect");
        // Points and the pixel each must show after the fill.
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<quint32>>("pixels");

        const QRect layer(0, 0, 64, 48);
        // (29, 29) is the last pixel covered, as the path runs from 10 up to but not including 30.
        QTest::newRow("layer") << false << false << false << false << QRectF(10, 10, 20, 20) << layer
                               << QList<QPoint>{{12, 12}, {29, 29}, {40, 40}}
                               << QList<quint32>{kBlack, kBlack, kLayerColour};
        // (-5, 30) lies in the strip gained on the left but below the path, which ends at y = 10,
        // so it has to stay transparent.
        QTest::newRow("layer, path partly outside grows it")
            << false << false << false << false << QRectF(-10, -10, 20, 20) << QRect(-10, -10, 74, 58)
            << QList<QPoint>{{-5, -5}, {5, 5}, {-5, 30}, {40, 40}}
            << QList<quint32>{kBlack, kBlack, 0u, kLayerColour};
        // The rectangle grows as without the lock, but the new pixels have alpha 0 and keep it:
        // (-5, -5) is inside the path and still stays 0, while the opaque (5, 5) turns black.
        QTest::newRow("layer, lock transparent keeps alpha")
            << false << false << false << true << QRectF(-10, -10, 20, 20) << QRect(-10, -10, 74, 58)
            << QList<QPoint>{{-5, -5}, {5, 5}, {40, 40}} << QList<quint32>{0u, kBlack, kLayerColour};
        // The test selects columns 0 to 14. Thus (12, 12) is in both the path and the selection,
        // and (20, 20) in the path alone.
        QTest::newRow("layer, inside the selection only")
            << false << false << true << false << QRectF(10, 10, 20, 20) << layer
            << QList<QPoint>{{12, 12}, {20, 20}} << QList<quint32>{kBlack, kLayerColour};
        // The mask brush's colour is the mask foreground, white without user
        // values: its luminance goes into the mask's alpha.
        QTest::newRow("mask") << true << false << false << false << QRectF(10, 10, 20, 20) << layer
                              << QList<QPoint>{{12, 12}, {40, 40}} << QList<quint32>{0xFF000000u, 0x80000000u};
        QTest::newRow("mask grown pads transparent")
            << true << false << false << false << QRectF(-10, -10, 20, 20) << QRect(-10, -10, 74, 58)
            << QList<QPoint>{{-5, 30}, {40, 40}} << QList<quint32>{0u, 0x80000000u};
        // Differs from the row before in the padding: (-5, 30) is outside the path and gets alpha
        // 0xFF here instead of 0. Old mask pixels such as (40, 40) keep their 0x80 in both.
        QTest::newRow("inverted mask grown pads opaque black")
            << true << true << false << false << QRectF(-10, -10, 20, 20) << QRect(-10, -10, 74, 58)
            << QList<QPoint>{{-5, 30}, {40, 40}} << QList<quint32>{0xFF000000u, 0x80000000u};
    }
    void fill()
    {
        QFETCH(bool, mask);
        QFETCH(bool, inverted);
        QFETCH(bool, selection);
        QFETCH(bool, lockTransparent);
        QFETCH(QRectF, path);
        QFETCH(QRect, rect);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<quint32>, pixels);
        FillBench bench;
        KLDocumentInterface* document = bench.Document();
        if (mask)
        {
            // The mask starts at alpha 0x80, so a change to either 0 or 0xFF is visible. With it
            // selected, the states before and after are read from the mask and not from the layer.
            QVERIFY(document->CreateMask(1, FillCanTest::Plain(QSize(64, 48), 0x80000000u), inverted));
            bench.View()->GetModel()->SetMaskSelected(0, true);
        }
        if (lockTransparent)
            document->SetLockFlags(1, 1);
        if (selection)
            FillCanTest::Select(document, FillCanTest::Plain(QSize(15, 48), 0xFF000000u), QPoint(0, 0));
        // Read after the mask, lock and selection are set up, so the undo below is held against
        // the prepared target.
        const FillCanTest::TargetState before = FillCanTest::ReadTarget(document, 1, mask);

        DialogAnswerer answerer(true);
        bench.Pen()->FillPathWithDialog(Rect(path));
        QCOMPARE(answerer.shown, QStringList{"fill"});
        // One step in all, which also means that the setup above must put nothing on the undo
        // stack.
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(bench.Stack()->text(0), QStringLiteral("Fill path"));
        const FillCanTest::TargetState after = FillCanTest::ReadTarget(document, 1, mask);
        QCOMPARE(after.rect, rect);
        // The points are in document coordinates, not relative to the target's rectangle, so (-5,
        // -5) is valid once the rectangle starts at (-10, -10). A failure prints the point and the
        // pixel found in hexadecimal.
        for (int i = 0; i < points.size(); ++i)
            QVERIFY2(FillCanTest::PixelAt(after, points.at(i)) == pixels.at(i),
                     qPrintable(QStringLiteral("(%1, %2): %3")
                                    .arg(points.at(i).x())
                                    .arg(points.at(i).y())
                                    .arg(FillCanTest::PixelAt(after, points.at(i)), 8, 16)));
        bench.Stack()->undo();
        // Equality takes in the whole state, so a target that grew has to shrink back to its old
        // rectangle as well.
        QVERIFY(FillCanTest::ReadTarget(document, 1, mask) == before);
        bench.Stack()->redo();
        QVERIFY(FillCanTest::ReadTarget(document, 1, mask) == after);
        // Override cursors form a stack in Qt. One that is still set here would mean a wait cursor
        // was put on without being taken off again.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void nothingFilled_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QPainterPath>("path");
        // Tells how far the fill got: an empty list means it stopped before asking, "fill" that it
        // stopped after the options dialog.
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("two layers") << QList<int>{0, 1} << true << Rect(QRectF(1, 1, 5, 5)) << QStringList();
        QTest::newRow("no layer") << QList<int>() << true << Rect(QRectF(1, 1, 5, 5)) << QStringList();
        QTest::newRow("declined") << QList<int>{0} << false << Rect(QRectF(1, 1, 5, 5)) << QStringList{"fill"};
        // 1e12 is far above the largest int, 2147483647, so the bounds fit no integer rectangle.
        // The fill ends after the dialog without a message box.
        QTest::newRow("bounds beyond int") << QList<int>{0} << true << Rect(QRectF(0, 0, 1e12, 1e12))
                                           << QStringList{"fill"};
        QTest::newRow("empty path") << QList<int>{0} << true << QPainterPath() << QStringList{"fill"};
    }
    void nothingFilled()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, accept);
        QFETCH(QPainterPath, path);
        QFETCH(QStringList, shown);
        FillBench bench;
        bench.Document()->AddLayer(QStringLiteral("second"), FillCanTest::Plain(QSize(64, 48), kLayerColour));
        // Done after the second layer is added, because row 1 does not exist before that.
        bench.SelectRows(rows);
        const FillCanTest::TargetState before = FillCanTest::ReadTarget(bench.Document(), 1, false);
        DialogAnswerer answerer(accept);
        bench.Pen()->FillPathWithDialog(path);
        QCOMPARE(answerer.shown, shown);
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(FillCanTest::ReadTarget(bench.Document(), 1, false) == before);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A target too large to hold throws std::bad_alloc: a box, no step, the
    // layer and the cursor as they were.
    void thrownException()
    {
        FillBench bench;
        const FillCanTest::TargetState before = FillCanTest::ReadTarget(bench.Document(), 1, false);
        DialogAnswerer answerer(true);
        // Each side fits an int, unlike the 1e12 row above, so the fill goes on to the allocation.
        // 200000 x 200000 is 4e10 pixels.
        bench.Pen()->FillPathWithDialog(Rect(QRectF(0, 0, 200000, 200000)));
        QCOMPARE(answerer.shown, (QStringList{"fill", "Operation error."}));
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(FillCanTest::ReadTarget(bench.Document(), 1, false) == before);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void selection_data()
    {
        QTest::addColumn<int>("option");
        // The code of the operation the choice stands for. The two number the operations
        // differently: "add" is choice 1 but operation 0.
        QTest::addColumn<int>("operation");
        QTest::newRow("new") << 0 << 3;
        QTest::newRow("add") << 1 << 0;
        QTest::newRow("subtract") << 2 << 2;
        QTest::newRow("intersect") << 3 << 1;
    }
    void selection()
    {
        QFETCH(int, option);
        QFETCH(int, operation);
        FillBench bench;
        KLDocumentInterface* document = bench.Document();
        // Covers 0 to 19 on both axes while the path covers 10 to 29, so they overlap from 10 to
        // 19.
        FillCanTest::Select(document, FillCanTest::Plain(QSize(20, 20), 0xFF000000u), QPoint(0, 0));
        DialogAnswerer answerer(true, option);
        bench.Pen()->MakeSelectionFromPath(Rect(QRectF(10, 10, 20, 20)));
        QCOMPARE(answerer.shown, QStringList{"selection"});
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(bench.Stack()->text(0), QStringLiteral("Make selection from path"));
        // The selected pixels tell the operation: (5, 5) only in the old
        // selection, (25, 25) only in the path, (15, 15) in both.
        const auto selected = [document](int x, int y) {
            // Asks the document anew on each call, so the same lambda serves after the undo. The
            // mask is indexed from the selection's own corner, which is why a point outside the
            // geometry has to be turned away first.
            const QRect geometry = document->GetSelectionGeometry();
            if (!geometry.contains(x, y))
                return false;
            return document->GetSelectionMask().GetColor(x - geometry.x(), y - geometry.y()).argb >> 24 != 0;
        };
        // Rows are new, add, subtract and intersect; columns are the points (5, 5), (15, 15) and
        // (25, 25). Subtract keeps just the first point, intersect just the second.
        const bool expected[4][3] = {{false, true, true}, {true, true, true}, {true, false, false},
                                     {false, true, false}};
        // Turns the operation code into a table row: 3 gives 0, 0 gives 1, 2 gives 2 and 1 gives
        // 3. A new operation needs a branch here and a row above.
        const int row = operation == 3 ? 0 : (operation == 0 ? 1 : (operation == 2 ? 2 : 3));
        QCOMPARE(selected(5, 5), expected[row][0]);
        QCOMPARE(selected(15, 15), expected[row][1]);
        QCOMPARE(selected(25, 25), expected[row][2]);
        bench.Stack()->undo();
        // The old selection is back whatever the operation was, even for intersect, which had
        // dropped (5, 5).
        QVERIFY(selected(5, 5));
        QVERIFY(!selected(25, 25));
    }

    void selectionDeclinedOrWithoutDocument()
    {
        FillBench bench;
        {
            // The inner scope ends this answerer before the accepting one is made; with both
            // timers running, either could answer a dialog.
            DialogAnswerer answerer(false);
            bench.Pen()->MakeSelectionFromPath(Rect(QRectF(10, 10, 20, 20)));
            QCOMPARE(answerer.shown, QStringList{"selection"});
        }
        QCOMPARE(bench.Stack()->count(), 0);
        bench.bench->Retarget(nullptr);
        // Accepts, so a dialog that did open would be closed and listed instead of blocking the
        // test.
        DialogAnswerer answerer(true);
        bench.Pen()->MakeSelectionFromPath(Rect(QRectF(10, 10, 20, 20)));
        bench.Pen()->FillPathWithDialog(Rect(QRectF(10, 10, 20, 20)));
        QVERIFY(answerer.shown.isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_PathFill)
#include "tst_pathfill.moc"
